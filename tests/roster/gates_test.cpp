// Teleport gates for the walker, and deep water.
#include "game/player/playerTriggers.h"
#include "game/player/portalScript.h"
#include "game/player/portalsPlayer.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

TEST_F(RosterWorld, FindAnotherAnswersEitherEndUpToTheShorterList) {
  ft::GameObject& o = object("Gates");
  auto& gates = o.addComponent<portalScript>();
  std::vector<ft::Transform*> t;
  for (const char* name : {"G0", "G1", "G2", "G3", "G4"}) t.push_back(&object(name).transform());
  gates.listFirst = {t[0], t[2], t[4]};
  gates.listSecond = {t[1], t[3]};  // G4 has no partner
  struct Case {
    ft::Transform* given;
    ft::Transform* expected;
  };
  for (Case c : {Case{t[0], t[1]}, Case{t[1], t[0]}, Case{t[3], t[2]}, Case{t[2], t[3]}, Case{t[4], nullptr},
                 Case{&o.transform(), nullptr}, Case{nullptr, nullptr}}) {
    SCOPED_TRACE(c.given ? c.given->gameObject().name() : "none");
    EXPECT_EQ(gates.findAnother(c.given), c.expected);
  }
  // A second gate list removes itself; the first one stays the scene's.
  ft::GameObject& more = object("More");
  more.addComponent<portalScript>();
  frames(1);
  EXPECT_EQ(portalScript::instance.get(), &gates);
  EXPECT_TRUE(o.getComponent<portalScript>());
  EXPECT_EQ(more.getComponent<portalScript>(), nullptr);
}

class Gates : public RosterWorld {
 protected:
  Gates() {
    addLevel();
    a = &trigger("GateA", {0, 1, 5}, {2, 2, 1}, "Untagged").transform();
    b = &trigger("GateB", {20, 1, 0}, {3, 2, 3}, "Untagged").transform();
    b->setEulerAngles({0, 90, 0});  // its front faces +X
    auto& gates = object("Gates").addComponent<portalScript>();
    gates.listFirst = {a};
    gates.listSecond = {b};
    ft::GameObject& w = walker("Farmer", {0, 0, 0});
    gate = &w.addComponent<portalsPlayer>();
    farmer = &w.transform();
    frames(5);
  }
  void walkInto(glm::vec3 p) {
    farmer->setPosition(p);
    frames(2);
  }
  ft::Transform *a, *b, *farmer;
  portalsPlayer* gate;
};

TEST_F(Gates, EnteringAGateLandsInFrontOfItsPartnerAndTheGatesRestThreeSeconds) {
  walkInto({0, 1.05f, 5});
  // A metre in front of gate B, which it is now standing in: not sent back.
  EXPECT_NEAR(farmer->position().x, 21.0f, 0.05f);
  EXPECT_NEAR(farmer->position().z, 0.0f, 0.05f);
  EXPECT_TRUE(gate->once);
  walkInto({0, 1.05f, -5});  // out of both
  walkInto({20, 1.05f, 0});  // into B during the rest
  EXPECT_NEAR(farmer->position().x, 20.0f, 0.05f);
  seconds(2.9);
  EXPECT_TRUE(gate->once);
  seconds(0.2);
  EXPECT_FALSE(gate->once);
  // Rested: B sends the walker to A, a metre along A's forward (+Z).
  walkInto({0, 1.05f, -5});
  walkInto({20, 1.05f, 0});
  EXPECT_NEAR(farmer->position().z, 6.0f, 0.05f);
  EXPECT_NEAR(farmer->position().x, 0.0f, 0.05f);
}

TEST_F(Gates, WalkingIntoWaterFailsTheLevelAsDrownedOnce) {
  farmer->gameObject().addComponent<playerTriggers>();
  // Two water triggers at once, each seen by both the gates and the contact dispatcher.
  trigger("Pond", {40, 0.5f, 0}, {6, 1, 6}, "water");
  trigger("Stream", {42, 0.5f, 0}, {6, 1, 6}, "water");
  frames(2);
  walkInto({41, 1.05f, 0});
  frames(3);  // 0.08 s in
  EXPECT_FALSE(gameController::GamePlayOver);
  seconds(0.1);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(logCount("failed"), 1);
  EXPECT_TRUE(world.findByPath("/Canvas/Panels/Fail")->activeSelf());
  EXPECT_EQ(world.findByPath("/Canvas/TextFailedMessage")->getComponent<ft::Text>()->text(),
            "Player is drowned !");
}

}  // namespace
}  // namespace game::test
