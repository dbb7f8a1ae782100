// Calls into optional plug-ins: components that some builds of the game bring (the ad manager, the
// fuel store, the farming tools, the bike end screen, ...) and this build may lack. They are reached
// by their registered type name, so the game works the same whether or not they are in the build or
// the scene; every call reports whether it reached one. A partner whose class is in the build is
// reached through its static `instance` instead, so the compiler checks the call.
//
// The ad manager is in the build: callers reach it typed, through ZEPAdsManager::instance
// (game/ads/ZEPAdsManager.h).
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "platform/reflect.h"

namespace game::partner {

// The running partner behind a typed `instance`: nullptr when there is none or it is switched off,
// the same rule as find() for partners reached by name.
template <class T>
T* active(const ft::Ref<T>& instance) {
  T* p = instance.get();
  return p && p->isActiveAndEnabled() ? p : nullptr;
}

// The first active and enabled component of the registered type `typeName`, or nullptr.
ft::Component* find(std::string_view typeName);

// Calls `method` with `args` on that component. False, and nothing happens, when the plug-in is
// absent: its type is not in the build or no such component runs. A type that is registered but
// has no such method, or arguments the method cannot take, is an error in the caller: it is logged
// (once for each type and method) and the call returns false.
bool callWith(std::string_view typeName, std::string_view method, std::span<const ft::Arg> args);

template <class... A>
bool call(std::string_view typeName, std::string_view method, A&&... args) {
  const std::array<ft::Arg, sizeof...(A)> list{ft::Arg(std::forward<A>(args))...};
  return callWith(typeName, method, list);
}

// The same on a plug-in component that the scene wires to a field (a reference of type Component):
// false when it is empty, and an error line, once, when it lacks the method or cannot take `args`.
bool callOnWith(ft::Component* plugin, std::string_view method, std::span<const ft::Arg> args);

template <class... A>
bool callOn(ft::Component* plugin, std::string_view method, A&&... args) {
  const std::array<ft::Arg, sizeof...(A)> list{ft::Arg(std::forward<A>(args))...};
  return callOnWith(plugin, method, list);
}

}  // namespace game::partner
