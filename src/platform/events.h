// Event lists: calls wired in a scene file (target, method by name, arguments) plus listeners added
// in code. Buttons' click lists, trigger actions and tween end events use them.
//
// Scene form: [{"target": "/Canvas/Menu@mainMenu", "method": "PlayBtn", "arg": 2},
//              {"target": "/Canvas@gameUIController", "method": "thisGameSetThisButton",
//               "args": [{"object": "/Canvas/RateUs"}, false]}, ...]
// "arg" is the one argument of a method that takes one; "args" lists them in order. The target is an
// object path with an optional "@Type"; without a type, the first component of the object that has
// the method is called. Targets, methods and object arguments are resolved after the whole scene
// loaded; one that does not resolve, or arguments that do not fit the method's parameters, refuse
// the scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/reflect.h"

namespace ft {

class EventList {
 public:
  struct Call {
    std::string targetPath;  // as written in the scene
    std::string method;
    std::vector<Arg> args;
    Ref<Component> target;  // resolved
    const MethodDesc* resolved = nullptr;
  };

  // Runs the scene calls in order, then the code listeners. A call whose target was destroyed is
  // skipped.
  void invoke() const;
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call>& calls() { return calls_; }
  std::size_t listenerCount() const { return listeners_.size(); }

  static const TypeDesc& customType();

 private:
  std::vector<Call> calls_;
  std::vector<std::function<void()>> listeners_;
  // Counts the times the list was read from a file: a prefab copy's list replaced by the scene's
  // override is read twice, and what the references of the first reading resolve to is dropped.
  unsigned reads_ = 0;
};

}  // namespace ft
