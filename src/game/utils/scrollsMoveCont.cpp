/*
 * left and right only set a goal, raise act and adjust the page count; update does the moving and
 * lowers act when the bar is close enough. toMoveI is separate and leaves that state alone.
 */
#include "game/utils/scrollsMoveCont.h"

#include "platform/reflect.h"
#include "platform/tween.h"

namespace game {

void scrollsMoveCont::left() {
  valueS = 0;
  act = true;
  if (currentIndex > 1) --currentIndex;
}

void scrollsMoveCont::right() {
  valueS = 1;
  act = true;
  if (currentIndex < iterations) ++currentIndex;
}

void scrollsMoveCont::update() {
  if (!act) return;
  ft::Scrollbar* bar = sBar.get();
  if (!bar) {
    act = false;
    return;
  }
  // Covers a tenth of the remaining gap: from 0 toward 1 it gives 0.1, 0.19, 0.271. The steps keep
  // shrinking, hence the near limits below instead of a test for equality.
  const float v = bar->value() + (valueS - bar->value()) * 0.1f;
  bar->setValue(v);
  if ((valueS <= 0 && v < kNearStart) || (valueS >= 1 && v > kNearEnd)) act = false;
}

void scrollsMoveCont::toMoveI(float value) {
  ft::GameObject* o = toMove.get();
  if (!o) return;
  // The end point is measured from the position at the time of the call.
  ft::Tween::moveLocalX(*o, o->transform().localPosition().x + value, 1.0f).setEase(ft::Ease::Linear);
}

FT_COMPONENT(scrollsMoveCont) {
  t.field("toMove", &scrollsMoveCont::toMove);
  t.field("iterations", &scrollsMoveCont::iterations);
  t.field("currentIndex", &scrollsMoveCont::currentIndex);
  t.field("offset", &scrollsMoveCont::offset);
  t.field("sBar", &scrollsMoveCont::sBar);
  t.field("valueS", &scrollsMoveCont::valueS);
  t.field("act", &scrollsMoveCont::act);
  t.method("left", &scrollsMoveCont::left);
  t.method("right", &scrollsMoveCont::right);
  t.method("toMoveI", &scrollsMoveCont::toMoveI);
}

}  // namespace game
