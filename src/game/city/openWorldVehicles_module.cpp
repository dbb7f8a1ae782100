/*
 * Spreads the cars under `cars` over the waypoint paths found under `pkgs`, then governs the speed
 * of each placed car frame by frame. place() is a sequence that goes through the paths in order,
 * takes the next car by carIndex, gets its start waypoint from getIndex and adds it to started_
 * once it moves. update() reads only that list, so a car comes under the lane check after its
 * start. arrayWayP is reset for each path and carries the earlier draws from one getIndex call to
 * the next.
 */
#include "game/city/openWorldVehicles_module.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void openWorldVehicles_module::start() {
  startSequence(place());
}

int openWorldVehicles_module::getIndex(int theJFromLoop, int max) {
  if (max <= 0) return 0;
  if (static_cast<int>(arrayWayP.size()) <= theJFromLoop)
    arrayWayP.resize(static_cast<std::size_t>(theJFromLoop) + 1, -1);
  std::uniform_int_distribution<int> pick(0, max - 1);
  // Taken after the resize, which may move the storage. Only entries before theJFromLoop count:
  // with max 3 and earlier draws 2 and 0, the third car redraws until it gets 1.
  const auto taken = arrayWayP.begin();
  const auto takenEnd = taken + theJFromLoop;
  int i = pick(rng_);
  // A path with no free waypoint left repeats one rather than drawing for ever (place() never asks
  // for more cars than a path has waypoints).
  if (theJFromLoop < max)
    while (std::find(taken, takenEnd, i) != takenEnd) i = pick(rng_);
  arrayWayP[static_cast<std::size_t>(theJFromLoop)] = i;
  return i;
}

ft::Sequence openWorldVehicles_module::place() {
  co_await ft::wait(0.5);
  if (!pkgs || !cars) {
    ft::log::error("openWorldVehicles_module: {} needs both 'pkgs' and 'cars'", gameObject().path());
    co_return;
  }
  // Held as refs because the loop below suspends between cars; a ref found empty gives 0 points
  // and its path is skipped.
  std::vector<ft::Ref<ft::GameObject>> paths;
  for (ft::WaypointPath* p : pkgs->gameObject().getComponentsInChildren<ft::WaypointPath>(true))
    paths.emplace_back(&p->gameObject());
  auto carsLeft = [this] { return cars && carIndex < static_cast<int>(cars->childCount()); };
  for (auto& path : paths) {
    if (!carsLeft()) break;
    const int points = path ? static_cast<int>(path->transform().childCount()) : 0;
    // Keeps j below `points`, so getIndex can find a free waypoint: perWayP 3 on a path of 2
    // waypoints places 2 cars.
    const int onThisPath = std::min(perWayP, points);
    arrayWayP.assign(static_cast<std::size_t>(std::max(perWayP, 0)), -1);
    for (int j = 0; j < onThisPath && carsLeft(); ++j) {
      co_await ft::wait(0.03);
      if (!carsLeft() || !path) co_return;
      ft::GameObject& car = cars->child(static_cast<std::size_t>(carIndex))->gameObject();
      ft::PathMover* mover = car.getComponent<ft::PathMover>();
      if (!mover) {
        ft::log::error("openWorldVehicles_module: traffic car {} has no PathMover", car.path());
        // Moves past the unusable car, or the next pass would pick it again; the path still loses
        // this slot.
        carIndex += 1;
        continue;
      }
      mover->setPath(path.get());
      co_await ft::wait(0.03);
      mover->setStartPoint(getIndex(j, points));
      co_await ft::wait(0.02);
      mover->startMoving();
      // The speed is recorded before update() begins changing it, since every later target is a
      // fraction of this pace.
      started_.push_back({mover, mover->speed});
      carIndex += 1;
    }
  }
}

void openWorldVehicles_module::update() {
  // The player's cars, the walkers (default layer) and the other traffic; not the pavements or the
  // pedestrians on them, whom the lanes never cross.
  const ft::LayerMask mask = (1u << 0) | (1u << kCarLayer) | (1u << kTrafficLayer);
  const float dt = ft::Time::deltaTime();
  for (Started& traffic : started_) {
    ft::PathMover* mover = traffic.mover.get();
    if (!mover || !mover->isActiveAndEnabled()) continue;
    const ft::Transform& car = mover->transform();
    const glm::vec3 from = car.position() + glm::vec3(0.0f, kLookHeight, 0.0f);
    const auto hit = ft::Physics::sphereCast(from, kLookRadius, car.forward(), kSlowAhead, mask,
                                             ft::QueryTriggers::Ignore);
    // No hit counts as the full 16 m and gives the whole pace; a hit at 11.5 m gives 0.2 + 0.8 *
    // 4.5 / 9 = 0.6 of it.
    const float gap = hit ? hit->distance : kSlowAhead;
    if (gap < kLookAhead) {
      // Only a car stopped here is marked waiting, so a mover halted by something else is not
      // resumed below.
      if (!traffic.waiting && mover->isMoving()) {
        mover->stopMoving();
        traffic.waiting = true;
      }
      continue;
    }
    // Its pace scaled down over the last stretch before what is ahead (a fifth of it at the
    // stopping distance), reached at a car's rates.
    const float wanted =
        traffic.pace * std::clamp(0.2f + 0.8f * (gap - kLookAhead) / (kSlowAhead - kLookAhead), 0.2f, 1.0f);
    if (traffic.waiting) {
      mover->setSpeed(0.0f);
      mover->resumeMoving();
      traffic.waiting = false;
    }
    const float now = mover->speed;
    // The step is limited by frame time, at 0.02 s to 0.06 m/s up or 0.12 m/s down, and min/max
    // keep it from overshooting `wanted`.
    mover->setSpeed(wanted > now ? std::min(wanted, now + kAcceleration * dt)
                                 : std::max(wanted, now - kBraking * dt));
  }
}

FT_COMPONENT(openWorldVehicles_module) {
  t.field("pkgs", &openWorldVehicles_module::pkgs);
  t.field("cars", &openWorldVehicles_module::cars);
  t.field("perWayP", &openWorldVehicles_module::perWayP);
  t.field("carIndex", &openWorldVehicles_module::carIndex);
  t.field("arrayWayP", &openWorldVehicles_module::arrayWayP);
  t.method("getIndex", &openWorldVehicles_module::getIndex);
}

}  // namespace game
