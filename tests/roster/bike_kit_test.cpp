// The motorbike kit: the rider put on a bike in place of its own rider model.
#include "game/player/controller_kit_msk.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

// Seats a walker on a parked bike in place of its rider model and checks what the kit hands over.
// The fixture builds a bike whose rider hangs under a turned seat, with the bike's control, camera
// and HUD all switched off, so that whatever a test finds on was switched by the kit. One test
// calls changePlayer and follows the walker, the copied animation, the camera and the control. The
// other passes an object without a rider and expects the walker to stay where he is.
class BikeKit : public RosterWorld {
 protected:
  BikeKit() {
    ft::GameObject& folder = object("Bikes");
    bike = &object("Bike1", {5, 0.6f, 0}, &folder.transform());
    bike->addComponent<ft::BoxCollider>().size = {0.5f, 0.8f, 1.8f};
    bike->addComponent<ft::Rigidbody>().mass = 150;
    control = &bike->addComponent<ft::BikeController>();
    control->active = false;
    ft::GameObject& model = object("Model", {5, 0.6f, 0}, &bike->transform());
    ft::GameObject& seat = object("Seat", {5, 1.2f, -0.2f}, &model.transform());
    // The turn of 15 degrees makes the seat's heading differ from the walker's own 0, so a kit
    // that copied the position alone would be caught.
    seat.transform().setEulerAngles({0, 15, 0});
    rider = &object("Rider", {5, 1.2f, -0.2f}, &seat.transform());
    ownAnim = &rider->addComponent<ft::BikeRiderAnimation>();
    ownAnim->leanFactor = 0.6f;
    ownAnim->bike = control;
    for (const char* n : {"Components", "Sounds"}) object(n, {}, &model.transform()).setActive(false);
    player = &object("Walker", {0, 1, -10});
    cam = &object("BikeCam");
    cam->addComponent<ft::BikeCamera>();
    cam->setActive(false);
    hudBike = &object("BikeHud");
    hudBike->setActive(false);
    kit = &object("Kit").addComponent<controller_kit_msk>();
    kit->folderBikes = &folder;
    kit->sitPlayer = player;
    kit->mskCamera = cam;
    kit->mskCanvas = hudBike;
    // The kit gets its folder after it was added to a live object, so it needs this frame to fill
    // bConts before a test reads it.
    frames(1);
  }
  ft::GameObject *bike, *rider, *player, *cam, *hudBike;
  ft::BikeController* control;
  ft::BikeRiderAnimation* ownAnim;
  controller_kit_msk* kit;
};

TEST_F(BikeKit, TheRiderTakesTheSeatAndTheBikeComesAlive) {
  ASSERT_EQ(kit->bConts.size(), 1u);
  EXPECT_EQ(control->controlMode, ft::BikeControlMode::simple);  // a desktop machine
  kit->changePlayer(bike);
  EXPECT_TRUE(ft::log::capturedContains("Bike1selllctd"));
  EXPECT_EQ(player->transform().parent(), rider->transform().parent());
  EXPECT_NEAR(glm::distance(player->transform().position(), rider->transform().position()), 0.0f, 1e-4f);
  EXPECT_NEAR(player->transform().eulerAngles().y, 15.0f, 1e-3f);
  EXPECT_FALSE(rider->activeSelf());
  EXPECT_TRUE(player->activeSelf());
  auto* copy = player->getComponent<ft::BikeRiderAnimation>();
  ASSERT_NE(copy, nullptr);
  // The fixture leaves rider unset on the source animation, so this link has to come from the kit,
  // while bike and leanFactor match the source's values.
  EXPECT_EQ(copy->rider.get(), &player->transform());
  EXPECT_EQ(copy->bike.get(), control);
  EXPECT_FLOAT_EQ(copy->leanFactor, 0.6f);
  EXPECT_TRUE(cam->activeSelf());
  EXPECT_EQ(cam->getComponent<ft::BikeCamera>()->target.get(), &bike->transform());
  EXPECT_TRUE(hudBike->activeSelf());
  EXPECT_TRUE(control->active);
  for (const char* n : {"Model/Components", "Model/Sounds"})
    EXPECT_TRUE(bike->transform().find(n)->gameObject().activeSelf()) << n;
}

TEST_F(BikeKit, ABikeWithoutARiderModelIsRefused) {
  ft::GameObject& bare = object("Bare", {9, 0.6f, 0});
  kit->changePlayer(&bare);
  EXPECT_TRUE(ft::log::capturedContains("/Bare has no BikeRiderAnimation"));
  EXPECT_TRUE(player->activeSelf());
  EXPECT_EQ(player->transform().parent(), nullptr);
  EXPECT_EQ(controller_kit_msk::CopyComponent1(nullptr, player), nullptr);
}

}  // namespace
}  // namespace game::test
