// Waypoint paths and path movers.
#include "platform/paths.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace ft {

namespace {

// More waypoints than this in one frame means a degenerate path (all waypoints on one spot).
constexpr int kMaxHopsPerStep = 1024;
// Distances up to this give no direction, since normalizing them would be meaningless. advance()
// also uses it as the tolerance when it asks whether a step's budget is still unspent.
constexpr float kEpsilon = 1e-5f;
// A waypoint this close counts as reached (frame times in float add up to a little less or more).
constexpr float kReachSlack = 1e-4f;

}  // namespace

// ---- paths ----------------------------------------------------------------------------------------

glm::vec3 WaypointPath::waypoint(std::size_t i) const {
  // The waypoints are the children in child order. An index without a child gives the path's own
  // position instead of failing.
  Transform* c = transform().child(i);
  return c ? c->position() : transform().position();
}

std::vector<glm::vec3> WaypointPath::points() const {
  std::vector<glm::vec3> out;
  for (std::size_t i = 0; i < waypointCount(); ++i) out.push_back(waypoint(i));
  return out;
}

// A path of one waypoint or none has length 0. Waypoints at (0,0,0), (3,0,0) and (3,0,4) give 3 +
// 4 = 7 open, and 12 closed, with the leg of 5 back to the first.
float WaypointPath::length(bool closed) const {
  auto p = points();
  float d = 0;
  for (std::size_t i = 1; i < p.size(); ++i) d += glm::distance(p[i - 1], p[i]);
  if (closed && p.size() > 1) d += glm::distance(p.back(), p.front());
  return d;
}

// ---- movers ---------------------------------------------------------------------------------------

Rigidbody* PathMover::body() const {
  // Looked up on each call, so a Rigidbody added or removed during play moves the work between
  // update() and fixedUpdate().
  return gameObject().getComponent<Rigidbody>();
}

// Reports why the path can't be used, with `what` naming the operation, and leaves the mover's
// state alone; callers decide whether to stop.
bool PathMover::checkPath(const char* what) const {
  if (!path) {
    log::error("PathMover {}: {}: no path is set", gameObject().path(), what);
    return false;
  }
  if (path->transform().childCount() == 0) {
    log::error("PathMover {}: {}: path {} has no waypoints (its children are the waypoints)",
               gameObject().path(), what, path->path());
    return false;
  }
  return true;
}

// Needs a path and an i within its children; callers check both. With four waypoints, i = 3 makes
// 0 the target, whether or not loop is set; a single waypoint is its own target.
void PathMover::placeAt(int i) {
  Transform& p = path->transform();
  const int n = int(p.childCount());
  from_ = i;
  target_ = n > 1 ? (i + 1) % n : i;
  lapStart_ = i;
  const glm::vec3 at = p.child(std::size_t(i))->position();
  const glm::vec3 next = p.child(std::size_t(target_))->position();
  Rigidbody* rb = body();
  Transform& t = transform();
  if (rb)
    rb->movePosition(at);
  else
    t.setPosition(at);
  // The facing is set at once here, without turnSpeed. A direction along the up axis has no
  // defined look rotation, so the old one is kept.
  if (faceTravelDirection && glm::distance(at, next) > kEpsilon) {
    glm::vec3 dir = glm::normalize(next - at);
    if (glm::length(glm::cross(dir, glm::vec3(0, 1, 0))) > 1e-3f) {
      const glm::quat q = glm::quatLookAtLH(dir, glm::vec3(0, 1, 0));
      if (rb)
        rb->moveRotation(q);
      else
        t.setRotation(q);
    }
  }
}

// A stopped mover just stores the path. A moving one jumps to the start point of the new path, or
// to waypoint 0 if that is out of range, and keeps its lap count.
void PathMover::setPath(GameObject* p) {
  path = p;
  if (moving_) {
    if (!checkPath("setPath")) {
      moving_ = false;
      return;
    }
    const int n = int(path->transform().childCount());
    placeAt(startPoint >= 0 && startPoint < n ? startPoint : 0);
  }
}

// With a path set, the mover is placed there at once, even while stopped. Without one, only
// negative values can be refused; startMoving() checks the upper bound later.
void PathMover::setStartPoint(int i) {
  if (path) {
    const int n = int(path->transform().childCount());
    if (i < 0 || i >= n) {
      log::error("PathMover {}: start point {} is outside path {} ({} waypoints); the start point stays {}",
                 gameObject().path(), i, path->path(), n, startPoint);
      return;
    }
    startPoint = i;
    placeAt(i);
    return;
  }
  if (i < 0) {
    log::error("PathMover {}: start point {} is negative; the start point stays {}", gameObject().path(), i,
               startPoint);
    return;
  }
  startPoint = i;
}

// Starts over: laps go back to 0 and the mover jumps to the start point. resumeMoving() is the
// call that keeps both.
bool PathMover::startMoving() {
  if (!checkPath("startMoving")) {
    moving_ = false;
    return false;
  }
  const int n = int(path->transform().childCount());
  // The field can be written without setStartPoint(), and the path may have changed since, so the
  // range is checked again before placeAt() relies on it.
  if (startPoint < 0 || startPoint >= n) {
    log::error("PathMover {}: start point {} is outside path {} ({} waypoints); starting at waypoint 0",
               gameObject().path(), startPoint, path->path(), n);
    startPoint = 0;
  }
  Rigidbody* rb = body();
  // Reported once per mover; the movement goes on regardless.
  if (rb && !rb->isKinematic && !dynamicReported_) {
    dynamicReported_ = true;
    log::error(
        "PathMover {}: its Rigidbody is not kinematic; make it kinematic so that physics does not fight "
        "the mover",
        gameObject().path());
  }
  laps_ = 0;
  placeAt(startPoint);
  moving_ = true;
  return true;
}

void PathMover::stopMoving() {
  moving_ = false;
}

// Goes on from where the mover stands towards its old target. After the end of a path that doesn't
// loop, the target is still the last waypoint, so the next step ends there again and invokes
// onPathEnd once more.
bool PathMover::resumeMoving() {
  if (moving_) return true;
  if (!checkPath("resumeMoving")) return false;
  if (target_ < 0 || target_ >= int(path->transform().childCount())) target_ = 0;
  moving_ = true;
  return true;
}

void PathMover::start() {
  if (playOnStart) startMoving();
}

// update() and fixedUpdate() exclude each other through body(), so a step is never counted twice;
// a mover with a Rigidbody advances in the fixed step.
void PathMover::update() {
  if (moving_ && !body()) advance(world().time().deltaTime);
}

void PathMover::fixedUpdate() {
  if (moving_ && body()) advance(world().time().deltaTime);
}

// Spends speed * dt along the legs and carries the rest past each waypoint, so corners cost no
// time. At speed 5 and dt 0.1 the budget is 0.5; a waypoint 0.2 ahead leaves 0.3 for the next leg.
void PathMover::advance(float dt) {
  if (dt <= 0 || speed <= 0) return;
  if (!path || path->transform().childCount() == 0) {
    // Cleared along with the report, so that a path lost on the way is logged once and not on
    // every step.
    moving_ = false;
    checkPath("moving");
    return;
  }
  Transform& p = path->transform();
  const int n = int(p.childCount());
  // Waypoints may have been removed since the last step.
  if (target_ >= n) target_ = 0;
  glm::vec3 pos = transform().position();
  const float budget = speed * dt;
  float left = budget;
  glm::vec3 dir(0.0f);
  for (int hops = 0; hops < kMaxHopsPerStep; ++hops) {
    const glm::vec3 goal = p.child(std::size_t(target_))->position();
    const glm::vec3 d = goal - pos;
    const float dist = glm::length(d);
    // Set before the distance is tested, so a mover that stops exactly on a waypoint already faces
    // the next leg. Coinciding waypoints keep the previous direction.
    if (dist > kEpsilon) dir = d / dist;
    if (dist > left + kReachSlack) {
      pos += dir * left;
      left = 0;
      break;
    }
    pos = goal;
    // The slack lets dist exceed left slightly; without the clamp the budget would turn negative
    // and move the mover backwards.
    left = std::max(0.0f, left - dist);
    from_ = target_;
    // A lap ends at the waypoint the mover was last placed on, which need not be waypoint 0.
    if (target_ == lapStart_ && n > 1) ++laps_;
    if (hops + 1 >= n && left >= budget - kEpsilon) break;  // every waypoint on one spot: stay there
    if (target_ + 1 < n) {
      ++target_;
    } else if (loop && n > 1) {
      target_ = 0;
    } else {
      // State and position are final before the event, and nothing is touched after it, so a
      // handler may call startMoving() or setPath() without being overwritten.
      moving_ = false;
      apply(pos, dir, dt);
      onPathEnd.invoke();
      return;
    }
  }
  apply(pos, dir, dt);
}

void PathMover::apply(glm::vec3 pos, glm::vec3 dir, float dt) {
  Rigidbody* rb = body();
  Transform& t = transform();
  if (rb)
    rb->movePosition(pos);
  else
    t.setPosition(pos);
  // dir is either a unit vector or zero; 0.5 tells the two apart.
  if (!faceTravelDirection || glm::length(dir) < 0.5f) return;
  if (glm::length(glm::cross(dir, glm::vec3(0, 1, 0))) < 1e-3f) return;  // straight up or down: keep facing
  glm::quat want = glm::quatLookAtLH(dir, glm::vec3(0, 1, 0));
  const glm::quat now = t.rotation();
  // turnSpeed is in degrees per second, and 0 or less turns at once. With 90 degrees to go,
  // turnSpeed 180 and dt 0.1, the step is 18 degrees, a slerp by 0.2.
  if (turnSpeed > 0) {
    const float angle = glm::degrees(glm::angle(glm::inverse(now) * want));
    const float step = turnSpeed * dt;
    if (angle > step && angle > 1e-3f) want = glm::slerp(now, want, step / angle);
  }
  if (rb)
    rb->moveRotation(want);
  else
    t.setRotation(want);
}

// ---- reflection -----------------------------------------------------------------------------------

FT_COMPONENT(WaypointPath) {
  t.property<int>(
      "waypointCount", [](const WaypointPath& p) { return int(p.waypointCount()); }, nullptr);
}

FT_COMPONENT(PathMover) {
  // Writes to these fields go to the members directly, past the checks in setPath() and
  // setStartPoint(); startMoving() and advance() therefore check again.
  t.field("path", &PathMover::path);
  t.field("startPoint", &PathMover::startPoint);
  t.field("speed", &PathMover::speed);
  t.field("loop", &PathMover::loop);
  t.field("playOnStart", &PathMover::playOnStart);
  t.field("faceTravelDirection", &PathMover::faceTravelDirection);
  t.field("turnSpeed", &PathMover::turnSpeed);
  t.field("onPathEnd", &PathMover::onPathEnd);
  t.property<bool>(
      "isMoving", [](const PathMover& m) { return m.isMoving(); }, nullptr);
  t.property<int>(
      "targetPoint", [](const PathMover& m) { return m.targetPoint(); }, nullptr);
  t.property<int>(
      "laps", [](const PathMover& m) { return m.laps(); }, nullptr);
  t.method("setPath", &PathMover::setPathTransform);
  t.method("setStartPoint", &PathMover::setStartPoint);
  t.method("setSpeed", &PathMover::setSpeed);
  t.method("startMoving", &PathMover::startMoving);
  t.method("stopMoving", &PathMover::stopMoving);
  t.method("resumeMoving", &PathMover::resumeMoving);
}

}  // namespace ft
