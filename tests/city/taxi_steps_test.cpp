// The taxi step engine: a level's steps hand control between walkers and vehicles, the markers go
// to each step's place (the car door, sub-points), arrivals end the steps, cutscenes play between
// them, the patient counter follows the hand-overs, and the level passes after the last step.
#include <fmt/format.h>
#include "taxi_fixture.h"

namespace game::test {
namespace {

flowSh stepOf(flowSh::gstate state, int who, ft::Transform* at) {
  flowSh s;
  s.plyState = state;
  s.playerIndex = who;
  s.trigger_go = at;
  return s;
}

// The walk to the door of car `car`: the step ends when the walker gets in.
flowSh walkToCar(int car) {
  flowSh walk = stepOf(flowSh::player, 0, nullptr);
  walk.ogetCarTrigger = true;
  walk.oCarTriggerNumber = car;
  return walk;
}

class TaxiSteps : public TaxiWorld {
 protected:
  using TaxiWorld::TaxiWorld;
  // One level: walk to car 1's door, drive car 1 to A (a cutscene follows), drive it on to B.
  void walkThenDrive(bool cutscene) {
    addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
      object("Triggers", {}, &lc.transform());  // child 0: no patient triggers
      ft::GameObject& places = object("Places", {}, &lc.transform());
      ft::Transform& a = point("A", {0, 0, 40}, places);
      ft::Transform& b = point("B", {40, 0, 40}, places);
      auto& e = lc.addComponent<levelTransFlyTaxi>();
      flowSh walk = walkToCar(1);
      flowSh toA = stepOf(flowSh::car, 1, &a);
      toA.cutscenePlay = cutscene;
      toA.disablePreviousPlayer = true;
      e.transitions = {walk, toA, stepOf(flowSh::car, 1, &b)};
    });
    frames(3);
  }
  // Walk to car 1, drive it to A, where it stops facing east (its door, on the left, is on the
  // north side; with `wallAtDoor` a wall stands there), then a walk: where does the walker stand?
  glm::vec3 getOutAfterADrive(bool wallAtDoor, glm::vec3* gotIn) {
    addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
      object("Triggers", {}, &lc.transform());
      ft::GameObject& places = object("Places", {}, &lc.transform());
      ft::Transform& a = point("A", {30, 0, 40}, places);
      auto& e = lc.addComponent<levelTransFlyTaxi>();
      flowSh walk = walkToCar(1);
      flowSh toA = stepOf(flowSh::car, 1, &a);
      toA.disablePreviousPlayer = true;
      e.transitions = {walk, toA, stepOf(flowSh::player, 0, &point("B", {60, 0, 60}, places))};
    });
    frames(3);
    arrive(*w[0], *markerP);
    *gotIn = w[0]->transform().position();
    v[1]->transform().setEulerAngles({0, 90, 0});
    if (wallAtDoor) wall("Wall", {30, 1.5f, 42.5f}, {10, 3, 1});
    arrive(*v[1], *markerV);
    EXPECT_EQ(engine().index, 2);
    frames(30);
    EXPECT_TRUE(walking(0));
    EXPECT_NEAR(w[0]->transform().eulerAngles().y, 90.0f, 1.0f);  // facing the car's way
    return w[0]->transform().position();
  }
};

TEST_F(TaxiSteps, AFareWaitsAtThePickUpUntilTheCarHasComeForThem) {
  ft::GameObject* fare = nullptr;
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    object("Triggers", {}, &lc.transform());
    ft::GameObject& places = object("Places", {}, &lc.transform());
    ft::Transform& a = point("A", {0, 0, 40}, places);
    fare = &object("Fare", {2, 0, 40}, &lc.transform());
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    flowSh walk = walkToCar(1);
    flowSh toA = stepOf(flowSh::car, 1, &a);
    toA.disablePreviousPlayer = true;
    toA.fare = fare;
    e.transitions = {walk, toA, stepOf(flowSh::car, 1, &point("B", {40, 0, 40}, places))};
  });
  fare->setActive(false);  // however the scene left it, the level shows the fares to come
  frames(3);
  EXPECT_TRUE(fare->activeSelf());
  arrive(*w[0], *markerP);
  EXPECT_EQ(engine().index, 1);
  EXPECT_TRUE(fare->activeSelf()) << "waiting while the car comes";
  arrive(*v[1], *markerV);
  EXPECT_EQ(engine().index, 2);
  EXPECT_FALSE(fare->activeSelf()) << "gone with the car";
}

TEST_F(TaxiSteps, AWalkToTheCarThenTwoDrivesPassTheLevel) {
  addCutscenes({1});
  walkThenDrive(true);
  levelTransFlyTaxi& e = engine();
  EXPECT_EQ(e.index, 0);
  EXPECT_FALSE(host->patientCountText->gameObject().activeSelf());  // no patients, no counter
  EXPECT_TRUE(walking(0));
  EXPECT_TRUE(controlsShown(0));
  EXPECT_TRUE(parked(*v[0]) && parked(*v[1]));
  // The walker marker waits at car 1's door; the parked car in it does not count.
  EXPECT_TRUE(markerP->activeSelf());
  EXPECT_NEAR(glm::distance(markerP->transform().position(), v[1]->transform().find("doorPS")->position()), 0,
              1e-3);
  EXPECT_EQ(e.index, 0);
  arrive(*w[0], *markerP);
  EXPECT_EQ(e.index, 1);
  EXPECT_FALSE(w[0]->activeSelf());  // the walker got in
  EXPECT_FALSE(w[1]->activeSelf());  // every walker is hidden by this car step
  EXPECT_TRUE(driveable(*v[1]));
  EXPECT_TRUE(controlsShown(1));
  EXPECT_FALSE(markerP->activeSelf());
  EXPECT_TRUE(markerV->activeSelf());
  // At A the car is parked, the controls go and the cutscene plays; arrivals meanwhile are ignored.
  arrive(*v[1], *markerV);
  EXPECT_TRUE(parked(*v[1]));
  EXPECT_TRUE(cuts->playing());
  EXPECT_FALSE(controlsShown(0));
  EXPECT_FALSE(controlsShown(1));
  EXPECT_FALSE(markerV->activeSelf());
  host->triggered(markerV);
  EXPECT_EQ(e.index, 1);
  seconds(5.2);
  EXPECT_EQ(e.index, 2);
  EXPECT_TRUE(driveable(*v[1]));
  EXPECT_TRUE(controlsShown(1));
  EXPECT_NEAR(glm::distance(markerV->transform().position(), glm::vec3(40, 0, 40)), 0, 1e-3);
  arrive(*v[1], *markerV);
  EXPECT_EQ(e.index, 3);
  EXPECT_FALSE(gameController::GamePlayOver);
  seconds(0.15);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_TRUE(hud->panels->transform().child(1)->gameObject().activeSelf());
}

TEST_F(TaxiSteps, AStepWithoutACutsceneToPlayGoesOnAtOnce) {
  addCutscenes({0});  // cutscenePlay set, but the level has none
  walkThenDrive(true);
  arrive(*w[0], *markerP);
  arrive(*v[1], *markerV);
  EXPECT_EQ(engine().index, 2);
  EXPECT_FALSE(cuts->playing());
}

// Getting out after a drive: at the car's door where the car stopped, on the ground, not where
// the walker got in.
TEST_F(TaxiSteps, AWalkerGetsOutAtTheDoorWhereTheCarStopped) {
  glm::vec3 gotIn;
  const glm::vec3 at = getOutAfterADrive(false, &gotIn);
  EXPECT_GT(glm::distance(at, gotIn), 20.0f);
  EXPECT_NEAR(at.x, 30.0f, 0.3f);
  EXPECT_NEAR(at.z, 42.0f, 0.3f);
  EXPECT_NEAR(at.y, 1.05f, 0.3f);  // standing on the ground
}

TEST_F(TaxiSteps, AWallAtTheDoorLetsTheWalkerOutOnTheOtherSide) {
  glm::vec3 gotIn;
  const glm::vec3 at = getOutAfterADrive(true, &gotIn);
  EXPECT_NEAR(at.x, 30.0f, 0.3f);
  EXPECT_NEAR(at.z, 38.0f, 0.3f);
  EXPECT_NEAR(at.y, 1.05f, 0.3f);
}

// The next stop a step away: the marker moved onto the walker who already stands there counts him
// as arrived, though he never walks into it.
TEST_F(TaxiSteps, AMarkerMovedOntoTheWalkerStandingInItCountsHim) {
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    object("Triggers", {}, &lc.transform());
    ft::GameObject& places = object("Places", {}, &lc.transform());
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    e.transitions = {stepOf(flowSh::player, 0, &point("A", {0, 0, 10}, places)),
                     stepOf(flowSh::player, 0, &point("B", {1, 0, 10}, places)),
                     stepOf(flowSh::player, 0, &point("C", {30, 0, 10}, places))};
  });
  frames(3);
  arrive(*w[0], *markerP);
  frames(3);
  EXPECT_EQ(engine().index, 2);  // B as well, without a step
  EXPECT_NEAR(markerP->transform().position().x, 30.0f, 1e-3);
  frames(10);
  EXPECT_EQ(engine().index, 2);  // C waits for him
}

TEST_F(TaxiSteps, SubPointsAreVisitedBeforeTheStepEnds) {
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    ft::GameObject& route = object("Route", {0, 0, 20}, &lc.transform());
    for (int i = 0; i < 3; ++i) point(fmt::format("Sub{}", i), {10.0f * (i + 1), 0, 20}, route);
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    e.use_subPoints = true;
    e.transitions = {stepOf(flowSh::car, 0, &route.transform()), stepOf(flowSh::car, 0, &route.transform())};
  });
  frames(3);
  levelTransFlyTaxi& e = engine();
  for (int i = 0; i < 3; ++i) {
    arrive(*v[0], *markerV);
    EXPECT_EQ(e.index, 0) << "arrival " << i;
    EXPECT_EQ(e.tempSubpointsIndex, i + 1);
    EXPECT_NEAR(markerV->transform().position().x, 10.0f * (i + 1), 1e-3);
  }
  arrive(*v[0], *markerV);  // the fourth arrival accepts the step
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(e.tempSubpointsIndex, 0);
  EXPECT_NEAR(markerV->transform().position().z, 20.0f, 1e-3);  // the next step starts at its place
}

TEST_F(TaxiSteps, PatientsAreHandedOverAndCountedFromSixTriggers) {
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    ft::GameObject& trigs = object("Triggers", {}, &lc.transform());
    for (int i = 0; i < 6; ++i) point(fmt::format("T{}", i), {0, 0, 20.0f + 20.0f * i}, trigs);
    object("Unused", {}, &lc.transform());
    ft::GameObject& patients = object("Patients", {}, &lc.transform());
    for (int i = 0; i < 3; ++i) object(fmt::format("P{}", i), {}, &patients.transform()).setActive(i == 0);
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    e.autoTriggersSet = true;
    e.transitions = {stepOf(flowSh::car, 0, nullptr)};
    e.stepEnded.addListener([&e] { e.tryToCloseCutscenes(); });
  });
  frames(3);
  levelTransFlyTaxi& e = engine();
  ft::Transform& lc = e.transform();
  auto trig = [&](int i) {
    return lc.child(0)->child(static_cast<std::size_t>(i))->gameObject().activeSelf();
  };
  auto patient = [&](int i) {
    return lc.child(2)->child(static_cast<std::size_t>(i))->gameObject().activeSelf();
  };
  ASSERT_EQ(e.transitions.size(), 6u);
  EXPECT_EQ(host->patientCountText->text(), "0/3");
  EXPECT_TRUE(host->patientCountText->gameObject().activeSelf());
  EXPECT_TRUE(trig(0));
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(trig(i));
  for (int served = 0; served < 3; ++served) {
    arrive(*v[0], *markerV);  // pick-up
    EXPECT_FALSE(patient(served));
    EXPECT_FALSE(trig(2 * served));
    EXPECT_EQ(e.ttcc, served + 1);
    arrive(*v[0], *markerV);  // drop-off
    EXPECT_EQ(host->patientCountText->text(), std::to_string(served + 1) + "/3");
    if (served < 2) {
      EXPECT_TRUE(trig(2 * served + 2));
      EXPECT_TRUE(patient(served + 1));
    }
  }
  seconds(0.15);
  EXPECT_TRUE(gameController::GamePlayOver);
}

TEST_F(TaxiSteps, AWalkingOnlyLevelNeverTouchesTheVehiclesAndNoneStepsIgnoreArrivals) {
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    ft::GameObject& places = object("Places", {}, &lc.transform());
    ft::Transform& a = point("A", {0, 0, -10}, places);
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    e.ignoreQdk = true;
    flowSh wait = stepOf(flowSh::player, 1, &a);
    wait.tType = flowSh::none;
    e.transitions = {stepOf(flowSh::player, 0, &a), wait};
  });
  controller_kit_qdk::release(v[0]);  // a vehicle left running by someone else
  frames(3);
  levelTransFlyTaxi& e = engine();
  EXPECT_TRUE(driveable(*v[0]));  // not parked by the walking step
  arrive(*w[0], *markerP);
  EXPECT_EQ(e.index, 1);
  EXPECT_TRUE(walking(1));
  host->triggered(markerP);  // a none step: arrivals are ignored
  EXPECT_EQ(e.index, 1);
  e.triggerAccepted();  // ended by other means
  seconds(0.15);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_TRUE(driveable(*v[0]));
}

TEST_F(TaxiSteps, StartPosesPlaceTheRosterAndTheHostKeepsOnlyTheCurrentLevel) {
  store->setInt("CURRENTLEVEL1", 2);
  addHost(3, [&](int n, ft::GameObject& lc, levelTransFlyTaxi*) {
    if (n == 3) return;  // a level child without a step engine
    ft::GameObject& poses = object("Poses", {}, &lc.transform());
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    strPoses walker{1, flowSh::player, &point("WP", {5, 0, 5}, poses), true};
    strPoses hidden{0, flowSh::car, &point("VP", {-20, 0, 5}, poses), false};
    e.startPositions = {walker, hidden};
    e.transitions = {stepOf(flowSh::player, 1, &point("A", {5, 0, 30}, poses))};
  });
  frames(3);
  EXPECT_EQ(host->currentLevScr.get(),
            host->transform().child(1)->gameObject().getComponent<levelTransFlyTaxi>());
  EXPECT_FALSE(host->transform().child(0)->gameObject().activeSelf());
  EXPECT_TRUE(host->transform().child(1)->gameObject().activeSelf());
  EXPECT_FALSE(host->transform().child(2)->gameObject().activeSelf());
  EXPECT_NEAR(glm::distance(w[1]->transform().position(), glm::vec3(5, 1, 5)), 0, 0.2f);
  EXPECT_NEAR(v[0]->transform().position().x, -20, 1e-3);
  EXPECT_FALSE(v[0]->activeSelf());
  EXPECT_EQ(logCount("level not found !"), 0);
}

TEST(TaxiHost, ALevelChildWithoutAStepEngineRunsNoSteps) {
  class World : public TaxiWorld {
   public:
    World() : TaxiWorld(2) {}
    void TestBody() override {}
    using TaxiWorld::addHost;
    using TaxiWorld::frames;
    using TaxiWorld::host;
    using TaxiWorld::logCount;
  } world;
  world.addHost(2, [](int n, ft::GameObject& lc, levelTransFlyTaxi*) {
    if (n == 1) lc.addComponent<levelTransFlyTaxi>();
  });
  world.frames(2);
  EXPECT_FALSE(world.host->currentLevScr);
  // No level's steps run, not even those of the other levels.
  EXPECT_FALSE(world.host->transform().child(0)->gameObject().activeSelf());
  EXPECT_FALSE(world.host->transform().child(1)->gameObject().activeSelf());
  EXPECT_EQ(world.logCount("level not found !"), 1);
  world.host->triggered(nullptr);  // nothing to hand it to
}

TEST_F(TaxiSteps, TheIntroCutsceneHoldsTheObjectiveUntilItEnds) {
  addCutscenes({1});
  timer->start_ = false;  // the clock starts when the player confirms the objective
  hud->objectivePanel->setActive(true);
  addHost(1, [&](int, ft::GameObject& lc, levelTransFlyTaxi*) {
    auto& e = lc.addComponent<levelTransFlyTaxi>();
    e.cutsceneInStart = true;
    e.transitions = {stepOf(flowSh::player, 0, &point("A", {0, 0, 10}, lc))};
  });
  frames(3);
  EXPECT_TRUE(cuts->playing());
  EXPECT_FALSE(hud->objectivePanel->activeSelf());
  seconds(5.2);
  EXPECT_FALSE(cuts->playing());
  EXPECT_TRUE(hud->objectivePanel->activeSelf());
  EXPECT_FALSE(timer->start_);
  EXPECT_EQ(cuts->index, 1);
}

}  // namespace
}  // namespace game::test
