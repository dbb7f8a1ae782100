// Animators: state time against game time, transitions by parameters, refused controllers, the
// graybox motion of named children and the limb-target pass.
#include <gtest/gtest.h>

#include <string>

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/world.h"

using namespace ft;

namespace {

// Loads small scenes from JSON text, steps them a sixtieth of a second at a time, and reads back
// state names, state times, the transforms of named children and the captured log. Frame counts
// therefore stand for game time: 30 frames are half a second at time scale 1. Tests of the walker
// share the Rig; the others load a scene of their own into a fresh World. The log capture outlives
// a world, so tests that search or count its lines have it cleared before loading.
constexpr double kFrame = 1.0 / 60.0;

// A walker: a base layer with idle, run, jump, hit and dead, and an upper layer for blows.
constexpr const char* kWalker = R"({"objects": [{"name": "Walker", "components": [{"type": "Animator",
  "controller": {
    "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Grounded", "type": "Bool", "value": 1},
                   {"name": "Jump", "type": "Trigger"}, {"name": "mAnim", "type": "Int"}],
    "layers": [
      {"name": "Base", "defaultState": "idle",
       "states": [{"name": "idle"}, {"name": "run", "speedParameter": "Speed"},
                  {"name": "jump", "length": 0.5, "loop": false}, {"name": "hit", "loop": false},
                  {"name": "dead", "loop": false}],
       "transitions": [
         {"from": "idle", "to": "run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
         {"from": "run", "to": "idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]},
         {"from": "*", "to": "jump", "conditions": [{"parameter": "Jump", "mode": "If"},
                                                    {"parameter": "Grounded", "mode": "If"}]},
         {"from": "jump", "to": "idle", "exitTime": 1}]},
      {"name": "Upper", "defaultState": "none",
       "states": [{"name": "none"}, {"name": "attack", "length": 0.6, "loop": false}],
       "transitions": [
         {"from": "none", "to": "attack", "conditions": [{"parameter": "mAnim", "mode": "Equals", "threshold": 2}]},
         {"from": "attack", "to": "none", "exitTime": 1, "duration": 0}]}]}}],
  "children": [{"name": "Body", "position": [0, 1, 0], "children": [
    {"name": "Head", "position": [0, 0.6, 0]},
    {"name": "RightArm", "position": [0.4, 0.4, 0], "children": [{"name": "RightHand", "position": [0, -0.6, 0]}]},
    {"name": "LeftLeg", "position": [-0.2, -0.5, 0]}, {"name": "RightLeg", "position": [0.2, -0.5, 0]}]}]}]})";

// Owns the world that `anim` points into, so the pointer is good for as long as the Rig lives. The
// log is cleared before the load, so messages from the load itself can still be searched.
struct Rig {
  World w;
  Animator* anim = nullptr;
  Rig() {
    log::clearCapture();
    w.loadSceneFromText(kWalker);
    anim = w.findByPath("/Walker")->getComponent<Animator>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  Transform& bone(const char* path) { return w.findByPath(path)->transform(); }
};

TEST(Animator, StateTimeFollowsGameTimeAndStopsAtTimeScaleZero) {
  Rig r;
  ASSERT_NE(r.anim, nullptr);
  EXPECT_EQ(r.anim->currentStateName(0), "idle");
  EXPECT_EQ(r.anim->currentStateName(1), "none");
  r.frames(30);
  // Idle gives no length and gets through half a pass in 30 frames, so a state lasts one second
  // unless the controller says otherwise.
  EXPECT_NEAR(r.anim->normalizedTime(0), 0.5, 1e-4);
  r.frames(60);
  EXPECT_NEAR(r.anim->normalizedTime(0), 1.5, 1e-4) << "whole passes count on";

  r.w.time().timeScale = 0;
  r.frames(120);
  EXPECT_NEAR(r.anim->normalizedTime(0), 1.5, 1e-4);
  r.w.time().timeScale = 2;
  // 15 frames are 0.25 s, doubled by the time scale to 0.5, which takes 1.5 to 2.0.
  r.frames(15);
  EXPECT_NEAR(r.anim->normalizedTime(0), 2.0, 1e-4);

  // The animator's speed, a state's speed parameter and the enabled flag.
  r.w.time().timeScale = 1;
  r.anim->speed = 0.5f;
  // Playing the state it is already in starts it again from 0, so 60 frames at half speed end at
  // 0.5.
  r.anim->play("idle");
  r.frames(60);
  EXPECT_NEAR(r.anim->normalizedTime(0), 0.5, 1e-4);
  r.anim->setEnabled(false);
  r.frames(60);
  EXPECT_NEAR(r.anim->normalizedTime(0), 0.5, 1e-4) << "a disabled animator holds";
  r.anim->setEnabled(true);
  r.anim->speed = 1;
  r.anim->setFloat("Speed", 2);
  // One frame goes on the change to run, which starts at 0; then 15 frames, 0.25 s at the state's
  // speed of 2, make half a pass.
  r.frames(1);
  ASSERT_EQ(r.anim->currentStateName(0), "run");
  r.frames(15);
  EXPECT_NEAR(r.anim->normalizedTime(0), 0.5, 1e-3) << "run at twice its speed";
}

TEST(Animator, ParametersAndTriggersDriveTransitions) {
  Rig r;
  Animator& a = *r.anim;
  a.setFloat("Speed", 0.05f);
  r.frames(2);
  EXPECT_EQ(a.currentStateName(0), "idle") << "below the threshold";
  a.setFloat("Speed", 1);
  r.frames(1);
  EXPECT_EQ(a.currentStateName(0), "run");
  EXPECT_NEAR(a.normalizedTime(0), 0, 1e-6) << "a new state starts from 0";

  // A trigger needs every condition of its transition, is used up when it fires, and stays set
  // while it cannot fire.
  a.setBool("Grounded", false);
  a.setTrigger("Jump");
  r.frames(3);
  EXPECT_EQ(a.currentStateName(0), "run");
  EXPECT_TRUE(a.getBool("Jump"));
  a.setBool("Grounded", true);
  r.frames(1);
  EXPECT_EQ(a.currentStateName(0), "jump");
  EXPECT_FALSE(a.getBool("Jump")) << "used up";
  r.frames(5);
  EXPECT_EQ(a.currentStateName(0), "jump") << "an any-state transition does not restart its own target";

  // The exit time takes it back once the half-second jump is over, and not before.
  a.setFloat("Speed", 0);
  // The jump has had 5 frames; 24 more make 29, or 0.483 of its 0.5 s. The 30th completes the
  // pass, and the exit time of 1 is met on that frame.
  r.frames(24);
  EXPECT_EQ(a.currentStateName(0), "jump");
  r.frames(1);
  EXPECT_EQ(a.currentStateName(0), "idle");

  // An Int condition on the upper layer, which returns by exit time; the base layer is unaffected.
  a.setInteger("mAnim", 1);
  r.frames(1);
  EXPECT_TRUE(a.isInState(1, "none"));
  a.setInteger("mAnim", 2);
  r.frames(1);
  EXPECT_TRUE(a.isInState(1, "attack"));
  // Cleared while the blow is still playing: left at 2, the condition would start another attack
  // once the layer was back in "none". The 36 frames are 0.6 s, the blow's whole length.
  a.setInteger("mAnim", 0);
  r.frames(36);
  EXPECT_TRUE(a.isInState(1, "none"));
  EXPECT_EQ(a.currentStateName(0), "idle");
}

TEST(Animator, PlayStartsAStateByNameOnItsLayer) {
  Rig r;
  Animator& a = *r.anim;
  r.frames(20);
  // Without a layer the name is looked up across the layers, and the change shows at once, before
  // a frame has run.
  a.play("attack");  // found on layer 1
  EXPECT_TRUE(a.isInState(1, "attack"));
  EXPECT_EQ(a.currentStateName(0), "idle");
  a.play("dead", 0, 0.5f);
  EXPECT_EQ(a.currentStateName(0), "dead");
  EXPECT_NEAR(a.normalizedTime(0), 0.5, 1e-6);

  a.play("flying");
  EXPECT_EQ(a.currentStateName(0), "dead");
  EXPECT_TRUE(log::capturedContains("no state 'flying'"));

  // By name, as scene event lists and messages call it.
  r.w.findByPath("/Walker")->sendMessage("play", std::string("hit"));
  EXPECT_EQ(a.currentStateName(0), "hit");
}

TEST(Animator, CopiesCarryTheControllerAndStartFresh) {
  Rig r;
  r.anim->setFloat("Speed", 1);
  r.frames(1);
  ASSERT_EQ(r.anim->currentStateName(0), "run");
  // Copied while the original is in run with Speed at 1, so a state or value carried over would
  // show in the copy.
  GameObject& copy = r.w.instantiate(*r.w.findByPath("/Walker"));
  auto* a = copy.getComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->layerCount(), 2);
  EXPECT_EQ(a->currentStateName(0), "idle");
  EXPECT_FLOAT_EQ(a->getFloat("Speed"), 0);
  EXPECT_TRUE(a->getBool("Grounded")) << "defaults from the controller";
  // The copy's own Speed stays 0, so it must not follow the original into run; the two do not
  // share parameters.
  r.frames(10);
  EXPECT_EQ(a->currentStateName(0), "idle");
  EXPECT_EQ(r.anim->currentStateName(0), "run");
}

TEST(Animator, WrongParameterUseIsReportedOnceAndIgnored) {
  Rig r;
  Animator& a = *r.anim;
  for (int i = 0; i < 3; ++i) a.setFloat("Sped", 1);
  a.setBool("Speed", true);
  a.setTrigger("Grounded");
  std::size_t lines = 0;
  for (auto& l : log::captured()) lines += l.level == LogLevel::Error;
  // Five wrong calls give three lines: the three to 'Sped' count as one, and the two wrong-typed
  // sets add one each.
  EXPECT_EQ(lines, 3u);
  EXPECT_TRUE(log::capturedContains("setFloat: no parameter 'Sped'"));
  EXPECT_TRUE(log::capturedContains("parameter 'Speed' is a Float"));
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0);
  EXPECT_TRUE(a.getBool("Grounded")) << "untouched by a wrong-typed set";
}

TEST(Animator, BadControllersAreRefusedWhenTheSceneLoads) {
  struct Case {
    const char* controller;
    const char* says;
  };
  // Each entry pairs a controller that has one fault with a part of the message it must be refused
  // with.
  const Case cases[] = {
      {R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exitTime": 1}]}]})",
       "layers[0].transitions[0]: unknown state 'b' in 'to'"},
      {R"({"layers": [{"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b",
          "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})",
       "unknown parameter 'Go'"},
      {R"({"parameters": [{"name": "Go", "type": "Float"}], "layers": [{"states": [{"name": "a"}, {"name": "b"}],
          "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})",
       "does not apply to the Float parameter 'Go'"},
      {R"({"layers": [{"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]}]})",
       "a transition without conditions needs an exit time"},
      {R"({"layers": [{"states": [{"name": "a"}, {"name": "a"}]}]})", "state 'a' is listed twice"},
      {R"({"layers": [{"defaultState": "z", "states": [{"name": "a"}]}]})", "unknown state 'z'"},
      {R"({"layers": [{"states": [{"name": "a", "length": 0}]}]})", "length must be above 0"},
      {R"({"layers": []})", "at least one layer"},
      {R"({"layers": [{"states": [{"name": "a", "pose": [{"position": [0, 1, 0]}]}]}]})",
       "layers[0].states[0].pose[0]: a pose needs a target"},
      {R"({"layers": [{"states": [{"name": "a", "pose": [{"target": "Arm"}, {"target": "Arm"}]}]}]})",
       "state 'a' poses 'Arm' twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    World w;
    std::string text =
        std::string(R"({"objects": [{"name": "Dog", "components": [{"type": "Animator", "controller": )") +
        c.controller + "}]}]}";
    try {
      w.loadSceneFromText(text, "scenes/dog.json");
      // Reached when the load did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "was accepted";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.objectPath(), "/Dog@Animator");
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(Animator, StatesMoveTheNamedChildrenOfGrayboxModels) {
  Rig r;
  // Taken before a frame has run, so these are the poses the scene gives and not ones the animator
  // has moved.
  const glm::quat rest = r.bone("/Walker/Body/RightLeg").localRotation();
  const glm::vec3 bodyRest = r.bone("/Walker/Body").localPosition();
  r.anim->setFloat("Speed", 1);
  r.frames(1);
  ASSERT_EQ(r.anim->currentStateName(0), "run");
  r.frames(15);  // a quarter pass: the legs are at full swing, one forward and one back
  glm::vec3 right = r.bone("/Walker/Body/RightLeg").localEulerAngles();
  glm::vec3 left = r.bone("/Walker/Body/LeftLeg").localEulerAngles();
  // Turns an angle such as 340 into -20, so that swings to either side can be compared by size and
  // by sign.
  auto signedX = [](float deg) { return deg > 180 ? deg - 360 : deg; };
  EXPECT_GT(std::abs(signedX(right.x)), 20);
  EXPECT_LT(signedX(right.x) * signedX(left.x), 0) << "the legs swing opposite ways";

  // Dead lies the body down and keeps it there; back to idle stands it up again.
  r.anim->play("dead");
  // 90 frames are 1.5 s, longer than the one-second state. It does not loop, so the body must hold
  // its end pose rather than rise again.
  r.frames(90);
  EXPECT_GT(std::abs(signedX(r.bone("/Walker/Body").localEulerAngles().x)), 80);
  EXPECT_LT(r.bone("/Walker/Body").localPosition().y, bodyRest.y - 0.3f);
  r.anim->play("idle", 0, 0);
  r.frames(1);
  // A quaternion and its negative are the same rotation, so the size of the dot product is
  // compared: 1 means no difference.
  EXPECT_NEAR(std::abs(glm::dot(r.bone("/Walker/Body/RightLeg").localRotation(), rest)), 1.0f, 1e-4f);
  EXPECT_NEAR(r.bone("/Walker/Body").localPosition().y, bodyRest.y, 0.03f);

  // The upper layer's blow moves the arm over the base pose.
  const glm::quat armBefore = r.bone("/Walker/Body/RightArm").localRotation();
  r.anim->play("attack");
  // This is 0.2 s into the 0.6 s blow. A dot product below 0.95 means the arm has turned by more
  // than about 36 degrees.
  r.frames(12);
  EXPECT_LT(std::abs(glm::dot(r.bone("/Walker/Body/RightArm").localRotation(), armBefore)), 0.95f);
}

// Hands a limb target to its animator in the limb pass, as a rider or a walker would.
class HandTarget : public Component, public AnimatorIKHandler {
 public:
  glm::vec3 target{2, 1, 0};
  float weight = 1;
  glm::vec3 look{0, 0, 0};
  int passes = 0;
  // The walker has two layers, but the pass is expected for layer 0 alone, once a frame. The
  // targets are handed over again in each pass.
  void onAnimatorIK(Animator& a, int layer) override {
    ++passes;
    EXPECT_EQ(layer, 0);
    a.setIKPosition(AvatarIKGoal::RightHand, target);
    a.setIKPositionWeight(AvatarIKGoal::RightHand, weight);
    a.setLookAtPosition(look);
    a.setLookAtWeight(weight);
  }
};
FT_COMPONENT(HandTarget) {}

TEST(Animator, LimbTargetsAreDeliveredInThePassAndApplied) {
  Rig r;
  auto& h = r.w.findByPath("/Walker")->addComponent<HandTarget>();
  h.look = r.bone("/Walker/Body/Head").position() + glm::vec3(5, 0, 0);
  r.frames(3);
  EXPECT_EQ(h.passes, 3);
  glm::vec3 hand = r.bone("/Walker/Body/RightArm/RightHand").position();
  // The target is about 1.65 m from the shoulder at (0.4, 1.4, 0), while the hand hangs 0.6 below
  // it: the hand is put on the target itself, not stopped at arm's length.
  EXPECT_NEAR(glm::distance(hand, h.target), 0, 1e-4f);
  EXPECT_NEAR(r.bone("/Walker/Body/Head").forward().x, 1, 1e-3f) << "the head turns to the look-at point";

  // Half weight: half way between the posed hand and the target, the same each frame.
  h.weight = 0.5f;
  r.frames(1);
  glm::vec3 first = r.bone("/Walker/Body/RightArm/RightHand").position();
  r.frames(1);
  // If a frame started from the last result instead of the posed hand, the remaining gap of about
  // 0.8 m would halve again and fail this check.
  EXPECT_NEAR(glm::distance(first, r.bone("/Walker/Body/RightArm/RightHand").position()), 0, 5e-3f)
      << "targets do not pile up frame on frame";
  EXPECT_GT(glm::distance(first, h.target), 0.3f);

  r.anim->ikPass = false;
  r.frames(2);
  // Three passes at full weight and two at half weight make five; the two frames after ikPass went
  // off add none.
  EXPECT_EQ(h.passes, 5);
}

}  // namespace

namespace {

// A tool on its mount: "down" lowers the frame and tips the tines; the change takes the transition's
// half second each way.
constexpr const char* kTool = R"({"objects": [{"name": "Mount", "components": [{"type": "Animator",
  "controller": {
    "parameters": [{"name": "down", "type": "Bool"}],
    "layers": [{"name": "Base", "defaultState": "up",
      "states": [{"name": "up"},
                 {"name": "lowered", "pose": [{"target": "Frame", "position": [0, -0.4, 0]},
                                              {"target": "Frame/Tines", "rotation": [30, 0, 0]}]}],
      "transitions": [
        {"from": "up", "to": "lowered", "duration": 0.5, "conditions": [{"parameter": "down", "mode": "If"}]},
        {"from": "lowered", "to": "up", "duration": 0.5, "conditions": [{"parameter": "down", "mode": "IfNot"}]}]}]}}],
  "children": [{"name": "Frame", "position": [0, 0.6, -2], "children": [{"name": "Tines", "position": [0, -0.2, 0]}]},
               {"name": "Hitch", "position": [0, 0.6, 1]}]}]})";

TEST(Animator, StatePosesMoveNamedPartsAndBlendOverTheTransition) {
  World w;
  w.loadSceneFromText(kTool);
  Animator& a = *w.findByPath("/Mount")->getComponent<Animator>();
  Transform& frame = w.findByPath("/Mount/Frame")->transform();
  Transform& tines = w.findByPath("/Mount/Frame/Tines")->transform();
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  };
  step(2);
  EXPECT_NEAR(frame.localPosition().y, 0.6f, 1e-5f);
  a.setBool("down", true);
  step(16);  // about half way through the blend
  // Midway through the blend the name is already that of the state being entered.
  EXPECT_EQ(a.currentStateName(0), "lowered");
  // The full travel is from 0.6 to 0.2, so half way is about 0.4; the bounds leave out both ends.
  EXPECT_GT(frame.localPosition().y, 0.25f);
  EXPECT_LT(frame.localPosition().y, 0.55f);
  step(30);
  // 46 frames have run since the change, about 0.77 s, so the half-second blend is over. The
  // offset is added to the rest position: 0.6 - 0.4 = 0.2.
  EXPECT_NEAR(frame.localPosition().y, 0.2f, 1e-4f);
  EXPECT_NEAR(frame.localPosition().z, -2.0f, 1e-5f) << "only the listed offset applies";
  EXPECT_NEAR(tines.localEulerAngles().x, 30.0f, 0.1f);
  EXPECT_NEAR(w.findByPath("/Mount/Hitch")->transform().localPosition().y, 0.6f, 1e-6f)
      << "unlisted parts stay";
  // Raised again: back to the rest pose, not past it.
  a.setBool("down", false);
  step(45);
  EXPECT_NEAR(frame.localPosition().y, 0.6f, 1e-4f);
  // glm::quat takes w first, so this is the identity, the tines' rest rotation.
  EXPECT_NEAR(std::abs(glm::dot(tines.localRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST(Animator, AMissingPoseTargetIsReportedOnce) {
  World w;
  log::clearCapture();
  w.loadSceneFromText(R"({"objects": [{"name": "Mount", "components": [{"type": "Animator", "controller":
    {"layers": [{"states": [{"name": "a", "pose": [{"target": "Nothing", "position": [0, 1, 0]}]}]}]}}]}]})");
  // The state is posed over five frames, so a report on each of them would give five lines.
  for (int i = 0; i < 5; ++i) w.frame(kFrame);
  int lines = 0;
  for (auto& l : log::captured())
    if (l.text.find("no part 'Nothing'") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST(Animator, WalkIsACalmerStrideThanRun) {
  // The same walker, walking and then running at the same point of the cycle.
  auto swingAt = [](const char* state) {
    // Each state gets its own world, so the run starts from the rest pose and not from the walk.
    World w;
    w.loadSceneFromText(R"({"objects": [{"name": "W", "components": [{"type": "Animator", "controller":
      {"layers": [{"states": [{"name": "walk"}, {"name": "run"}]}]}}],
      "children": [{"name": "LeftLeg"}, {"name": "Body"}]}]})");
    Animator& a = *w.findByPath("/W")->getComponent<Animator>();
    a.play(state);
    for (int i = 0; i < 15; ++i) w.frame(kFrame);  // a quarter pass: full swing
    glm::vec3 e = w.findByPath("/W/LeftLeg")->transform().localEulerAngles();
    // The lean is the whole angle of the rotation, about whatever axis: 2 * acos(|w|), so w =
    // 0.999 gives about 5 degrees. The min keeps rounding from pushing the value over 1, where
    // acos has no result.
    float body = glm::degrees(
        2 * std::acos(std::min(1.0f, std::abs(w.findByPath("/W/Body")->transform().localRotation().w))));
    return std::pair{e.x > 180 ? e.x - 360 : e.x, body};
  };
  auto [walk, walkLean] = swingAt("walk");
  auto [run, runLean] = swingAt("run");
  EXPECT_GT(std::abs(walk), 15.0f);
  // Compared by size, since the sign tells which way the leg is swinging and not how far.
  EXPECT_GT(std::abs(run), std::abs(walk) + 10.0f);
  EXPECT_LT(walkLean, 1.0f) << "walking upright";
  EXPECT_GT(runLean, 5.0f) << "running leans forward";
}

}  // namespace
