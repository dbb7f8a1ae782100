/*
 * Reaches components by type name through reflection. callWith looks up the type, methodFor checks
 * the method name and argument count, find picks the running component and run makes the call;
 * callOnWith starts from a component its caller already holds. An absent plug-in gives a silent
 * false, while a bad method or argument is logged through reportOnce.
 */
#include "game/frontend/partnerCalls.h"

#include <set>
#include <string>

#include "platform/log.h"
#include "platform/world.h"

namespace game::partner {

ft::Component* find(std::string_view typeName) {
  const ft::ComponentType* type = ft::findComponentType(typeName);
  if (!type) return nullptr;
  ft::World* w = ft::World::currentOrNull();
  if (!w) return nullptr;
  for (ft::Component* c : w->findObjectsOfType(*type))
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

namespace {
// Reports a faulty call once for each type and method, so that a call made every frame does not
// flood the log.
void reportOnce(std::string_view typeName, std::string_view method, const std::string& message) {
  // Lasts as long as the process. The key leaves out the message, so a second, different fault of
  // the same method is not logged.
  static std::set<std::string, std::less<>> reported;
  std::string key = std::string(typeName) + "." + std::string(method);
  if (!reported.insert(std::move(key)).second) return;
  ft::log::error("{}", message);
}

// The method of `type` that takes `args`, or nullptr (reported) when there is none.
const ft::MethodDesc* methodFor(const ft::ComponentType& type, std::string_view method,
                                std::span<const ft::Arg> args) {
  const ft::MethodDesc* m = type.findMethod(method);
  if (!m) {
    reportOnce(type.name, method,
               "call to " + type.name + "." + std::string(method) + ": " + type.name + " has no method '" +
                   std::string(method) + "'");
    return nullptr;
  }
  if (args.size() != m->params.size()) {
    reportOnce(type.name, method,
               "call to " + type.name + "." + m->signature() + " with " + std::to_string(args.size()) +
                   " argument" + (args.size() == 1 ? "" : "s"));
    return nullptr;
  }
  return m;
}

// Turns a failed argument conversion into a logged false; other exceptions pass through to the
// caller.
bool run(const ft::MethodDesc& m, ft::Component& c, std::span<const ft::Arg> args) {
  try {
    m.call(c, args);
  } catch (const ft::DecodeError& e) {
    reportOnce(c.type().name, m.name, "call to " + c.type().name + "." + e.what());
    return false;
  }
  return true;
}
}  // namespace

bool callWith(std::string_view typeName, std::string_view method, std::span<const ft::Arg> args) {
  const ft::ComponentType* type = ft::findComponentType(typeName);
  if (!type) return false;  // an optional plug-in this build does not have
  // Checked before find, so a wrong call is logged even when no such component is running.
  const ft::MethodDesc* m = methodFor(*type, method, args);
  if (!m) return false;
  ft::Component* c = find(typeName);
  return c && run(*m, *c, args);
}

bool callOnWith(ft::Component* plugin, std::string_view method, std::span<const ft::Arg> args) {
  if (!plugin) return false;
  // Unlike callWith, this does not ask whether the component is active and enabled.
  const ft::MethodDesc* m = methodFor(plugin->type(), method, args);
  return m && run(*m, *plugin, args);
}

}  // namespace game::partner
