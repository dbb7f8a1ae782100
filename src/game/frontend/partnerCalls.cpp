#include "game/frontend/partnerCalls.h"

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

bool call(std::string_view typeName, std::string_view method, const ft::Arg& arg) {
  ft::Component* c = find(typeName);
  if (!c || !c->type().findMethod(method)) return false;
  ft::World::call(*c, method, arg);
  return true;
}

}  // namespace game::partner
