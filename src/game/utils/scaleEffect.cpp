/*
 * Start records the current scale and launches the endless tween; the handle it keeps is what
 * pause and resume act on. pauseStop relies on that recorded scale, so start has to run before it.
 */
#include "game/utils/scaleEffect.h"

#include "platform/reflect.h"

namespace game {

void scaleEffect::start() {
  origScale = transform().localScale();
  // A scale of 11 on an axis swings between 11 and 12.
  sclV = origScale + origScale / 11.0f;
  tween_ =
      ft::Tween::scale(gameObject(), sclV, time).setEase(ft::Ease::Linear).setLoop(ft::LoopKind::PingPong);
  play = true;
}

void scaleEffect::pause() {
  tween_.pause();
  pauseB = true;
}

void scaleEffect::resume() {
  tween_.resume();
  pauseB = false;
}

void scaleEffect::pauseStop() {
  // Paused first, so that the tween does not write over the restored scale.
  pause();
  transform().setLocalScale(origScale);
}

FT_COMPONENT(scaleEffect) {
  t.field("time", &scaleEffect::time);
  t.field("scl", &scaleEffect::scl);
  t.field("sclV", &scaleEffect::sclV);
  t.field("origScale", &scaleEffect::origScale);
  t.field("play", &scaleEffect::play);
  t.field("pauseB", &scaleEffect::pauseB);
  t.method("pause", &scaleEffect::pause);
  t.method("resume", &scaleEffect::resume);
  t.method("pauseStop", &scaleEffect::pauseStop);
}

}  // namespace game
