// Doors swung open by the walker facing them, one at a time, and closed again by scene wiring.
#include "game/player/VEPlayerTriggerHandler.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

constexpr int kDoorLayer = 12;

class Doors : public RosterWorld {
 protected:
  Doors() {
    door1 = door("Door1", {0, 1, 1});
    door2 = door("Door2", {10, 1, 1});
    ft::GameObject& o = object("Walker", {0, 1, 0});
    handler = &o.addComponent<VEPlayerTriggerHandler>();
    handler->layerD = 1u << kDoorLayer;
    walkerT = &o.transform();
  }
  // A door hinged at `hinge`: the leaf reaches 1 m to the right, its face across the walker's way.
  ft::Transform* door(const std::string& name, glm::vec3 hinge) {
    ft::GameObject& d = object(name, hinge);
    d.setLayer(kDoorLayer);
    auto& box = d.addComponent<ft::BoxCollider>();
    box.size = {1.0f, 2.0f, 0.1f};
    box.center = {0.5f, 0, 0.05f};
    return &d.transform();
  }
  float yaw(ft::Transform* d) const { return d->localEulerAngles().y; }
  ft::Transform *door1, *door2, *walkerT;
  VEPlayerTriggerHandler* handler;
};

TEST_F(Doors, AFacedDoorSwingsInAbout76FramesAndASecondDoorWaits) {
  walkerT->setPosition({0.5f, 1, 0});
  frames(1);
  ASSERT_TRUE(handler->localBool);
  EXPECT_EQ(handler->doorOBJ.get(), door1);
  EXPECT_TRUE(ft::log::capturedContains("DoorSwitch"));
  // Facing the second door while the first still swings: ignored.
  walkerT->setPosition({10.5f, 1, 0});
  frames(40);
  EXPECT_EQ(handler->doorOBJ.get(), door1);
  EXPECT_FLOAT_EQ(yaw(door2), 0.0f);
  frames(35);  // 75 steps
  EXPECT_TRUE(handler->localBool);
  EXPECT_NEAR(yaw(door1), 0.975f * 80.0f, 0.01f);
  frames(1);  // the 76th and last step: 0.988 of the way
  EXPECT_NEAR(yaw(door1), 0.988f * 80.0f, 0.01f);
  EXPECT_TRUE(handler->localBool);
  frames(1);  // the swing ends, and the door in front is taken up in the same frame
  EXPECT_EQ(handler->doorOBJ.get(), door2);
  EXPECT_NEAR(yaw(door1), 0.988f * 80.0f, 0.01f);
  frames(76);
  EXPECT_NEAR(yaw(door2), 0.988f * 80.0f, 0.01f);
}

TEST_F(Doors, AnOpenedDoorClosesFiveAndAHalfSecondsAfterItIsHandedBack) {
  walkerT->setPosition({0.5f, 1, 0});
  frames(1);
  walkerT->setPosition({0.5f, 1, -10});  // walks away; the swing goes on
  frames(80);
  ASSERT_NEAR(yaw(door1), 79.04f, 0.01f);
  handler->recover_1(door1);
  seconds(5.4);
  EXPECT_NEAR(yaw(door1), 79.04f, 0.01f);
  EXPECT_FALSE(handler->bClose);
  seconds(0.2);
  EXPECT_TRUE(handler->bClose);
  seconds(3.0);
  EXPECT_FALSE(handler->bClose);
  EXPECT_FALSE(handler->tempDr);
  EXPECT_LT(yaw(door1), 6.0f);  // most of the way back to the pose it opened from
}

TEST_F(Doors, ADoorRemovedMidSwingFreesTheHandler) {
  walkerT->setPosition({0.5f, 1, 0});
  frames(1);
  world.destroy(door1->gameObject());
  walkerT->setPosition({10.5f, 1, 0});
  frames(3);
  EXPECT_EQ(handler->doorOBJ.get(), door2);
  EXPECT_TRUE(handler->localBool);
}

}  // namespace
}  // namespace game::test
