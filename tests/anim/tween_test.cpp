// Tweens: exact landing at the end time, delays, loop kinds, pause/resume/cancel, on-complete
// callbacks and messages, channels, and the scene's Tweener.
#include <gtest/gtest.h>

#include <functional>

#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"

using namespace ft;

namespace {

// Drives tweens through a real World one frame of 1/60 s at a time, so a time in a test turns into
// a frame count: 0.5 s is 30 frames. A Rig holds the world and one object; the tests start tweens
// with the static Tween calls, chain settings onto the returned handle, step frames and then
// compare the transform. Landings are compared exactly, values sampled midway with a tolerance.
// Patient receives the end messages, both from handles and from a Tweener read out of scene text.
constexpr double kFrame = 1.0 / 60.0;

struct Rig {
  World w;
  GameObject& o = w.createObject("Wing");
  Rig() {
    // Empties the log capture, so a message looked for later cannot come from an earlier test.
    log::clearCapture();
    w.frame(kFrame);  // systems made on first use join outside a frame
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  glm::vec3 local() const { return o.transform().localPosition(); }
};

TEST(Tween, LandsExactlyOnItsTargetAtItsEndTime) {
  struct Case {
    const char* name;
    std::function<TweenHandle(GameObject&)> start;
    std::function<bool(const Transform&)> atTarget;
  };
  // These values are exact as floats and differ from the 0.5 start, so plain equality can be used
  // for the landing.
  const glm::vec3 to{1.25f, -3.5f, 7.0f};
  const Case cases[] = {
      {"moveLocal", [&](GameObject& o) { return Tween::moveLocal(o, to, 0.5f); },
       [&](const Transform& t) { return t.localPosition() == to; }},
      {"move", [&](GameObject& o) { return Tween::move(o, to, 0.5f); },
       [&](const Transform& t) { return t.position() == to; }},
      {"scale", [&](GameObject& o) { return Tween::scale(o, to, 0.5f); },
       [&](const Transform& t) { return t.localScale() == to; }},
      {"moveLocalX", [&](GameObject& o) { return Tween::moveLocalX(o, 4.0f, 0.5f); },
       [&](const Transform& t) { return t.localPosition() == glm::vec3(4.0f, 0.5f, 0.5f); }},
      {"rotateLocal",
       [&](GameObject& o) {
         return Tween::rotateLocal(o, {0, 90, 0}, 0.5f);
       },
       [&](const Transform& t) {
         // A quaternion and its negative are the same rotation, so the absolute dot product is
         // compared with 1, less a small margin for float rounding.
         return std::abs(glm::dot(t.localRotation(), quatFromEuler({0, 90, 0}))) > 1 - 1e-6f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // The non-zero start lets the moveLocalX case show that y and z keep their 0.5 while x goes to
    // 4.
    r.o.transform().setLocalPosition({0.5f, 0.5f, 0.5f});
    bool done = false;
    c.start(r.o).setEase(Ease::EaseInOutQuad).onComplete([&] { done = true; });
    // 29 of 30 frames: with the usual quadratic ease the progress is 1 - 2 * (1/30)^2, about
    // 0.998, so the tween is very near its target but must not count as there.
    r.frames(29);
    EXPECT_FALSE(c.atTarget(r.o.transform()));
    EXPECT_FALSE(done);
    r.frames(1);  // 0.5 s
    EXPECT_TRUE(c.atTarget(r.o.transform()));
    EXPECT_TRUE(done);
    r.frames(10);
    EXPECT_TRUE(c.atTarget(r.o.transform())) << "nothing moves it afterwards";
  }
}

TEST(Tween, HonoursItsDelayAndStartsFromWhereTheObjectIsThen) {
  Rig r;
  bool done = false;
  Tween::moveLocal(r.o, {0, 4, 0}, 1.0f).setDelay(0.5f).onComplete([&] { done = true; });
  // 20 frames are 0.333 s, still inside the 0.5 s delay, so nothing may have moved.
  r.frames(20);
  EXPECT_EQ(r.local(), glm::vec3(0));
  r.o.transform().setLocalPosition({0, 2, 0});  // moved by someone else during the delay
  r.frames(10 + 30);                            // the delay, then half the time
  // Halfway from the y of 2 found when the delay ended to the target 4 is 3. A start taken at the
  // call would be 0 and give 2.
  EXPECT_NEAR(r.local().y, 3.0f, 1e-4f);
  // This makes 89 frames in all; the end is at frame 90, which is 0.5 s of delay plus 1 s of
  // movement.
  r.frames(29);
  EXPECT_FALSE(done);
  r.frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(r.local(), glm::vec3(0, 4, 0));
}

TEST(Tween, LoopKinds) {
  struct Sample {
    int frame;
    float y;
  };
  struct Case {
    const char* name;
    LoopKind loop;
    // Number of passes, 0 for no end. One ping-pong pass is the way out and back, so it takes
    // twice the tween's time.
    int count;
    // Kept in rising frame order, because the test only steps forward from one sample to the next.
    std::vector<Sample> samples;
    int completesAt;  // frame, -1: never
  };
  // One way takes 60 frames. Loop starts over there, so frame 60 reads 0; ping-pong turns round,
  // so it reads 2 at frame 60 and 0 at frame 120.
  const Case cases[] = {
      {"loop twice", LoopKind::Loop, 2, {{30, 1}, {60, 0}, {90, 1}}, 120},
      {"ping-pong endless",
       LoopKind::PingPong,
       0,
       {{30, 1}, {60, 2}, {90, 1}, {120, 0}, {150, 1}, {600, 0}},
       -1},
      {"ping-pong once", LoopKind::PingPong, 1, {{60, 2}, {90, 1}}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // The counter is raised before each step, so the callback stores the number of the frame it
    // runs in.
    int completed = -1, frame = 0;
    Tween::moveLocalY(r.o, 2.0f, 1.0f).setLoop(c.loop, c.count).onComplete([&] { completed = frame; });
    for (const Sample& s : c.samples) {
      while (frame < s.frame) {
        ++frame;
        r.frames(1);
      }
      EXPECT_NEAR(r.local().y, s.y, 1e-4f) << "at frame " << s.frame;
    }
    // Runs well past the expected end: a second completion would overwrite the stored frame and
    // fail the check, and the endless case must still hold -1.
    while (frame < 700) {
      ++frame;
      r.frames(1);
    }
    EXPECT_EQ(completed, c.completesAt);
    if (c.completesAt > 0) {
      EXPECT_EQ(r.local().y, c.loop == LoopKind::PingPong ? 0.0f : 2.0f) << "exact end value";
    }
  }
}

TEST(Tween, PauseResumeCancelAndTimeScale) {
  Rig r;
  int completions = 0;
  TweenHandle h = Tween::moveLocalX(r.o, 1.0f, 1.0f).onComplete([&] { ++completions; });
  r.frames(30);
  h.pause();
  EXPECT_TRUE(h.isPaused());
  // These 60 frames would be more than enough to finish the tween if the pause did not hold it at
  // the half.
  r.frames(60);
  EXPECT_NEAR(r.local().x, 0.5f, 1e-4f);
  h.resume();
  r.w.time().timeScale = 0;
  r.frames(60);
  EXPECT_NEAR(r.local().x, 0.5f, 1e-4f) << "game time stops at time scale 0";
  r.w.time().timeScale = 1;
  // The second half of the tween: neither the pause nor the stopped game time has used any of it
  // up.
  r.frames(30);
  EXPECT_EQ(r.local().x, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.isRunning());

  // Cancelled: stays where it is, no on-complete; the stale handle is harmless.
  TweenHandle c = Tween::moveLocalX(r.o, 3.0f, 1.0f).onComplete([&] { ++completions; });
  r.frames(30);
  c.cancel();
  r.frames(60);
  // Halfway from 1, where the first tween ended, to 3.
  EXPECT_NEAR(r.local().x, 2.0f, 1e-4f);
  EXPECT_EQ(completions, 1);
  c.pause();
  c.cancel();
  EXPECT_FALSE(c.isRunning());

  // Real time goes on while the game is stopped.
  r.w.time().timeScale = 0;
  Tween::moveLocalX(r.o, 0.0f, 0.5f).setIgnoreTimeScale(true).onComplete([&] { ++completions; });
  // 30 frames of real time cover the 0.5 s, though game time stands still.
  r.frames(30);
  EXPECT_EQ(r.local().x, 0.0f);
  EXPECT_EQ(completions, 2);

  // A handle kept past its world (in a static, say) is harmless too.
  TweenHandle kept;
  {
    World other;
    kept = Tween::moveLocal(other.createObject("Temp"), {1, 1, 1}, 5.0f);
    // The tween has most of its 5 s left when the closing brace destroys its world, so it is the
    // world's end that stops it.
    EXPECT_TRUE(kept.isRunning());
  }
  EXPECT_FALSE(kept.isRunning());
  kept.pause();
  kept.cancel();
}

// Receives tween end messages by name, as scene wiring does.
class Patient : public Component {
 public:
  int closes = 0;
  int lastArg = 0;
  void close() { ++closes; }
  void closeWith(int i) { lastArg = i; }
};
FT_COMPONENT(Patient) {
  // Messages find the method by this registered string, which need not match the C++ name: here it
  // calls close().
  t.method("tryToCloseCutscenes", &Patient::close);
  t.method("closeWith", &Patient::closeWith);
}

TEST(Tween, OnCompleteSendsItsMessageAfterTheCallback) {
  Rig r;
  auto& p = r.w.createObject("Patient").addComponent<Patient>();
  std::vector<std::string> order;
  Tween::scale(r.o, {2, 2, 2}, 0.25f)
      .onComplete([&] { order.push_back("callback " + std::to_string(p.closes)); })
      .onCompleteMessage(p.gameObject(), "tryToCloseCutscenes");
  Tween::scale(p.gameObject(), {2, 2, 2}, 0.25f).onCompleteMessage(p.gameObject(), "closeWith", 7);
  // 15 frames are exactly the 0.25 s of both tweens.
  r.frames(15);
  EXPECT_EQ(p.closes, 1);
  EXPECT_EQ(p.lastArg, 7);
  // The callback noted closes while it was still 0, which proves that it ran before the message
  // raised it to 1.
  EXPECT_EQ(order, std::vector<std::string>{"callback 0"});

  // A method nobody has is named when the tween is set up.
  Tween::scale(r.o, {1, 1, 1}, 0.25f).onCompleteMessage(p.gameObject(), "tryToClose");
  EXPECT_TRUE(log::capturedContains("no component of '/Patient' has a method 'tryToClose'"));
}

TEST(Tween, ANewTweenOnAChannelReplacesTheOldOne) {
  Rig r;
  int oldDone = 0, newDone = 0;
  // A slow fold-out, then a quick fold-in: the fold-out must not win once the fold-in is over.
  Tween::moveLocal(r.o, {0, 2, 0}, 2.0f).onComplete([&] { ++oldDone; });
  Tween::scale(r.o, {3, 3, 3}, 2.0f);  // another channel: left alone
  r.frames(30);
  Tween::moveLocal(r.o, {0, 0, 0}, 0.25f).onComplete([&] { ++newDone; });
  // With the first 30 this makes 180 frames, or 3 s, past the 2 s at which the replaced tween
  // would have ended and pulled the object back to y 2.
  r.frames(150);
  EXPECT_EQ(r.local(), glm::vec3(0));
  EXPECT_EQ(oldDone, 0);
  EXPECT_EQ(newDone, 1);
  EXPECT_EQ(r.o.transform().localScale(), glm::vec3(3));

  // A tween whose object is destroyed ends quietly.
  GameObject& gone = r.w.createObject("Gone");
  TweenHandle h = Tween::moveLocal(gone, {1, 1, 1}, 1.0f);
  r.w.destroy(gone);
  r.frames(2);
  EXPECT_FALSE(h.isRunning());
  // Counts what is left in the whole world: finished, replaced and orphaned tweens must all be
  // gone from the system.
  EXPECT_EQ(TweenSystem::of(r.w).runningCount(), 0u);
}

TEST(Tween, SceneTweenerRunsItsEventListAtTheEnd) {
  World w;
  log::clearCapture();
  w.loadSceneFromText(R"({"objects": [
    {"name": "Patient", "components": [{"type": "Patient"}]},
    {"name": "Marker", "components": [{"type": "Tweener", "kind": "MoveLocalY", "to": [3, 0, 0], "time": 0.5,
      "delay": 0.25, "ease": "EaseOutBack",
      "onComplete": [{"target": "/Patient", "method": "tryToCloseCutscenes"}]}]}]})");
  auto* p = w.findByPath("/Patient")->getComponent<Patient>();
  // Delay 0.25 s plus time 0.5 s is 45 frames, so after 44 the event list must not have run.
  for (int i = 0; i < 44; ++i) w.frame(kFrame);
  EXPECT_EQ(p->closes, 0);
  w.frame(kFrame);
  EXPECT_EQ(p->closes, 1);
  // A single-axis kind takes its target from the first number of "to", so the 3 lands in y.
  // EaseOutBack overshoots on its way, yet the end value is exact.
  EXPECT_EQ(w.findByPath("/Marker")->transform().localPosition().y, 3.0f);
}

}  // namespace
