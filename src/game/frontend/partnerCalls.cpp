#include "game/frontend/partnerCalls.h"

#include <set>
#include <string>

#include "platform/log.h"
#include "platform/world.h"

namespace game::partner {

namespace {
// Reports a faulty call once for each type and method, so that a call made every frame does not
// flood the log.
void reportOnce(std::string_view typeName, std::string_view method, const std::string& message) {
  static std::set<std::string, std::less<>> reported;
  std::string key = std::string(typeName) + "." + std::string(method);
  if (!reported.insert(std::move(key)).second) return;
  ft::log::error("{}", message);
}
}  // namespace

ft::Component* find(std::string_view typeName) {
  const ft::ComponentType* type = ft::findComponentType(typeName);
  if (!type) return nullptr;
  ft::World* w = ft::World::currentOrNull();
  if (!w) return nullptr;
  for (ft::Component* c : w->findObjectsOfType(*type))
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

bool callWith(std::string_view typeName, std::string_view method, std::span<const ft::Arg> args) {
  const ft::ComponentType* type = ft::findComponentType(typeName);
  if (!type) return false;  // an optional plug-in this build does not have
  const ft::MethodDesc* m = type->findMethod(method);
  if (!m) {
    reportOnce(typeName, method,
               "call to " + std::string(typeName) + "." + std::string(method) + ": " + std::string(typeName) +
                   " has no method '" + std::string(method) + "'");
    return false;
  }
  if (args.size() != m->params.size()) {
    reportOnce(typeName, method,
               "call to " + std::string(typeName) + "." + m->signature() + " with " +
                   std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s"));
    return false;
  }
  ft::Component* c = find(typeName);
  if (!c) return false;
  try {
    m->call(*c, args);
  } catch (const ft::DecodeError& e) {
    reportOnce(typeName, method, "call to " + std::string(typeName) + "." + e.what());
    return false;
  }
  return true;
}

}  // namespace game::partner
