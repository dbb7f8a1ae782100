// `drive VEHICLE TARGET SECONDS`: steers a vehicle toward a target with the "Horizontal" and
// "Vertical" axes, as a player with a stick would, frame by frame through the game's own controls
// and physics. It follows the target while it moves (a checkpoint marker that jumps on to the next
// checkpoint) and ends when the target is switched off or the seconds are over; the axes are left
// at 0. It brakes into a sharp turn taken too fast. A vehicle that stays stuck (against a wall in a tight
// turn) for a second backs out with the wheel turned the other way for a second and a half, as a player
// would.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/harness/ScriptRunner.h"
#include "engine/harness/ScriptVerbs.h"
#include "platform/input.h"
#include "platform/world.h"

namespace ft::script {
namespace {

void drive(Context& s) {
  harness::Target vehicle = target(s.world, s.words.plain("the vehicle"));
  const std::string targetText = s.words.plain("the target");
  harness::Target goal = target(s.world, targetText);
  const double sec = parseNumber(s.words.plain("the seconds"), "number of seconds");
  s.words.end();
  if (sec < 0) fail("the seconds are not negative");
  installInput(s.world);
  ControlsSystem& controls = *s.world.system<ControlsSystem>();
  const int frames = int(std::lround(sec * ScriptRunner::kFramesPerSecond));
  Transform& car = vehicle.object->transform();
  Transform& aim = goal.object->transform();
  constexpr int kStuckFrames = 60, kBackFrames = 90;
  int stuck = 0, backing = 0;
  constexpr float kCornerSpeed = 6.0f;  // m/s; faster than this into a sharp turn brakes
  glm::vec3 last = car.position();
  for (int i = 0; i < frames && goal.object->activeInHierarchy(); ++i) {
    const glm::vec3 now = car.position();
    const glm::vec3 frameBefore = last;
    stuck = glm::length(now - last) < 0.01f ? stuck + 1 : 0;
    last = now;
    if (stuck > kStuckFrames) {
      stuck = 0;
      backing = kBackFrames;
    }
    glm::vec3 to = aim.position() - car.position();
    glm::vec3 fwd = car.forward();
    to.y = fwd.y = 0;
    float steer = 0, gas = 1;
    if (glm::length(to) > 1e-3f && glm::length(fwd) > 1e-3f) {
      to = glm::normalize(to);
      fwd = glm::normalize(fwd);
      const float angle =
          glm::degrees(std::atan2(fwd.z * to.x - fwd.x * to.z, glm::dot(fwd, to)));  // + to the right
      steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
      const float off = std::abs(angle);
      gas = off < 30 ? 1.0f : off < 80 ? 0.6f : 0.35f;
      // Into a sharp turn too fast for the tyres: brake first, as a player does before a corner.
      const float speed = glm::length(now - frameBefore) * float(ScriptRunner::kFramesPerSecond);
      if (off > 40 && speed > kCornerSpeed) gas = -1;
    }
    if (backing > 0) {
      --backing;
      steer = -steer;
      gas = -1;
    }
    controls.setAxis("Horizontal", steer);
    controls.setAxis("Vertical", gas);
    s.step(1);
  }
  controls.setAxis("Horizontal", 0);
  controls.setAxis("Vertical", 0);
}

FT_SCRIPT_COMMAND("drive", drive);

}  // namespace
}  // namespace ft::script
