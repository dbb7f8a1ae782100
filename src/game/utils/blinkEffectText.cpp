#include "game/utils/blinkEffectText.h"

#include "platform/reflect.h"

namespace game {

void blinkEffectText::start() {
  img = gameObject().getComponent<ft::Text>();
  startSequence(blink());
}

ft::Sequence blinkEffectText::blink() {
  co_await ft::wait(delay);
  // A non-positive period would toggle without end inside one frame.
  if (!img.get() || time <= 0) co_return;
  for (;;) {
    if (auto* i = img.get()) i->setEnabled(!i->enabled());
    co_await ft::wait(time);
  }
}

FT_COMPONENT(blinkEffectText) {
  t.field("delay", &blinkEffectText::delay);
  t.field("time", &blinkEffectText::time);
  t.field("img", &blinkEffectText::img);
}

}  // namespace game
