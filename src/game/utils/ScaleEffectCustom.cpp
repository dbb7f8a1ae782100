/*
 * Eases the object's scale toward TargetVec and back toward OrigVec, a step per update() while
 * `running` is set. start() takes the resting scale from the transform; stop(), resume(), rebase()
 * and control presses change the state that update() works from.
 */
#include "game/utils/ScaleEffectCustom.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void ScaleEffectCustom::awake() {
  auto* control = getComponent<ft::OnScreenControl>();
  if (!control) return;
  control->onPress.addListener([self = ft::Ref<ScaleEffectCustom>(this)] {
    ScaleEffectCustom* pulse = self.get();
    // A press while the component is disabled leaves the alternation where it was.
    if (!pulse || !pulse->isActiveAndEnabled()) return;
    pulse->stoppedByPress_ = !pulse->stoppedByPress_;
    if (pulse->stoppedByPress_)
      pulse->stop();
    else
      pulse->resume();
  });
}

void ScaleEffectCustom::start() {
  running = true;
  OrigVec = transform().localScale();
  TargetVec = OrigVec + glm::vec3(scaleOffset);
}

void ScaleEffectCustom::update() {
  if (!running) return;
  value += ft::Time::smoothDeltaTime() * speed;
  const glm::vec3 goal = dec ? OrigVec : TargetVec;
  const glm::vec3 now = transform().localScale();
  // `value` keeps growing during a leg, so each frame covers a larger share of the remaining gap.
  const glm::vec3 next = now + (goal - now) * std::clamp(value, 0.0f, 1.0f);
  transform().setLocalScale(next);
  diff = std::abs(goal.x - next.x);
  // The approach slows near its goal, so a small gap counts as arrival. Resetting `value` makes
  // the next leg start gently.
  if (diff < kTurnDistance) {
    dec = !dec;
    value = 0;
  }
}

// `dec` is kept, so resume() continues in the same direction.
void ScaleEffectCustom::stop() {
  running = false;
  value = 0;
  transform().setLocalScale(OrigVec);
}

void ScaleEffectCustom::resume() {
  running = true;
}

void ScaleEffectCustom::rebase(glm::vec3 scale) {
  OrigVec = scale;
  TargetVec = OrigVec + glm::vec3(scaleOffset);
  value = 0;
  dec = false;
  transform().setLocalScale(OrigVec);
}

FT_COMPONENT(ScaleEffectCustom) {
  t.field("OrigVec", &ScaleEffectCustom::OrigVec);
  t.field("TargetVec", &ScaleEffectCustom::TargetVec);
  t.field("scaleOffset", &ScaleEffectCustom::scaleOffset);
  t.field("speed", &ScaleEffectCustom::speed);
  t.field("running", &ScaleEffectCustom::running);
  t.field("dec", &ScaleEffectCustom::dec);
  t.field("value", &ScaleEffectCustom::value);
  t.field("diff", &ScaleEffectCustom::diff);
  t.method("stop", &ScaleEffectCustom::stop);
  t.method("resume", &ScaleEffectCustom::resume);
}

}  // namespace game
