// The walker's contact dispatcher: what each kind of trigger is handed to, and the limb targets.
#include "game/missions/NewlevelsLogic.h"
#include "game/player/GenericIks.h"
#include "game/player/HumanoidPlayerController.h"
#include "game/player/playerTriggers.h"
#include "game/player/thisGameVehicleLock.h"
#include "game/presentation/moduleAfterEffects.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

class WalkerTriggers : public RosterWorld {
 protected:
  explicit WalkerTriggers(int level = 21) : RosterWorld(level) {
    ft::GameObject& l = object("BikeLock");
    world.dontDestroyOnLoad(l);
    lock = &l.addComponent<thisGameVehicleLock>();
    lock->rideButton = &object("Ride");
    dialogue = &object("DialogueBar").addComponent<moduleAfterEffects>();
    dialogue->bar = &dormant("Bar");
    object("NewTown").addComponent<NewlevelsLogic>();
    ft::GameObject& w = walker("Farmer", {0, 0, -20});
    dispatcher = &w.addComponent<playerTriggers>();
    farmer = &w.transform();
    frames(2);
  }
  // Steps the walker into the trigger at `p` and out again.
  void visit(glm::vec3 p) {
    const glm::vec3 away = farmer->position();
    farmer->setPosition(p);
    frames(2);
    farmer->setPosition(away);
    frames(2);
  }
  thisGameVehicleLock* lock;
  moduleAfterEffects* dialogue;
  static int newTownStarts() { return logCount("New Level Script Started"); }
  playerTriggers* dispatcher;
  ft::Transform* farmer;
};

TEST_F(WalkerTriggers, EachTriggerGoesToItsRuleAndEveryExitToTheBikeLock) {
  EXPECT_EQ(dispatcher->lvlno, 21);
  // A motorbike (the free bike 0 of the lock) whose sensing collider sits two levels below it.
  ft::GameObject& bikes = object("Bikes");
  ft::GameObject& bike = object("Bike", {10, 0, 0}, &bikes.transform());
  lock->mainBikes = &bikes.transform();
  ft::GameObject& body = object("Body", {10, 0, 0}, &bike.transform());
  trigger("Collider", {10, 1, 0}, {2, 2, 2}, "Untagged", &body.transform()).gameObject().setLayer(9);
  trigger("Collider", {20, 1, 0}, {2, 2, 2}, "Untagged");  // right name, wrong layer
  trigger("Dialogue", {30, 1, 0}, {2, 2, 2}, "assignC");
  trigger("Plain", {40, 1, 0}, {2, 2, 2}, "Untagged");
  frames(1);

  // At the bike the lock offers the ride; leaving takes the offer away.
  const glm::vec3 away = farmer->position();
  farmer->setPosition({10, 1.05f, 0});
  frames(2);
  EXPECT_EQ(lock->tempT.get(), &bike.transform());
  EXPECT_EQ(lock->indexFound, 0);
  EXPECT_TRUE(lock->rideButton->activeSelf());
  farmer->setPosition(away);
  frames(2);
  EXPECT_EQ(lock->indexFound, -1);
  EXPECT_FALSE(lock->rideButton->activeSelf());
  // Only the bike's collider on the bike layer finds a bike; every exit clears the offer.
  for (glm::vec3 p : {glm::vec3{20, 1.05f, 0}, glm::vec3{30, 1.05f, 0}, glm::vec3{40, 1.05f, 0}}) {
    lock->indexFound = 7;
    lock->tempT = nullptr;
    visit(p);
    EXPECT_EQ(lock->tempT.get(), nullptr);
    EXPECT_EQ(lock->indexFound, -1);
  }
  // The dialogue point shows the bar once play has started, for 3 seconds.
  EXPECT_TRUE(dialogue->xOnce);
  EXPECT_FALSE(dialogue->bar->activeSelf());
  statics_::GAMEPLAY_STARTED = true;
  frames(2);
  EXPECT_TRUE(dialogue->bar->activeSelf());
  seconds(3.1);
  EXPECT_EQ(dialogue->dIndex, 1);
  EXPECT_EQ(newTownStarts(), 0);
}

TEST_F(WalkerTriggers, TheEntryTriggerGoesAwayAndStartsTheNewTownRouteOnItsLevels) {
  ft::GameObject& entry = trigger("Entry", {0, 1, 0}, {2, 2, 2}, "trigger").gameObject();
  auto& hpc = object("Humanoid").addComponent<HumanoidPlayerController>();
  frames(1);
  visit({0, 1.05f, 0});
  EXPECT_FALSE(entry.activeSelf());
  EXPECT_TRUE(hpc.inVehicle());
  EXPECT_EQ(newTownStarts(), 1);
}

class WalkerTriggersLevel3 : public WalkerTriggers {
 protected:
  WalkerTriggersLevel3() : WalkerTriggers(3) {}
};

TEST_F(WalkerTriggersLevel3, OtherLevelsOnlyEnterTheVehicle) {
  trigger("Entry", {0, 1, 0}, {2, 2, 2}, "trigger");
  frames(1);
  visit({0, 1.05f, 0});
  EXPECT_EQ(newTownStarts(), 0);
}

ft::AnimatorController idleOnly() {
  ft::AnimatorController c;
  ft::AnimatorLayer l;
  l.name = "Base";
  ft::AnimatorState s;
  s.name = "idle";
  l.states = {s};
  c.layers = {l};
  return c;
}

TEST_F(WalkerTriggers, LimbTargetsAreHandedToTheIksBelowTheWalker) {
  ft::GameObject& w = farmer->gameObject();
  auto& anim = w.addComponent<ft::Animator>();
  anim.setController(idleOnly());
  ft::GameObject& rig = object("Rig", farmer->position(), farmer);
  auto& iks = rig.addComponent<GenericIks>();
  ft::GameObject& hand = object("HandTarget", {1, 2, 3});
  hand.transform().setEulerAngles({0, 45, 0});
  ft::GameObject& head = object("LookHere", {0, 2, 9});
  iks.leftHandIK = &hand.transform();
  iks.HEAD_IK = &head.transform();
  frames(2);
  EXPECT_EQ(dispatcher->GIK.get(), &iks);
  EXPECT_EQ(iks.animator.get(), &anim);
  using G = ft::AvatarIKGoal;
  EXPECT_EQ(anim.ikPosition(G::LeftHand), glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(anim.ikPositionWeight(G::LeftHand), 1.0f);
  EXPECT_FLOAT_EQ(anim.ikRotationWeight(G::LeftHand), 1.0f);
  EXPECT_NEAR(ft::eulerFromQuat(anim.ikRotation(G::LeftHand)).y, 45.0f, 1e-3f);
  EXPECT_FLOAT_EQ(anim.ikPositionWeight(G::RightFoot), 0.0f);  // no target: untouched
  EXPECT_FLOAT_EQ(anim.lookAtWeight(), 1.0f);
  EXPECT_EQ(anim.lookAtPosition(), glm::vec3(0, 2, 9));
  // Switched off, the goals stay as they were.
  iks.doNow = false;
  hand.transform().setPosition({5, 5, 5});
  frames(2);
  EXPECT_EQ(anim.ikPosition(G::LeftHand), glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace game::test
