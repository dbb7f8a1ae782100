// The flying car's wing mode: the fly button, the least time between changes, the flight bar, the
// landing on low energy, the parts moved and scaled, and the collision rule with the flying layer.
#include "game/city/airMode.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "taxi_fixture.h"

namespace game::test {
namespace {

class AirMode : public TaxiWorld {
 protected:
  AirMode() {
    ft::GameObject& carObj = car("FlyingCar", {0, 0, 0});
    carObj.setLayer(airMode::kCarLayer);
    raised = &object("Raised", {0, 0, 0}, &carObj.transform());
    wings = &object("Wings", {0, 0, 0}, &carObj.transform());
    wingColliders = &dormant("WingColliders", {}, &carObj.transform());
    bar = &dormant("Bar").addComponent<ft::Image>();
    air = &carObj.addComponent<airMode>();
    air->maxTime = 1.0f;
    air->flyBar = bar;
    air->flyModPower = 1.0f;
    air->flyBar_decreaseRate = 0.01f;
    air->flyBar_increaseRate = 0.005f;
    air->toCarryOut_GO = raised;
    air->locUp = {0, 1.5f, 0};
    air->toScale_GO = wings;
    air->sclDown = {0.1f, 1, 1};
    air->sclUp = {1, 1, 1};
    air->wingColliders = wingColliders;
    wings->transform().setLocalScale(air->sclDown);
    carObj.setActive(false);  // as a scene file builds it: the fields set before it wakes
    carObj.setActive(true);
    frames(1);
  }
  void pressFly() {
    ft::Controls::setButton("fly", true);
    frames(1);
    ft::Controls::setButton("fly", false);
    frames(1);
  }
  static bool layersIgnored() {
    return ft::Physics::getIgnoreLayerCollision(airMode::kCarLayer, airMode::kFlyingObstacleLayer);
  }

  airMode* air;
  ft::GameObject *raised, *wings, *wingColliders;
  ft::Image* bar;
};

TEST_F(AirMode, FlyingFoldsOutTheWingsDrainsTheBarAndLandsOnLowEnergy) {
  seconds(1.1);  // past the least time since the start
  pressFly();
  ASSERT_TRUE(air->airMod);
  EXPECT_TRUE(layersIgnored());
  EXPECT_TRUE(wingColliders->activeSelf());
  seconds(1.1);  // the change takes timeToTrans = 1 s, linear
  EXPECT_NEAR(raised->transform().localPosition().y, 1.5f, 1e-4);
  EXPECT_NEAR(wings->transform().localScale().x, 1.0f, 1e-4);
  const float p = air->flyModPower;
  frames(10);
  EXPECT_NEAR(air->flyModPower, p - 0.1f, 1e-4);  // per frame, not per second
  EXPECT_NEAR(bar->fillAmount(), p - 0.09f, 1e-4);
  // At 0.04 energy, past the least time, the car lands by itself.
  air->flyModPower = 0.05f;
  frames(2);
  EXPECT_FALSE(air->airMod);
  EXPECT_FALSE(layersIgnored());
  EXPECT_FALSE(wingColliders->activeSelf());
  seconds(1.1);
  EXPECT_NEAR(raised->transform().localPosition().y, 0.0f, 1e-4);
  EXPECT_NEAR(wings->transform().localScale().x, 0.1f, 1e-4);
  frames(10);
  EXPECT_GT(air->flyModPower, 0.08f);  // refills on the ground
}

TEST_F(AirMode, TheButtonIsRefusedTooSoonOrOnTooLittleEnergy) {
  struct Case {
    double after;
    float energy;
    bool flies;
  };
  for (const Case& c : {Case{0.5, 1.0f, false}, Case{1.2, 0.09f, false}, Case{1.2, 0.2f, true}}) {
    air->airMod = false;
    air->actState(false);
    air->time = 0;
    air->flyBar_increaseRate = 0;
    seconds(c.after);
    air->flyModPower = c.energy;
    pressFly();
    EXPECT_EQ(air->airMod, c.flies) << c.after << " s, energy " << c.energy;
  }
  // A second press within the least time changes nothing: the car stays up.
  pressFly();
  EXPECT_TRUE(air->airMod);
}

TEST_F(AirMode, ACarSwitchedOffInFlightLandsAndRestoresTheCollisionRule) {
  seconds(1.1);
  pressFly();
  ASSERT_TRUE(layersIgnored());
  EXPECT_TRUE(bar->gameObject().activeSelf());
  air->gameObject().setActive(false);
  EXPECT_FALSE(bar->gameObject().activeSelf());  // the bar goes with the car
  EXPECT_FALSE(layersIgnored());
  EXPECT_FALSE(air->airMod);
  EXPECT_NEAR(raised->transform().localPosition().y, 0.0f, 1e-4);
}

TEST_F(AirMode, InFlightTheCarPassesTheFlyingLayersObstacles) {
  ft::BoxCollider& wall = this->wall("Barrier", {0, 1, 12}, {10, 2, 1}, airMode::kFlyingObstacleLayer);
  (void)wall;
  auto* rb = air->getComponent<ft::Rigidbody>();
  auto drive = [&] {
    air->transform().setPosition({0, 0.9f, 0});
    air->transform().setRotation(glm::quat(1, 0, 0, 0));
    rb->setVelocity({0, 0, 10});
    for (int i = 0; i < 150; ++i) {
      ft::Controls::setAxis("Vertical", 1);
      frames(1);
    }
    ft::Controls::setAxis("Vertical", 0);
    return air->transform().position().z;
  };
  EXPECT_LT(drive(), 12.0f);  // on the ground the barrier stops it
  seconds(1.1);
  pressFly();
  ASSERT_TRUE(air->airMod);
  air->flyBar_decreaseRate = 0;
  EXPECT_GT(drive(), 13.0f);  // in flight it goes over
}

}  // namespace
}  // namespace game::test
