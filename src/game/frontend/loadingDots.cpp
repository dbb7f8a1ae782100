/*
 * Works out the lit dot from the real time since the object was enabled, so skipped frames do not
 * slow the motion.
 */
#include "game/frontend/loadingDots.h"

#include <cmath>

#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

std::string loadingDots::row(int count, int lit) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += i == lit ? "\u2022" : "\u00B7";  // a bullet among middle dots
  }
  return out;
}

void loadingDots::show() {
  if (!dots || count <= 0) return;
  const double elapsed = ft::Time::realtimeSinceStartup() - since_;
  // With a step of 0.25 and 5 dots, 1.3 seconds gives 5 whole steps, which wraps to dot 0.
  const int lit = step > 0 ? static_cast<int>(std::floor(elapsed / step)) % count : 0;
  std::string text = row(count, lit);
  // The label is left alone until the row really changes.
  if (dots->text() != text) dots->setText(std::move(text));
}

void loadingDots::onEnable() {
  since_ = ft::Time::realtimeSinceStartup();
  show();
}

void loadingDots::update() {
  show();
}

FT_COMPONENT(loadingDots) {
  t.field("dots", &loadingDots::dots);
  t.field("count", &loadingDots::count);
  t.field("step", &loadingDots::step);
}

}  // namespace game
