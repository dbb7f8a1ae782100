#include "game/player/directionArrowMod.h"

#include <cmath>

#include "platform/world.h"

namespace game {

void directionArrowMod::enableDirectionNavigation(ft::Transform* tar) {
  target = tar;
  act = true;
  Start1();
}

void directionArrowMod::enableDirectionNavigation() {
  act = true;
  Start1();
}

void directionArrowMod::Start1() {
  if (toLock) toLock->setActive(true);
  if (!target || !toLock || !act) return;
  // A fresh pivot beside the arrow, in the arrow's parent frame; the one of an earlier call goes.
  if (tr) world().destroy(tr->gameObject());
  ft::Transform& arrow = toLock->transform();
  ft::GameObject& pivot = world().createObject(toLock->name() + " pivot", arrow.parent());
  pivot.transform().setLocalPosition(arrow.localPosition());
  tr = &pivot.transform();
}

void directionArrowMod::update() {
  if (!act || !tr || !target || !toLock) return;
  const glm::vec3 to = target->position() - tr->position();
  // Straight above or below there is no way to point on the ground: keep the last heading.
  if (std::hypot(to.x, to.z) > 1e-4f * std::max(1.0f, std::abs(to.y))) tr->lookAt(target->position());
  toLock->transform().setLocalEulerAngles({0.0f, tr->localEulerAngles().y, 0.0f});
}

FT_COMPONENT(directionArrowMod) {
  t.field("target", &directionArrowMod::target);
  t.field("toLock", &directionArrowMod::toLock);
  t.field("act", &directionArrowMod::act);
  t.field("tr", &directionArrowMod::tr);
  t.method("enableDirectionNavigation",
           static_cast<void (directionArrowMod::*)()>(&directionArrowMod::enableDirectionNavigation));
  t.method("enableDirectionNavigationTo", static_cast<void (directionArrowMod::*)(ft::Transform*)>(
                                              &directionArrowMod::enableDirectionNavigation));
  t.method("Start1", &directionArrowMod::Start1);
}

}  // namespace game
