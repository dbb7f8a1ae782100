#include "game/utils/blinkEffect.h"

#include "platform/reflect.h"

namespace game {

void blinkEffect::start() {
  img = gameObject().getComponent<ft::Image>();
  startSequence(blink());
}

ft::Sequence blinkEffect::blink() {
  co_await ft::wait(delay);
  // A non-positive period would toggle without end inside one frame.
  if (!img.get() || time <= 0) co_return;
  for (;;) {
    if (auto* i = img.get()) i->setEnabled(!i->enabled());
    co_await ft::wait(time);
  }
}

FT_COMPONENT(blinkEffect) {
  t.field("delay", &blinkEffect::delay);
  t.field("time", &blinkEffect::time);
  t.field("img", &blinkEffect::img);
}

}  // namespace game
