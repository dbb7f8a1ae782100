// The walking controller: speed and facing from the joystick relative to the camera, sprint mode,
// the animation speed, parking and death.
#include <cmath>

#include "../gameplay/gameplay_fixture.h"
#include "aids_fixture.h"
#include "game/action/Character_Controller.h"

namespace game::test {
namespace {

// Checks the walking controller by playing short stretches of game time, then measuring where the
// farmer went, which way it faces and what it wrote to the animator. The controller built here has
// no transitions, so Speed can be read back without changing the state, and "dead" shows once
// something plays it. The Walker fixture supplies a settled farmer and its camera; a test sets the
// stick, lets the turn finish, then measures. The death test loads a level instead, because it
// watches the game-over flag.
ft::AnimatorController speedOnly() {
  ft::AnimatorController c;
  c.parameters = {{"Speed", ft::AnimatorParameterType::Float, 0}};
  ft::AnimatorLayer l;
  l.name = "Base";
  for (const char* name : {"idle", "dead"}) {
    ft::AnimatorState st;
    st.name = name;
    l.states.push_back(st);
  }
  c.layers = {l};
  return c;
}

class Walker : public AidsWorld {
 protected:
  Walker() {
    wall("Ground", {0, -0.5f, 0}, {400, 1, 400}, 0);
    ft::GameObject& cam = object("FollowCam", {0, 5, -6});
    camera = &cam.addComponent<ft::Camera>();
    ft::GameObject& o = object("Farmer", {0, 1.05f, 0});
    capsule = &o.addComponent<ft::CharacterController>();
    capsule->radius = 0.4f;
    anim = &o.addComponent<ft::Animator>();
    anim->setController(speedOnly());
    walker = &o.addComponent<Character_Controller>();
    // The camera is handed over through ExternalCamera, so a test can turn or swap it. With
    // flashSpeed off the farmer walks unless a test asks for the sprint.
    walker->useMainCamera = false;
    walker->ExternalCamera = camera;
    walker->flashSpeed = false;
    frames(10);  // settle on the ground
  }
  // The axes hold their values until the next call, so one call steers through the seconds that
  // follow.
  void stick(float forward, float side) {
    ft::Controls::setAxis("Vertical", forward);
    ft::Controls::setAxis("Horizontal", side);
  }
  glm::vec3 pos() const { return walker->transform().position(); }
  float yaw() const { return walker->transform().eulerAngles().y; }
  // Ground speed over `s` seconds, metres per second.
  float speedOver(double s) {
    // Measures the straight line from start to end without height, so a turn inside the window
    // would read as a lower speed; callers let the turn finish first.
    const glm::vec3 a = pos();
    seconds(s);
    const glm::vec3 b = pos();
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z)) / static_cast<float>(s);
  }

  ft::Camera* camera;
  ft::CharacterController* capsule;
  ft::Animator* anim;
  Character_Controller* walker;
};

TEST_F(Walker, JoystickSetsSpeedAndTurnsRelativeToTheCamera) {
  struct Case {
    const char* what;
    float forward, side;
    float heading;  // relative to the camera's yaw
    float speed;
    float animSpeed;
  };
  const float camYaw = 30;
  camera->transform().setEulerAngles({20, camYaw, 0});
  // Speed is the sum of the axes' sizes: back 1 and right 0.5 give 1.5. Sideways input turns by 90
  // degrees times its size, so left 0.5 gives -45; with full back it counts from 180, giving 180 -
  // 45 = 135. The animation speed goes in steps: 0.1 at speed 0.2, but 0.2 from 0.5 up to 2.
  for (Case c : {Case{"forward", 1, 0, 0, 1, 0.2f}, Case{"right", 0, 1, 90, 1, 0.2f},
                 Case{"left, half", 0, -0.5f, -45, 0.5f, 0.2f}, Case{"back", -1, 0, 180, 1, 0.2f},
                 Case{"back, a little right", -1, 0.5f, 135, 1.5f, 0.2f},
                 Case{"forward-right is faster", 1, 1, 90, 2, 0.2f}, Case{"slow", 0.2f, 0, 0, 0.2f, 0.1f}}) {
    SCOPED_TRACE(c.what);
    stick(c.forward, c.side);
    seconds(1.5);  // turned by now
    EXPECT_NEAR(angleGap(yaw(), camYaw + c.heading), 0.0f, 0.5f);
    EXPECT_NEAR(speedOver(1), c.speed, c.speed * 0.03f);
    EXPECT_TRUE(walker->simpMoveBool);
    EXPECT_NEAR(anim->getFloat("Speed"), c.animSpeed, 1e-5f);
    // Along its own forward axis.
    const glm::vec3 a = pos();
    frames(1);
    EXPECT_NEAR(angleGap(yawOf(pos() - a), yaw()), 0.0f, 1.0f);
  }
}

TEST_F(Walker, CentredOrCancellingAxesGiveNoTurn) {
  stick(0, 1);
  seconds(1.5);
  const float facing = yaw();
  stick(0, 0);  // centred: stands still, keeps facing
  frames(2);
  EXPECT_NEAR(speedOver(1), 0.0f, 1e-3f);
  EXPECT_NEAR(angleGap(yaw(), facing), 0.0f, 1e-3f);
  EXPECT_FALSE(walker->simpMoveBool);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.0f);
  // -1 + 1 = 0, so no new heading is taken, while the speed adds the sizes, 1 + 1 = 2, and the
  // farmer moves with its old facing.
  stick(-1, 1);  // full back-right: the sum reads as no input
  frames(2);
  EXPECT_NEAR(speedOver(1), 2.0f, 0.01f);
  EXPECT_NEAR(angleGap(yaw(), facing), 0.0f, 1e-3f);
  EXPECT_FALSE(walker->simpMoveBool);
}

TEST_F(Walker, ShiftRunsTwoAndAHalfTimesAndTheScaleSlowsIt) {
  stick(1, 0);
  seconds(1);
  ft::Input::system().pushKey(ft::KeyCode::LeftShift, true);
  frames(1);
  EXPECT_NEAR(speedOver(1), 2.5f, 0.08f);
  ft::Input::system().pushKey(ft::KeyCode::LeftShift, false);
  // The scale works as a percentage: with the stick at 1, 50 gives 0.5 m/s.
  walker->smoothMove = 50;
  frames(1);
  EXPECT_NEAR(speedOver(1), 0.5f, 0.02f);
}

TEST_F(Walker, SprintRunsAlongTheCameraHeadingWhateverTheJoystickSays) {
  camera->transform().setEulerAngles({0, 90, 0});
  walker->flashSpeed = true;
  walker->canRun = true;
  stick(-1, 0.3f);
  seconds(1);
  EXPECT_NEAR(angleGap(yaw(), 90), 0.0f, 0.5f);
  EXPECT_NEAR(speedOver(1), 15.0f, 0.05f);
  EXPECT_GT(pos().x, 20.0f);
  EXPECT_NEAR(anim->getFloat("Speed"), 2.1f, 1e-5f);
  // 40 percent of the 15 m/s sprint is 6, so the scale applies here as it does to walking.
  walker->smoothMove = 40;
  EXPECT_NEAR(speedOver(1), 6.0f, 0.05f);
}

TEST_F(Walker, WithoutACameraForwardIsWorldNorth) {
  ft::GameObject& o = object("Dog", {10, 1.05f, 0});
  o.addComponent<ft::CharacterController>().radius = 0.4f;
  auto& dog = o.addComponent<Character_Controller>();
  dog.flashSpeed = false;
  dog.useMainCamera = false;
  stick(0, 1);
  seconds(2);
  EXPECT_NEAR(angleGap(o.transform().eulerAngles().y, 90), 0.0f, 0.5f);
}

TEST_F(Walker, StopPlayerParksTheWalkerAndSwitchingOnTakesTheNewCamera) {
  stick(1, 0);
  seconds(1);
  walker->stopPlayer();
  EXPECT_FALSE(walker->enabled());
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.0f);
  // The stick is still forward, so standing still comes from the parking and not from a lack of
  // input.
  EXPECT_NEAR(speedOver(1), 0.0f, 1e-3f);
  // Handed another camera while parked, it steers by that one once switched on.
  ft::GameObject& other = object("OtherCam");
  other.transform().setEulerAngles({0, -90, 0});
  walker->ExternalCamera = &other.addComponent<ft::Camera>();
  walker->setEnabled(true);
  // The new camera is taken as the component is switched on, before a frame has run.
  EXPECT_EQ(walker->mainCamChar.get(), walker->ExternalCamera.get());
  seconds(1.5);
  EXPECT_NEAR(angleGap(yaw(), -90), 0.0f, 0.5f);
}

TEST(WalkerDeath, DeathStopsTheWalkerAndFailsTheLevelTwoSecondsLater) {
  LevelWorld lw;
  lw.load();
  ft::GameObject& o = lw.world->createObject("Hero");
  o.addComponent<ft::Animator>().setController(speedOnly());
  auto& hero = o.addComponent<Character_Controller>();
  lw.frames(1);
  o.sendMessage("dead");
  EXPECT_TRUE(hero.isDead);
  EXPECT_FALSE(hero.enabled());
  EXPECT_EQ(o.getComponent<ft::Animator>()->currentStateName(0), "dead");
  // 1.9 s is short of the two-second delay and 1.9 + 0.2 = 2.1 s is past it; the countdown goes on
  // although the component is disabled.
  lw.seconds(1.9);
  EXPECT_FALSE(gameController::GamePlayOver);
  lw.seconds(0.2);
  EXPECT_TRUE(gameController::GamePlayOver);
}

}  // namespace
}  // namespace game::test
