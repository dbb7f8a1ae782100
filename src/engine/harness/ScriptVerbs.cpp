// The table of script verbs (see ScriptVerbs.h).
#include "engine/harness/ScriptVerbs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/harness/ScriptRunner.h"

namespace ft::script {

void Context::step(int n) {
  runner.step(n);
}

namespace {

struct Table {
  std::map<std::string, Handler, std::less<>> handlers;
  std::vector<std::string> builtIn;  // in registration order
  std::vector<std::string> added;    // registered after the built-in ones
  bool addingBuiltIns = false;

  void add(std::string_view kind, std::string name, Handler h) {
    if (name.empty() || !h)
      throw std::logic_error("a script " + std::string(kind) + " needs a name and a handler");
    if (handlers.count(name))
      throw std::logic_error("script " + std::string(kind) + " '" + name + "' is registered twice");
    handlers.emplace(name, h);
    (addingBuiltIns ? builtIn : added).push_back(std::move(name));
  }
  Handler find(std::string_view name) const {
    auto it = handlers.find(name);
    return it == handlers.end() ? nullptr : it->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> sorted = added;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> out = builtIn;
    out.insert(out.end(), sorted.begin(), sorted.end());
    return out;
  }
};

struct Registry {
  Table commands, expectations;
};

// Registrations run from static initialisers of any source file; the built-in verbs are always the
// first in the table, whatever order the files initialise in.
// (Recursive: the built-in verbs register while the first registration holds the lock.)
std::recursive_mutex& tableMutex() {
  static std::recursive_mutex m;
  return m;
}
Registry& registry() {
  static Registry r;
  static bool filled = false;
  if (!filled) {
    filled = true;
    r.commands.addingBuiltIns = r.expectations.addingBuiltIns = true;
    detail::addBuiltInCommands();
    detail::addBuiltInExpectations();
    r.commands.addingBuiltIns = r.expectations.addingBuiltIns = false;
  }
  return r;
}

}  // namespace

bool addCommand(std::string name, Handler handler) {
  std::lock_guard lock(tableMutex());
  registry().commands.add("command", std::move(name), handler);
  return true;
}

bool addExpectation(std::string name, Handler handler) {
  std::lock_guard lock(tableMutex());
  registry().expectations.add("expectation", std::move(name), handler);
  return true;
}

Handler findCommand(std::string_view name) {
  std::lock_guard lock(tableMutex());
  return registry().commands.find(name);
}

Handler findExpectation(std::string_view name) {
  std::lock_guard lock(tableMutex());
  return registry().expectations.find(name);
}

std::vector<std::string> commandNames() {
  std::lock_guard lock(tableMutex());
  return registry().commands.names();
}

std::vector<std::string> expectationNames() {
  std::lock_guard lock(tableMutex());
  return registry().expectations.names();
}

}  // namespace ft::script
