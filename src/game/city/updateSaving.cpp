/*
 * Calls UpdateInd on the listed citizens whenever the frame count reaches a multiple of three,
 * once begin() has set started_ after its delay.
 */
#include "game/city/updateSaving.h"

#include "platform/reflect.h"

namespace game {

namespace {
constexpr double kIdleSeconds = 0.5;
constexpr int kEvery = 3;
}  // namespace

void updateSaving::start() {
  startSequence(begin());
}

ft::Sequence updateSaving::begin() {
  co_await ft::wait(kIdleSeconds);
  started_ = true;
}

void updateSaving::update() {
  if (!started_) return;
  count += 1;
  if (count % kEvery != 0) return;
  // Empty refs and inactive or disabled citizens are passed over, so they may stay listed.
  for (auto& c : arrayCitizens)
    if (citizenWanders* p = c.get(); p && p->isActiveAndEnabled()) p->UpdateInd();
}

FT_COMPONENT(updateSaving) {
  t.field("arrayCitizens", &updateSaving::arrayCitizens);
  t.field("start", &updateSaving::started_);
  t.field("count", &updateSaving::count);
}

}  // namespace game
