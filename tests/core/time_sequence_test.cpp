// Time scales against game-time and real-time waits and the fixed step; sequences and delayed calls.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/world.h"
#include "test_components.h"

using namespace ft;

namespace {

// Frame length passed by Rig::run; one second of unscaled time is 60 such frames, which the frame
// counts below rest on.
constexpr double kFrame = 1.0 / 60.0;

// Counts fixed steps and hosts sequences.
class Stepper : public Component {
 public:
  int fixedSteps = 0;
  int calls = 0;
  void fixedUpdate() override { ++fixedSteps; }
  void ping() { ++calls; }
};

// Notes when its locals are destroyed (a cancelled sequence must run destructors).
struct Sentinel {
  // The flag must outlive the sequence whose frame holds the Sentinel, as the destructor writes
  // through this pointer.
  bool* destroyed;
  ~Sentinel() { *destroyed = true; }
};

// Leaves the number of the frame at which the wait ended in doneFrame. A caller that starts it at
// 0 can read 0 as still waiting. doneFrame and w are used after the wait, so both must outlive it.
Sequence waitThenMark(double seconds, bool real, uint64_t* doneFrame, World& w) {
  if (real)
    co_await waitReal(seconds);
  else
    co_await wait(seconds);
  *doneFrame = w.time().frameCount;
}

// The Sentinel lives in the coroutine's frame, so destroyed turns true when the body finishes and
// also when the frame is destroyed during the wait. resumed turns true only past the wait;
// destroyed without resumed therefore means cancelled.
Sequence guarded(bool* resumed, bool* destroyed) {
  Sentinel s{destroyed};
  co_await wait(1.0);
  *resumed = true;
}

Sequence child(std::vector<std::string>& log) {
  log.push_back("child begins");
  co_await nextFrame();
  log.push_back("child ends");
}

Sequence parent(std::vector<std::string>& log) {
  log.push_back("parent begins");
  co_await child(log);
  log.push_back("parent goes on");
  co_await nextFixedStep();
  log.push_back("after a fixed step");
}

// o is made from w and s from o, and members are initialised in declaration order, so this order
// must stay.
struct Rig {
  World w;
  GameObject& o = w.createObject("Host");
  Stepper& s = o.addComponent<Stepper>();
  void run(int frames) {
    for (int i = 0; i < frames; ++i) w.frame(kFrame);
  }
};

}  // namespace

FT_COMPONENT(Stepper) {
  t.method("ping", &Stepper::ping);
}

TEST(TimeScale, WaitsAndFixedStepsFollowTheScale) {
  struct Case {
    float scale;
    int frames;         // frames run
    int gameWaitFrame;  // frame at which a 1 s game-time wait resumes; 0: not within the run
    // Whole steps only: 121 frames at scale 1 give 2.017 s / 0.02 s = 100.8, so 100; at 2.35,
    // 4.739 / 0.02 = 236.96, so 236.
    int fixedSteps;     // fixed steps of 0.02 s in the whole run, the first frame included
  };
  // 1 s of game time at 60 frames per second: 60 frames at scale 1, 26 at 2.35 (25.53 rounded up).
  const Case cases[] = {
      {0.0f, 120, 0, 0},
      {0.0001f, 120, 0, 0},
      {1.0f, 120, 60, 100},   // 121 frames: 2.017 s
      {2.35f, 120, 26, 236},  // 4.739 game seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("time scale " + std::to_string(c.scale));
    Rig r;
    // Set before the first frame, so that frame's game time is scaled too and counts towards the
    // fixed steps.
    r.w.time().timeScale = c.scale;
    uint64_t gameDone = 0, realDone = 0;
    r.w.frame(kFrame);  // frame 1: everything has started
    const uint64_t startFrame = r.w.time().frameCount;
    r.s.startSequence(waitThenMark(1.0, false, &gameDone, r.w));
    r.s.startSequence(waitThenMark(1.0, true, &realDone, r.w));
    r.run(c.frames);
    EXPECT_EQ(realDone, startFrame + 60) << "a real-time wait ignores the scale";
    if (c.gameWaitFrame)
      EXPECT_EQ(gameDone, startFrame + c.gameWaitFrame);
    else
      EXPECT_EQ(gameDone, 0u) << "a game-time wait does not end while time is (nearly) stopped";
    EXPECT_EQ(r.s.fixedSteps, c.fixedSteps);
  }
}

TEST(TimeScale, ZeroFrameTimeIsSafe) {
  Rig r;
  uint64_t done = 0;
  r.w.frame(0);
  r.s.startSequence(waitThenMark(0.5, false, &done, r.w));
  for (int i = 0; i < 10; ++i) r.w.frame(0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(r.s.fixedSteps, 0);
  EXPECT_EQ(r.w.time().deltaTime, 0.0f);
  r.run(31);
  EXPECT_NE(done, 0u);
}

TEST(TimeScale, FixedStepSeesTheStepLengthAsFrameTime) {
  Rig r;
  float seen = 0;
  struct Probe : System {
    float* seen;
    void fixedStep(World& w, float) override { *seen = w.time().deltaTime; }
  };
  auto p = std::make_shared<Probe>();
  p->seen = &seen;
  r.w.addSystem(p);
  // One frame of 0.0167 s is shorter than a step of 0.02 s; three make 0.05 s, so the probe is
  // called before seen is read.
  r.run(3);
  EXPECT_FLOAT_EQ(seen, 0.02f);
  EXPECT_NEAR(r.w.time().deltaTime, kFrame, 1e-6);
}

TEST(Sequences, DeactivatedOrStoppedMidWaitNeverResumeAndRunDestructors) {
  enum class How { Deactivate, Destroy, Stop, StopAll };
  for (How how : {How::Deactivate, How::Destroy, How::Stop, How::StopAll}) {
    SCOPED_TRACE(int(how));
    Rig r;
    bool resumed = false, destroyed = false;
    r.w.frame(kFrame);
    SequenceHandle h = r.s.startSequence(guarded(&resumed, &destroyed));
    EXPECT_TRUE(r.w.sequenceRunning(h));
    r.run(30);
    switch (how) {
      case How::Deactivate:
        r.o.setActive(false);
        break;
      case How::Destroy:
        r.w.destroy(r.o);
        break;
      case How::Stop:
        r.s.stopSequence(h);
        break;
      case How::StopAll:
        r.s.stopAllSequences();
        break;
    }
    r.run(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(r.w.sequenceRunning(h));
    if (how == How::Deactivate) r.o.setActive(true);
    r.run(120);
    EXPECT_FALSE(resumed);
    if (how != How::Destroy) r.s.stopSequence(h);  // a stale handle is harmless
  }
}

TEST(Sequences, DisablingTheComponentKeepsItsSequences) {
  Rig r;
  bool resumed = false, destroyed = false;
  r.w.frame(kFrame);
  r.s.startSequence(guarded(&resumed, &destroyed));
  // Only the component is disabled; its object stays active, unlike in the Deactivate case above.
  r.s.setEnabled(false);
  r.run(61);
  EXPECT_TRUE(resumed);
}

TEST(Sequences, RunToTheFirstWaitAtOnceAndNestInOrder) {
  Rig r;
  std::vector<std::string> log;
  r.w.frame(kFrame);
  r.s.startSequence(parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  r.run(1);
  // In one frame the child ends and the parent goes on, so two lines are added, and the parent
  // stops again at the fixed-step wait.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3], "parent goes on");
  // Two frames add 0.033 s, more than one step of 0.02 s, so a fixed step must fall within them.
  r.run(2);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "after a fixed step");
}

TEST(Sequences, WaitUntilIsTestedFromTheNextFrame) {
  Rig r;
  bool flag = true;
  int tests = 0;
  bool done = false;
  r.w.frame(kFrame);
  // The captures of a lambda coroutine live in the lambda object, not in the coroutine's frame, so
  // seq needs a name and must outlive the sequence.
  auto seq = [&]() -> Sequence {
    co_await waitUntil([&] {
      ++tests;
      return flag;
    });
    done = true;
  };
  r.s.startSequence(seq());
  EXPECT_EQ(tests, 0);
  EXPECT_FALSE(done);
  r.run(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(tests, 1);
}

TEST(Sequences, StartingOnAnInactiveObjectIsRefused) {
  Rig r;
  bool resumed = false, destroyed = false;
  r.o.setActive(false);
  SequenceHandle h = r.s.startSequence(guarded(&resumed, &destroyed));
  EXPECT_FALSE(h);
  r.o.setActive(true);
  r.run(120);
  EXPECT_FALSE(resumed);
}

TEST(DelayedCalls, FireAfterTheirDelayRepeatAndCancel) {
  Rig r;
  r.w.frame(kFrame);
  r.s.invoke("ping", 0.5f);
  // 0.5 s is 30 frames: no call after 29, one after the next.
  r.run(29);
  EXPECT_EQ(r.s.calls, 0);
  r.run(1);
  EXPECT_EQ(r.s.calls, 1);
  r.run(60);
  EXPECT_EQ(r.s.calls, 1) << "a single call fires once";

  r.s.invokeRepeating("ping", 0.0f, 0.25f);
  r.run(60);
  EXPECT_EQ(r.s.calls, 1 + 5);  // at 0, 0.25, 0.5, 0.75 and 1 s
  EXPECT_TRUE(r.s.isInvoking("ping"));
  r.s.cancelInvoke("ping");
  EXPECT_FALSE(r.s.isInvoking());
  r.run(60);
  EXPECT_EQ(r.s.calls, 6);
}

TEST(DelayedCalls, SurviveDeactivationEndWithTheComponentAndRefuseUnknownNames) {
  Rig r;
  r.w.frame(kFrame);
  r.s.invoke("ping", 0.1f);
  r.o.setActive(false);
  r.run(10);
  EXPECT_EQ(r.s.calls, 1);
  r.o.setActive(true);
  r.s.invoke("ping", 0.1f);
  // The Ref can be asked after the object is gone, whereas r.s would dangle.
  Ref<Stepper> ref(&r.s);
  r.w.destroy(r.o);
  r.run(20);
  EXPECT_FALSE(ref);
  r.w.frame(kFrame);  // nothing fires on a destroyed component

  Rig r2;
  r2.s.invoke("noSuchMethod", 0.1f);
  EXPECT_FALSE(r2.s.isInvoking());
}

TEST(DelayedCalls, FollowGameTime) {
  Rig r;
  r.w.frame(kFrame);
  r.w.time().timeScale = 0.0f;
  r.s.invoke("ping", 0.1f);
  r.run(100);
  EXPECT_EQ(r.s.calls, 0);
  r.w.time().timeScale = 2.0f;
  // At scale 2, three frames of 1/60 s make the 0.1 s of game time.
  r.run(3);
  EXPECT_EQ(r.s.calls, 1);
}
