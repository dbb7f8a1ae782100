/*
 * Waits once, then drives a list of components by method name. startLater sets start_ and makes
 * the StartO calls without a wait between them, so no update falls in the middle; buttonG builds
 * the list beforehand.
 */
#include "game/utils/optimize_update.h"

#include "game/frontend/partnerCalls.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

void optimize_update::start() {
  startSequence(startLater());
}

ft::Sequence optimize_update::startLater() {
  co_await ft::wait(secToStart);
  ft::log::info("thisthisthis___");
  start_ = true;
  for (auto& c : array) partner::callOn(c.get(), "StartO");
}

void optimize_update::update() {
  // Counts the frames before the start delay ends as well.
  ++flg;
  if (!start_) return;
  for (auto& c : array) partner::callOn(c.get(), "UpdateO");
}

void optimize_update::buttonG() {
  // Cleared before the checks, so a missing root or type leaves an empty list.
  array.clear();
  ft::GameObject* root = parentt1.get();
  const ft::ComponentType* type = ft::findComponentType(kHealthType);
  if (!root || !type) return;
  for (ft::Component* c : root->getComponentsInChildren<ft::Component>(find_hided))
    if (c->type().isA(*type)) array.emplace_back(c);
}

FT_COMPONENT(optimize_update) {
  t.field("array", &optimize_update::array);
  t.field("start", &optimize_update::start_);
  t.field("secToStart", &optimize_update::secToStart);
  t.field("flg", &optimize_update::flg);
  t.field("parentt1", &optimize_update::parentt1);
  t.field("find_hided", &optimize_update::find_hided);
  t.method("buttonG", &optimize_update::buttonG);
}

}  // namespace game
