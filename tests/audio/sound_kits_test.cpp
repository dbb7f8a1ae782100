// The vehicle and walker sound kits driven through the real physics: the engine's pitch follows the
// engine through the gears, the tyres are heard only while they slide, a shared source gets its
// pitch back, and a walker's steps follow the distance walked.
#include <cmath>

#include "audio_fixture.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/sound_kits.h"
#include "platform/vehicles.h"

namespace ft::test {
namespace {

// Runs the sound components on top of real physics and reads the results from the audio sources
// and the recording backend. The fixture adds physics and input to the audio world and lays a flat
// road; car() then builds a car whose VehicleSounds points at an engine source and a tyre source.
// Tests first let things settle for a second, then drive or walk and compare pitch, volume or step
// count. Only the pitch curve is tested on its own, without a world.
class SoundKits : public AudioWorld {
 protected:
  SoundKits() {
    installPhysics(w);
    installInput(w);
    auto& road = w.createObject("Road");
    // The road is 1 thick and centred at -0.5, so its surface lies at height 0.
    road.transform().setPosition({0, -0.5f, 0});
    road.addComponent<BoxCollider>().size = {2000, 1, 2000};
  }
  // A small car with its sounds; the engine source stands apart, as the scene's music source does.
  CarController& car() {
    GameObject& o = w.createObject("Car");
    o.transform().setPosition({0, 1, 0});
    o.addComponent<BoxCollider>().size = {1.8f, 1.1f, 4.2f};
    auto& rb = o.addComponent<Rigidbody>();
    rb.mass = 1200;
    rb.centerOfMass = {0, 0.1f, 0};
    auto& c = o.addComponent<CarController>();
    c.maxspeed = 100;
    c.engineTorque = 3000;
    c.frictionSlip = 1.2f;
    c.wheelRadius = 0.36f;
    auto& sounds = o.addComponent<VehicleSounds>();
    engine = &source(engineClip, "Music");
    engine->loop = true;
    // The source is already playing when the kit takes hold of it, so the kit only has to steer
    // its pitch.
    engine->play();
    sounds.engine = engine;
    sounds.engineClip = engineClip.get();
    GameObject& tyres = w.createObject("Tyres");
    tyres.transform().setParent(&o.transform(), false);
    skid = &tyres.addComponent<AudioSource>();
    skid->clip = skidClip.get();
    // Must stay silent until the tyres slide; otherwise the check for a single live voice would
    // find two.
    skid->playOnAwake = false;
    sounds.skid = skid;
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60.0);
  }

  std::shared_ptr<AudioClip> engineClip = AudioClip::create("engine", 2.0f);
  std::shared_ptr<AudioClip> skidClip = AudioClip::create("skid", 1.0f);
  AudioSource* engine = nullptr;
  AudioSource* skid = nullptr;
};

TEST(VehicleSoundsPitch, RisesThroughEachGearAndDropsAtTheChange) {
  VehicleSounds s;
  // Four gears split the speed range into quarters: 0.24 is near the top of the first, 0.26 just
  // into the second and 0.49 near its top.
  s.gears = 4;
  EXPECT_FLOAT_EQ(s.enginePitch(0, 0), s.idlePitch);
  EXPECT_LT(s.enginePitch(0.1f, 1), s.enginePitch(0.24f, 1));
  EXPECT_GT(s.enginePitch(0.24f, 1), s.enginePitch(0.26f, 1)) << "a gear change drops the revs";
  EXPECT_LT(s.enginePitch(0.26f, 1), s.enginePitch(0.49f, 1));
  EXPECT_NEAR(s.enginePitch(1, 0), s.topPitch, 1e-4f);
  // The throttle adds its share on top of the speed's pitch: full minus none at the same speed
  // leaves exactly throttlePitch.
  EXPECT_NEAR(s.enginePitch(0.5f, 1) - s.enginePitch(0.5f, 0), s.throttlePitch, 1e-4f);
  EXPECT_NEAR(s.enginePitch(7, 0), s.topPitch, 1e-4f) << "clamped past the top speed";
}

TEST_F(SoundKits, TheEngineRevsWithTheRoadSpeedAndGivesThePitchBackWhenStopped) {
  CarController& c = car();
  engine->pitch = 1.0f;
  // One second for the car to drop onto the road and for the pitch to reach idle.
  frames(60);
  const float idle = engine->pitch;
  EXPECT_NEAR(idle, 0.8f, 0.05f);
  c.setDriverInput(1, 0, 0);
  float highest = idle;
  // The peak is kept over the whole run, because the pitch falls at each gear change and the last
  // value need not be the highest.
  for (int i = 0; i < 60 * 4; ++i) {
    w.frame(1.0 / 60.0);
    highest = std::max(highest, engine->pitch);
  }
  EXPECT_GT(c.speed(), 30.0f);
  EXPECT_GT(highest, 1.5f) << "revs up in the low gears";
  EXPECT_EQ(rec->live.size(), 1u) << "the tyres grip: only the engine is heard";
  const auto& voice = rec->live.begin()->second;
  EXPECT_EQ(voice.clip, "engine");
  EXPECT_NEAR(voice.state.pitch, engine->pitch, 1e-3f) << "the sound device gets the pitch";

  c.killEngine();
  // The pitch is given back while frames run, not in the killEngine() call that the test relies on
  // here.
  frames(2);
  EXPECT_FLOAT_EQ(engine->pitch, 1.0f) << "the shared source plays on at its own pitch";
  engine->clip = horn.get();  // another clip: never pitched
  c.startEngine();
  frames(10);
  EXPECT_FLOAT_EQ(engine->pitch, 1.0f);
}

TEST_F(SoundKits, TheTyresAreHeardWhileTheySlide) {
  CarController& c = car();
  frames(60);
  c.setDriverInput(1, 0, 0);
  // Stops at a speed of 50, or after 4 s at the latest, so a car that never gets there cannot hang
  // the test.
  for (int i = 0; i < 60 * 4 && c.speed() < 50; ++i) w.frame(1.0 / 60.0);
  EXPECT_FALSE(skid->isPlaying());
  c.setDriverInput(0, 0, 0, true);  // locks the rear wheels
  bool heard = false;
  for (int i = 0; i < 30; ++i) {
    // Looks at each frame of the half second, since the sound may start anywhere within it.
    w.frame(1.0 / 60.0);
    heard = heard || skid->isPlaying();
  }
  EXPECT_TRUE(heard);
  EXPECT_GT(skid->volume, 0.2f);
  // Five seconds for the car to come to rest; with no sliding left, the tyre sound must end by
  // itself.
  frames(60 * 5);  // stopped
  EXPECT_FALSE(skid->isPlaying());
}

TEST_F(SoundKits, StepsFollowTheDistanceWalkedOnTheGround) {
  auto step = AudioClip::create("step", 0.2f);
  GameObject& o = w.createObject("Walker");
  o.transform().setPosition({0, 1, 0});
  auto& cc = o.addComponent<CharacterController>();
  cc.height = 1.8f;
  cc.radius = 0.3f;
  o.addComponent<AudioSource>().playOnAwake = false;
  auto& feet = o.addComponent<Footsteps>();
  feet.clip = step.get();
  feet.stride = 0.75f;
  // A second of zero movement brings the walker down onto the road, and neither the fall nor
  // standing may count as steps.
  for (int i = 0; i < 60; ++i) {
    cc.simpleMove({0, 0, 0});
    w.frame(1.0 / 60.0);
  }
  EXPECT_EQ(feet.steps(), 0) << "standing still";
  const float from = o.transform().position().z;
  // 3 s at 1.5 units per second is about 4.5 units, or 6 strides of 0.75.
  for (int i = 0; i < 60 * 3; ++i) {
    cc.simpleMove({0, 0, 1.5f});
    w.frame(1.0 / 60.0);
  }
  const float walked = o.transform().position().z - from;
  EXPECT_GT(walked, 4.0f);
  // Measured against the distance really covered; the tolerance of 1 allows for a stride begun but
  // not finished.
  EXPECT_NEAR(feet.steps(), int(walked / 0.75f), 1);
  o.transform().setPosition({50, 1, 50});  // placed elsewhere: no steps for the jump
  const int before = feet.steps();
  cc.simpleMove({0, 0, 0});
  frames(2);
  EXPECT_EQ(feet.steps(), before);
}

}  // namespace
}  // namespace ft::test
