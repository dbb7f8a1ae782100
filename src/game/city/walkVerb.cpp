// `walk WALKER TARGET SECONDS`: steers an on-foot character toward a target with the "Horizontal"
// and "Vertical" axes, frame by frame, the way a player on the joystick would: the stick is pushed
// in the direction of the target as seen from the camera the walker steers by. It follows the
// target while it moves and ends when the target is switched off, when the walker stands within
// half a metre of it, or after the seconds; the axes are left at 0. A walker held up by something in
// the way steps round it. The taxi levels' scenarios walk
// their walkers to the car doors and the stops with it.
#include <cmath>

#include <glm/glm.hpp>

#include "engine/harness/ScriptRunner.h"
#include "engine/harness/ScriptVerbs.h"
#include "game/action/Character_Controller.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {
namespace {

constexpr float kNear = 0.5f;
// A walker that has not moved for a quarter of a second with the stick pushed is against
// something (a parked car between him and the target): he walks at right angles to the target
// for a second and a half, to the other side each time, as a player walks round it.
constexpr float kStuckStep = 0.004f;  // metres in a frame
constexpr int kStuckFrames = 15, kAsideFrames = 90;

// (-180, 180]
float wrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

// The stick (side, forward) that turns a walker `off` degrees away from the camera's heading, at
// full speed: forward for headings in front of the camera, backward (mirrored) behind it.
glm::vec2 stickFor(float off) {
  if (std::abs(off) <= 90.0f) {
    const float side = off / 90.0f;
    return {side, 1.0f - std::abs(side)};
  }
  const float side = off > 0 ? (180.0f - off) / 90.0f : (-180.0f - off) / 90.0f;
  return {side, -(1.0f - std::abs(side))};
}

void walk(ft::script::Context& s) {
  ft::harness::Target who = ft::script::target(s.world, s.words.plain("the walker"));
  ft::harness::Target goal = ft::script::target(s.world, s.words.plain("the target"));
  const double sec = ft::script::parseNumber(s.words.plain("the seconds"), "number of seconds");
  s.words.end();
  if (sec < 0) ft::script::fail("the seconds are not negative");
  auto* walker = who.object->getComponent<Character_Controller>();
  if (!walker) ft::script::fail(who.object->path() + " has no Character_Controller");
  ft::installInput(s.world);
  ft::ControlsSystem& controls = *s.world.system<ft::ControlsSystem>();
  ft::Transform& me = who.object->transform();
  ft::Transform& aim = goal.object->transform();
  const int frames = int(std::lround(sec * ft::ScriptRunner::kFramesPerSecond));
  int stuck = 0, aside = 0;
  float asideTurn = 90.0f;
  glm::vec3 last = me.position();
  for (int i = 0; i < frames && goal.object->activeInHierarchy(); ++i) {
    glm::vec3 to = aim.position() - me.position();
    to.y = 0;
    if (glm::length(to) < kNear) break;
    glm::vec3 step = me.position() - last;
    step.y = 0;
    last = me.position();
    stuck = glm::length(step) < kStuckStep ? stuck + 1 : 0;
    if (stuck > kStuckFrames && aside == 0) {  // against a car or a wall: step round it
      stuck = 0;
      aside = kAsideFrames;
      asideTurn = -asideTurn;
    }
    float want = glm::degrees(std::atan2(to.x, to.z));
    if (aside > 0) {
      --aside;
      want += asideTurn;
    }
    const float cam = walker->mainCamChar ? walker->mainCamChar->transform().localEulerAngles().y : 0.0f;
    const glm::vec2 stick = stickFor(wrapDegrees(want - cam));
    controls.setAxis("Horizontal", stick.x);
    controls.setAxis("Vertical", stick.y);
    s.step(1);
  }
  controls.setAxis("Horizontal", 0);
  controls.setAxis("Vertical", 0);
}

FT_SCRIPT_COMMAND("walk", walk);

}  // namespace
}  // namespace game
