// The animation, tween, particle and minimap components as a test script drives and reads them.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/harness/ScriptRunner.h"
#include "platform/world.h"

using namespace ft;

namespace {

// Drives one shared world through a single script, so the sections run in order and every `frames`
// also advances the objects of the others. Calls such as `play "idle"` or the particle `play` are
// checked with no frame between, so they must take effect at once.
TEST(AnimScript, ScriptsCallAndReadTheComponentsByName) {
  World w;
  // Door and Fx stay still until the script calls them, and a rate of 0 leaves the burst as the
  // only source, so the count is exactly 8. Bomb lies about 7.1 from Player, inside the radius of
  // 20.
  w.loadSceneFromText(R"({"objects": [
    {"name": "Dog", "components": [{"type": "Animator", "controller": {
      "parameters": [{"name": "Go", "type": "Trigger"}],
      "layers": [{"states": [{"name": "idle"}, {"name": "run", "length": 2}],
                  "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]}}]},
    {"name": "Door", "components": [{"type": "Tweener", "kind": "MoveLocalX", "to": [2, 0, 0], "time": 1,
                                     "playOnEnable": false}]},
    {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false,
                                   "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 8}]}}]},
    {"name": "Player"},
    {"name": "Radar", "components": [{"type": "MinimapRadar", "player": "/Player", "radius": 20}]},
    {"name": "Bomb", "position": [5, 0, 5], "components": [{"type": "MinimapMarker"}]}]})");
  std::ostringstream out;
  ScriptRunner runner(w, &out);
  // One of the 61 frames goes to taking the transition; the other 60 make 1 s of the 2 s state,
  // hence 0.5. The tween covers 1 of its 2 units in 30 frames, and the paused frames must not
  // count.
  bool ok = runner.runText(R"(
    expect field /Dog@Animator state "idle"
    call /Dog@Animator setTrigger "Go"
    frames 61
    expect field /Dog@Animator state "run"
    expect field /Dog@Animator normalizedTime 0.5
    call /Dog@Animator play "idle"
    expect field /Dog@Animator state "idle"

    call /Door@Tweener play
    frames 30
    expect field /Door position.x 1
    call /Door@Tweener pause
    frames 30
    expect field /Door position.x 1
    call /Door@Tweener resume
    frames 30
    expect field /Door position.x 2

    call /Fx@ParticleSystem play
    expect field /Fx@ParticleSystem particleCount 8
    call /Fx@ParticleSystem stopAndClear
    expect field /Fx@ParticleSystem particleCount 0

    frames 1
    expect field /Radar@MinimapRadar visibleCount 1
    call /Bomb@MinimapMarker hide
    frames 1
    expect field /Radar@MinimapRadar visibleCount 0
  )",
                           "anim.ft");
  EXPECT_TRUE(ok) << runner.error();
}

}  // namespace
