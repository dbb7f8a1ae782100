/*
 * Walks a pedestrian round a loop of waypoints. start() finds the loop by number, may place the
 * walker on it, and initPoint() sends the agent to the waypoint at `index`. UpdateInd() measures
 * the distance left and, on arrival, advances `index` and calls initPoint() again, which wraps it
 * at the end. takar() ends the walk and fails the level.
 */
#include "game/city/citizenWanders.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/city/waypointsC.h"
#include "game/core/gameController.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/reflect.h"

namespace game {

namespace {
constexpr float kArrivalMargin = 0.3f;
constexpr float kHitLift = 1.0f;
constexpr float kFailDelay = 1.5f;

// One generator serves all pedestrians; it is seeded on first use.
std::mt19937& rng() {
  static std::mt19937 r{ft::randomSeed()};
  return r;
}
}  // namespace

int citizenWanders::points() const {
  return tPoints ? static_cast<int>(tPoints->childCount()) : 0;
}

glm::vec3 citizenWanders::waypoint(int i) const {
  return tPoints->child(static_cast<std::size_t>(i))->position();
}

void citizenWanders::start() {
  anim_ = getComponent<ft::Animator>();
  agent_ = getComponent<ft::NavMeshAgent>();
  if (anim_) anim_->setFloat("Speed", Speed - 0.03f);
  if (agent_) agent_->speed = offsetToNav * Speed;
  tPoints = waypointsC::instance ? waypointsC::instance->getWaypoints(wayNum) : nullptr;
  if (!tPoints)
    ft::log::info("citizenWanders: {} has no loop {}; it stands still", gameObject().path(), wayNum);
  const int n = points();
  if (directFromPoint && n > 0) {
    // `index` is the waypoint to walk to, and the walker is placed on the one before it: index 3
    // starts at waypoint 2. Index 0 starts at waypoint 0 itself. An assignNum outside 1 to n - 1
    // falls back to 0.
    if (assignWayNum)
      index = assignNum > 0 && assignNum < n ? assignNum : 0;
    else
      index = n > 1 ? std::uniform_int_distribution<int>(1, n - 1)(rng()) : 0;
    const glm::vec3 at = waypoint(index > 0 ? index - 1 : 0);
    if (agent_ && agent_->isActiveAndEnabled())
      agent_->warp(at);
    else
      transform().setPosition(at);
  }
  initPoint();
}

void citizenWanders::initPoint() {
  const int n = points();
  if (n == 0) return;
  // Past the last waypoint the loop begins again at 0.
  if (index >= n) index = 0;
  if (agent_ && agent_->isActiveAndEnabled()) agent_->setDestination(waypoint(index));
}

void citizenWanders::UpdateInd() {
  // The walk cycle follows the speed over the ground: idle while the agent waits, walking as fast
  // as it goes.
  if (anim_ && agent_ && anim_->hasParameter("Speed")) {
    const glm::vec3 v = agent_->velocity();
    // Height is left out, so a velocity of (3, 5, 4) counts as 5.
    anim_->setFloat("Speed", std::sqrt(v.x * v.x + v.z * v.z));
  }
  const int n = points();
  if (n == 0) return;
  if (index >= n) index = 0;
  distance = glm::distance(transform().position(), waypoint(index));
  // With radDist 0.5 the walker has arrived when closer than 0.8.
  if (distance < radDist + kArrivalMargin) {
    index += 1;
    initPoint();
  }
}

void citizenWanders::takar() {
  if (once) return;
  once = true;
  // The agent is switched off before the body is lifted, so it no longer steers the position.
  if (agent_) agent_->setEnabled(false);
  setEnabled(false);
  transform().translate(glm::vec3(0, kHitLift, 0), true);
  if (anim_) anim_->play("hit");
  if (gameController::instance) gameController::instance->delayGameOver(kFailDelay, "You killed a citizen!");
}

FT_COMPONENT(citizenWanders) {
  t.field("wayNum", &citizenWanders::wayNum);
  t.field("tPoints", &citizenWanders::tPoints);
  t.field("Speed", &citizenWanders::Speed);
  t.field("offsetToNav", &citizenWanders::offsetToNav);
  t.field("directFromPoint", &citizenWanders::directFromPoint);
  t.field("assignWayNum", &citizenWanders::assignWayNum);
  t.field("assignNum", &citizenWanders::assignNum);
  t.field("index", &citizenWanders::index);
  t.field("radDist", &citizenWanders::radDist);
  t.runtimeField("distance", &citizenWanders::distance);
  t.runtimeField("once", &citizenWanders::once);
  t.method("takar", &citizenWanders::takar);
  t.method("UpdateInd", &citizenWanders::UpdateInd);
  t.method("initPoint", &citizenWanders::initPoint);
}

}  // namespace game
