/*
 * Moves an effect object to a point, switches it on and starts a timed sequence that switches it
 * off. awake publishes the component through instance, where the latest one to awake replaces the
 * earlier.
 */
#include "game/utils/effects_cont.h"

#include "platform/reflect.h"

namespace game {

void effects_cont::awake() {
  instance = this;
}

void effects_cont::playPart1(glm::vec3 pos) {
  play(p1.get(), pos);
}

void effects_cont::playPart2(glm::vec3 pos) {
  play(p2.get(), pos);
}

void effects_cont::play(ft::GameObject* effect, glm::vec3 pos) {
  if (!effect) return;
  effect->transform().setPosition(pos + glm::vec3(0, 1, 0));
  effect->setActive(true);
  startSequence(offLater(effect));
}

ft::Sequence effects_cont::offLater(ft::Ref<ft::GameObject> effect) {
  co_await ft::wait(kLife);
  // Looked up again after the wait, as the object may be gone by then.
  if (auto* e = effect.get()) e->setActive(false);
}

FT_COMPONENT(effects_cont) {
  t.staticField("instance", &effects_cont::instance);
  t.field("p1", &effects_cont::p1);
  t.field("p2", &effects_cont::p2);
  t.field("rand", &effects_cont::rand);
}

}  // namespace game
