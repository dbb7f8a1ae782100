// The vehicle's contact dispatcher: each route by tag, object tag, layer and name, the order rules
// where one contact matches several, its deaf start and the dwell timer.
#include <fmt/format.h>

#include <functional>

#include "contact_standins.h"
#include "engine/device/RecordingDevice.h"
#include "game/city/citizenWanders.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/TransportLevel.h"
#include "game/player/bridgeUtils.h"
#include "game/player/fuelHandling.h"
#include "game/player/playerTriggersCar.h"

namespace game::test {
namespace {

class VehicleContacts : private ContactStandInsFirst, public RosterWorld {
 protected:
  VehicleContacts() {
    addLevel();
    ft::GameObject& hub = object("Navigation");
    farming = &hub.addComponent<FarmingGameController>();
    toolButton = &dormant("AttachButton");
    farming->mainElements.toolButton = toolButton;
    hub.addComponent<bridgeUtils>().farmingContScr = farming;
    fuel = &object("Fuel").addComponent<fuelHandling>();
    fuel->pause = true;
    tank = standInOf<TankMissionStandIn>(&partner("tankt_main_cont"));
    traffic = standInOf<TankTrafficStandIn>(&partner("tankt_traffic"));
    ft::GameObject& d = object("Delivery");
    tl = &d.addComponent<TransportLevel>();
    ft::GameObject& route = object("Route");
    // Five checkpoints, C0 at z 100 up to C4 at z 140, far from the spots near z 0 where the tests
    // drive, so that only a "trigger2" zone moves the delivery index.
    for (int c = 0; c < 5; ++c)
      object(fmt::format("C{}", c), {0, 0, float(100 + 10 * c)}, &route.transform());
    tl->levelCPoints = &route.transform();
    ft::GameObject& c = car("Tractor", {0, 0, -20});
    dispatcher = &c.addComponent<playerTriggersCar>();
    // Set before the first frames run, so every test begins in the deaf state; the dispatcher has
    // to clear it by itself, which live() checks.
    dispatcher->disabled = true;
    body = &c.transform();
    frames(2);
  }
  // The type name doubles as the object's name. The lookup result is dereferenced unchecked, so
  // the type must be registered by now, which the first base class sees to.
  ft::Component& partner(const char* type) { return object(type).addComponent(*ft::findComponentType(type)); }
  // Drives the vehicle into the point and out again; `inside` runs while it is there.
  void visit(glm::vec3 p, const std::function<void()>& inside = {}) {
    const glm::vec3 away = body->position();
    // The body is placed directly, 0.9 above the given point: {30, 0.1, 0} puts it at y 1.0.
    body->setPosition(p + glm::vec3(0, 0.9f, 0));
    frames(2);
    if (inside) inside();
    // Going back to the starting place ends the contact, so the next visit is a new entry; the two
    // frames after it let the exit be handled.
    body->setPosition(away);
    frames(2);
  }
  void live() {
    // Just over the three seconds of deafness. A failed assertion here leaves only this helper,
    // and the calling test still runs on.
    seconds(3.1);
    ASSERT_FALSE(dispatcher->disabled);
  }
  // A pedestrian whose collider sits on a child of its body.
  citizenWanders& citizen(glm::vec3 p, bool trigger) {
    ft::GameObject& who = object("Citizen", p);
    // The tag and the script sit on the body while the child with the collider gets no tag, so the
    // contact has to be resolved from the collider to its body.
    who.setTag("citizen");
    who.addComponent<ft::Rigidbody>().isKinematic = true;
    auto& hit = who.addComponent<citizenWanders>();
    ft::GameObject& shape = object("Shape", p + glm::vec3(0, 1, 0), &who.transform());
    auto& b = shape.addComponent<ft::BoxCollider>();
    b.size = {1, 2, 1};
    b.isTrigger = trigger;
    return hit;
  }
  // A traffic body on `layer` with the object tag `tag`, moving into the tractor.
  ft::GameObject& trafficCar(glm::vec3 p, int layer, const std::string& tag) {
    ft::GameObject& o = object("Traffic", p + glm::vec3(0, 0.9f, 0));
    o.setLayer(layer);
    o.setTag(tag);
    o.addComponent<ft::BoxCollider>().size = {1.8f, 0.8f, 4.0f};
    o.addComponent<ft::Rigidbody>().isKinematic = true;
    return o;
  }
  // Empty when the real mission is in the build, so a test that expects no calls can run without
  // skipping.
  std::vector<std::string> tankCalls() const { return tank ? tank->calls : std::vector<std::string>{}; }

  FarmingGameController* farming;
  ft::GameObject* toolButton;  // the farm's attach button
  fuelHandling* fuel;
  // Refills so far: each one vibrates the device once.
  int refills() { return dynamic_cast<ft::RecordingDevice&>(world.device()).vibrations(); }
  TankMissionStandIn* tank;
  TankTrafficStandIn* traffic;
  // Its index is 0 at the start and goes up by one for a checkpoint contact.
  TransportLevel* tl;
  playerTriggersCar* dispatcher;
  ft::Transform* body;
};

TEST_F(VehicleContacts, EachTriggerTagReachesItsRule) {
  if (!tank) GTEST_SKIP() << "the tank mission is in the build: its own tests cover it";
  ft::GameObject& tool = trigger("ToolZone", {10, 1, 0}, {3, 2, 3}, "trigger").gameObject();
  trigger("Checkpoint", {20, 1, 0}, {3, 2, 3}, "trigger2");
  ft::GameObject& can = trigger("FuelCan", {30, 1, 0}, {3, 2, 3}, "fuel").gameObject();
  ft::GameObject& coin = trigger("Coin", {40, 1, 0}, {3, 2, 3}, "coin").gameObject();
  trigger("Plain", {50, 1, 0}, {3, 2, 3}, "Untagged");
  live();
  // The button is checked between entry and exit, because leaving the zone hides it again.
  visit({10, 0, 0}, [&] { EXPECT_TRUE(toolButton->activeSelf()); });
  EXPECT_FALSE(toolButton->activeSelf());
  // The tool zone stays in place after use, unlike the fuel can below, which is switched off.
  EXPECT_TRUE(tool.activeSelf());
  visit({20, 0, 0});
  EXPECT_EQ(tl->index, 1);
  visit({30, 0, 0});
  EXPECT_FALSE(can.activeSelf());
  EXPECT_EQ(refills(), 1);
  visit({40, 0, 0});
  ASSERT_EQ(tank->calls, std::vector<std::string>{"itemPicked"});
  EXPECT_EQ(tank->objects[0].get(), &coin);
  // An untagged zone must change nothing: the button stays hidden and the counts keep their values
  // from the earlier visits.
  visit({50, 0, 0}, [&] { EXPECT_FALSE(toolButton->activeSelf()); });
  EXPECT_EQ(tl->index, 1);
  EXPECT_EQ(refills(), 1);
  EXPECT_EQ(tank->calls.size(), 1u);
}

TEST_F(VehicleContacts, AFuelCanThatIsAlsoACoinRefillsAndGoesToTheTankMission) {
  if (!tank) GTEST_SKIP() << "the tank mission is in the build";
  // The can's collider is tagged "fuel"; the object of its body is tagged "coin".
  ft::GameObject& pickup = object("Pickup", {30, 0, 0});
  pickup.setTag("coin");
  pickup.addComponent<ft::Rigidbody>().isKinematic = true;
  trigger("Can", {30, 1, 0}, {3, 2, 3}, "fuel", &pickup.transform());
  live();
  // Starting at a quarter makes the refill visible as a rise to 1.0; the single vibration shows
  // that it ran once although two tags matched.
  fuel->currentfuel = 0.25f;
  visit({30, 0, 0});
  EXPECT_EQ(refills(), 1);
  EXPECT_FLOAT_EQ(fuel->currentfuel, 1.0f);
  ASSERT_EQ(tank->calls, std::vector<std::string>{"itemPicked"});
  EXPECT_EQ(tank->objects[0].get(), &pickup);  // the pick-up, not the can's collider
}

TEST_F(VehicleContacts, ATrapWrecksTheVehicleAndFailsTheLevelLater) {
  trigger("Spikes", {10, 1, 0}, {3, 2, 3}, "trap");
  live();
  visit({10, 0, 0});
  // The visit alone must not end the game; the failure follows within the next 0.4 seconds.
  EXPECT_FALSE(gameController::GamePlayOver);
  seconds(0.4);
  EXPECT_TRUE(gameController::GamePlayOver);
}

TEST_F(VehicleContacts, APedestrianIsToldWhetherTouchedOrHit) {
  // The flag picks the route: a trigger collider is a touch, a solid one a collision. Both must
  // set the pedestrian's own flag.
  citizenWanders& walker = citizen({10, 0, 0}, true);
  citizenWanders& struck = citizen({30, 0, 0}, false);
  live();
  visit({10, 0, 0});
  EXPECT_TRUE(walker.once);
  EXPECT_FALSE(struck.once);
  visit({30, 0.1f, 0});
  EXPECT_TRUE(struck.once);
  EXPECT_TRUE(tankCalls().empty());
}

TEST_F(VehicleContacts, CollisionsWithTrafficAndPickUpCarriers) {
  if (!tank || !traffic) GTEST_SKIP() << "the tank mission is in the build";
  struct Case {
    int layer;
    const char* tag;
    std::vector<std::string> tankCalls, trafficCalls;
  } cases[] = {
      {13, "Untagged", {"trafficCollision"}, {}},
      {0, "item", {"itemPicked"}, {"re_use_vehicleB4"}},
      {13, "item", {"trafficCollision"}, {}},  // traffic first
      {0, "Untagged", {}, {}},
  };
  live();
  float x = 10;
  for (const Case& c : cases) {
    tank->calls.clear();
    traffic->calls.clear();
    ft::GameObject& other = trafficCar({x, 0, 0}, c.layer, c.tag);
    frames(1);
    visit({x, 0.1f, 0});
    EXPECT_EQ(tank->calls, c.tankCalls) << "layer " << c.layer << " tag " << c.tag;
    EXPECT_EQ(traffic->calls, c.trafficCalls) << "layer " << c.layer << " tag " << c.tag;
    // Only the call lists are cleared between rows, so the last recorded object belongs to this
    // row only if a call was expected.
    if (!c.tankCalls.empty()) {
      EXPECT_EQ(tank->objects.back().get(), &other);
    }
    x += 20;
  }
}

TEST_F(VehicleContacts, DeafUntilThreeSecondsAfterItsStart) {
  ft::GameObject& can = trigger("FuelCan", {10, 1, 0}, {3, 2, 3}, "fuel").gameObject();
  trigger("Spikes", {20, 1, 0}, {3, 2, 3}, "trap");
  citizenWanders& walker = citizen({30, 0, 0}, true);
  trigger("Checkpoint", {40, 1, 0}, {3, 2, 3}, "trigger2");
  seconds(2.5);
  ASSERT_TRUE(dispatcher->disabled);
  // The four visits take sixteen frames together and must fit into the half second left before the
  // dispatcher wakes.
  for (float x : {10.f, 20.f, 30.f, 40.f}) visit({x, 0, 0});
  EXPECT_TRUE(can.activeSelf());
  EXPECT_FALSE(walker.once);
  EXPECT_EQ(tl->index, 0);
  seconds(1);
  // One second is longer than the trap's delay, so a contact met while deaf is dropped and not
  // acted on later.
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_FALSE(dispatcher->disabled);
  // The same checkpoint counts now, so the ignored visit did not use it up.
  visit({40, 0, 0});
  EXPECT_EQ(tl->index, 1);
}

TEST_F(VehicleContacts, TheDwellTimerEndsAfterItsLimitAndTintsTheSprite) {
  ft::GameObject& dwell = object("DwellImage");
  dwell.addComponent<ft::RectTransform>();
  dispatcher->spr = &dwell.addComponent<ft::Image>();
  live();
  dispatcher->cantDamage = true;
  dispatcher->colorSprite(true);
  EXPECT_EQ(dispatcher->spr->color, glm::vec4(0, 1, 0, 1));
  // The limit lies between the two waits: still running after 2.4 seconds, over by 2.8, with the
  // time back at zero and the tint back to white.
  seconds(2.4);
  EXPECT_TRUE(dispatcher->cantDamage);
  EXPECT_GT(dispatcher->timex, 2.3f);
  seconds(0.4);
  EXPECT_FALSE(dispatcher->cantDamage);
  EXPECT_FLOAT_EQ(dispatcher->timex, 0.0f);
  EXPECT_EQ(dispatcher->spr->color, glm::vec4(1, 1, 1, 1));
  // While deaf the timer does not run.
  dispatcher->disabled = true;
  dispatcher->cantDamage = true;
  seconds(3);
  EXPECT_FLOAT_EQ(dispatcher->timex, 0.0f);
}

TEST_F(VehicleContacts, SelfDrivingAlongTheWaypointsIsAttachedAndRemoved) {
  ft::GameObject& path = object("WayPoints");
  object("W0", {0, 0, 20}, &path.transform());
  object("W1", {20, 0, 20}, &path.transform());
  dispatcher->WayPoints = &path.transform();
  // Called without live(), so attaching the driver does not depend on the deaf start being over.
  dispatcher->AI_WayPoint();
  ASSERT_TRUE(dispatcher->CurrentAIPlayer);
  EXPECT_EQ(dispatcher->CurrentAIPlayer->waypoints.get(), &path.transform());
  EXPECT_EQ(&dispatcher->CurrentAIPlayer->gameObject(), &body->gameObject());
  seconds(2);
  EXPECT_GT(body->position().z, -19.0f);  // it drives toward the first waypoint
  dispatcher->Destroy_AI();
  // Removal is checked after a frame has passed, both through the dispatcher's own reference and
  // on the vehicle itself.
  frames(1);
  EXPECT_FALSE(dispatcher->CurrentAIPlayer);
  EXPECT_EQ(body->gameObject().getComponent<ft::WaypointDriver>(), nullptr);
}

}  // namespace
}  // namespace game::test
