/*
 * Runs an endless timed sequence that lays one row of pickups per round on a randomly drawn lane.
 * start() refuses to begin without lanes, and spawnRow() takes objects from the pool, places them
 * on the lane, then pushes them forward.
 */
#include "game/frontend/coinsManager.h"

#include "game/utils/zObjectPooler.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

// The magnet test comes first, so a row of one pickup with a and b both 0 gives a magnet, not a
// diamond.
int coinsManager::kindFor(int i, int count, int a, int b) {
  if (i == 0 && b == 0) return Magnet;
  if (a == 0 && i == count - 1) return Diamond;
  return Coin;
}

void coinsManager::start() {
  if (lanes.empty()) {
    ft::log::error("coinsManager {}: field 'lanes': no lanes to lay pickups on", gameObject().name());
    return;
  }
  startSequence(rows());
}

ft::Sequence coinsManager::rows() {
  for (;;) {
    co_await ft::wait(1.0);
    spawnRow();
    co_await ft::wait(timeToRepeatCoins);
  }
}

void coinsManager::spawnRow() {
  zObjectPooler* pool = zObjectPooler::instance.get();
  if (!pool || lanes.empty()) return;
  const int lane = std::uniform_int_distribution<int>(0, int(lanes.size()) - 1)(rng_);
  std::uniform_int_distribution<int> quarter(0, 3);
  const int a = quarter(rng_);
  const int b = quarter(rng_);
  for (int i = 0; i < setC; ++i) {
    ft::GameObject* it = pool->getGeneral(kindFor(i, setC, a, b));
    // A kind the pool cannot supply leaves a gap; the later pickups keep their spacing because it
    // comes from i.
    if (!it) continue;
    it->setActive(true);
    // The lane must be set first: it resets z to 0, which would undo the forward move. With the
    // defaults, pickup 0 lands 30 units ahead and pickup 9 lands 57 ahead (30 * 1.9).
    setOnLane(&it->transform(), lane);
    moveForward(&it->transform(), distOffsetBWcoins * float(i) + 1.0f);
  }
}

void coinsManager::setOnLane(ft::Transform* other, int lane) {
  if (!other || lane < 0 || lane >= int(lanes.size())) return;
  ft::Transform* l = lanes[std::size_t(lane)].get();
  if (!l) return;
  other->setPosition({l->position().x, other->position().y, 0.0f});
}

void coinsManager::moveForward(ft::Transform* other, float mul) {
  ft::Transform* target = primaryTarget.get();
  if (!other || !target) return;
  other->setPosition(other->position() + target->forward() * (totalDistance * mul));
}

FT_COMPONENT(coinsManager) {
  t.field("primaryTarget", &coinsManager::primaryTarget);
  t.field("lanes", &coinsManager::lanes);
  t.field("timeToRepeatCoins", &coinsManager::timeToRepeatCoins);
  t.field("setC", &coinsManager::setC);
  t.field("distOffsetBWcoins", &coinsManager::distOffsetBWcoins);
  t.field("totalDistance", &coinsManager::totalDistance);
  t.method("setOnLane", &coinsManager::setOnLane);
  t.method("moveForward", &coinsManager::moveForward);
  t.method("spawnRow", &coinsManager::spawnRow);
}

}  // namespace game
