// The delivery's level steps and its loading and unloading sequences, and the new-town route of
// levels 21 and 22: what the level record's flags start, what the vehicle and the goods do, the
// task texts, and the pass at the route's end.
#include <fmt/format.h>

#include "../roster/roster_fixture.h"
#include "game/missions/FGLevel.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/NewlevelsLogic.h"
#include "game/missions/TransportLevel.h"
#include "game/player/bridgeUtils.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/lookAtScript.h"

namespace game::test {
namespace {

// Sets up a delivery inside the farm: 25 level records, a driven tractor, the farm's task text and
// the two cutscene objects of the chosen level's record. Tests set the record's flags, start a
// level and call triggered for each contact; the sequences then run on game time, so a test lets
// seconds pass to see their end. What it checks is the tractor's freeze, the goods, the task text
// and the end of the game.
class DeliveryLevel : public RosterWorld {
 protected:
  explicit DeliveryLevel(int level) : RosterWorld(level) {
    addLevel();
    // The farm's level records: child i of the level parent is level i + 1.
    ft::GameObject& levels = object("Levels");
    for (int i = 1; i <= 25; ++i) {
      ft::GameObject& l = object(fmt::format("Level{}", i), {}, &levels.transform());
      l.addComponent<FGLevel>();
    }
    // Children count from 0 and levels from 1, so level 16 reads child 15.
    record = levels.transform().child(std::size_t(level - 1))->getComponent<FGLevel>();
    loadCut = &dormant("LoadingCutscene");
    dropCut = &dormant("UnloadingCutscene");
    // Both objects start hidden, so finding one active shows that its sequence has begun.
    record->Cutscne = loadCut;
    record->CutscneonDrop = dropCut;
    ft::GameObject& hub = object("Navigation");
    farming = &hub.addComponent<FarmingGameController>();
    farming->levels_transform = &levels.transform();
    farming->mainElements.taskText = &object("Task").addComponent<ft::Text>();
    hub.addComponent<bridgeUtils>().farmingContScr = farming;
    // The driven tractor.
    tractor = &car("Tractor", {0, 0, -40});
    ft::GameObject& kit = dormant("PlayerControl");
    // The vehicle is set while the object is still inactive, so whatever the kit does on
    // activation already finds the tractor.
    kit.addComponent<controller_kit_qdk>().currentVehicle = tractor;
    kit.setActive(true);

    ft::GameObject& d = object("Delivery");
    tl = &d.addComponent<TransportLevel>();
    tl->levelCPoints = &route("Default", 3);
    // Twenty points leave room for the steps at contacts 10 and 19 and the finish at contact 20;
    // the default route has three.
    for (int r = 0; r < 7; ++r) tl->ExtraCheckpoints.push_back(&route(fmt::format("Extra{}", r), 20));
    tl->particles = &object("Marker").transform();
    ft::GameObject& goods = object("Goods");
    for (int t = 0; t < 9; ++t) object(fmt::format("G{}", t), {}, &goods.transform()).setActive(false);
    tl->GOODS = &goods.transform();
    tl->enableGOODS = 1;
    frames(2);
  }
  ft::Transform& route(const std::string& name, int points) {
    ft::GameObject& r = object(name);
    for (int c = 0; c < points; ++c)
      object(fmt::format("C{}", c + 1), {float(c * 20), 0, 60}, &r.transform());
    return r.transform();
  }
  // Sets the cutscene flags on the level's record: load for the loading step, drop for the
  // unloading step. Tests call it before the contacts that read them.
  void flags(bool load, bool drop) {
    record->PlayCutscene = load;
    record->PlayCutsceneOnlast = drop;
  }
  // Reports n contacts in a row with no frame between them, so no game time passes and a sequence
  // begun on the last one is still at its start.
  void contacts(int n) {
    for (int i = 0; i < n; ++i) tl->triggered();
  }
  bool goodsShown(int t) const { return tl->GOODS->child(std::size_t(t))->gameObject().activeSelf(); }
  // The farm's task text.
  const std::string& task() const { return farming->mainElements.taskText->text(); }
  // Reads the freeze from the tractor's rigidbody, which is kinematic while the cutscene holds it.
  bool frozen() const { return tractor->getComponent<ft::Rigidbody>()->isKinematic; }

  FGLevel* record = nullptr;
  ft::GameObject* loadCut = nullptr;
  ft::GameObject* dropCut = nullptr;
  FarmingGameController* farming = nullptr;
  ft::GameObject* tractor = nullptr;
  TransportLevel* tl = nullptr;
};

class Level16 : public DeliveryLevel {
 protected:
  Level16() : DeliveryLevel(16) {}
};

TEST_F(Level16, TheLoadingCutsceneFreezesTheTractorTwelveSecondsThenTheCowComes) {
  flags(true, true);
  // enableGOODS is 1, so without this the cow would already be shown at the first contact instead
  // of at the end of the loading.
  tl->TurnOffGoods = true;
  tl->StartLevel(3);
  EXPECT_EQ(tl->levelCPoints.get(), tl->ExtraCheckpoints[0].get());
  // Nine contacts must start nothing; the tenth begins the loading.
  contacts(9);
  EXPECT_FALSE(goodsShown(3));
  EXPECT_FALSE(loadCut->activeSelf());
  contacts(1);
  EXPECT_EQ(tl->currentLevelData.get(), record);
  EXPECT_TRUE(loadCut->activeSelf());
  EXPECT_TRUE(frozen());
  EXPECT_EQ(task(), "Good Job! Now go and unload the cow in your form");
  // 11.8 seconds and then 0.4 more put the two checks on either side of the 12-second mark, with
  // 0.2 to spare for the length of a frame.
  seconds(11.8);
  EXPECT_TRUE(frozen());
  EXPECT_FALSE(goodsShown(3));
  seconds(0.4);
  EXPECT_FALSE(frozen());
  EXPECT_TRUE(goodsShown(3));
  // The sequence clears the flag itself when it ends, and the unloading sets it again.
  EXPECT_FALSE(tl->TurnOffGoods);
  EXPECT_FALSE(loadCut->activeSelf());
  // The unloading at the 19th checkpoint takes the cow off again.
  contacts(9);
  EXPECT_TRUE(dropCut->activeSelf());
  EXPECT_EQ(task(), "Nice! Go and Park your Tractor");
  seconds(12.2);
  EXPECT_FALSE(goodsShown(3));
  EXPECT_TRUE(tl->TurnOffGoods);
  EXPECT_FALSE(frozen());
  // The 20th contact hides the marker and passes the level a second later.
  contacts(1);
  EXPECT_FALSE(tl->particles->gameObject().activeSelf());
  // 0.9 and then 0.2 bracket the one-second wait before the pass in the same way.
  seconds(0.9);
  EXPECT_FALSE(gameController::GamePlayOver);
  seconds(0.2);
  EXPECT_TRUE(gameController::GamePlayOver);
}

TEST_F(Level16, WithoutTheCutsceneFlagNothingHappensAndTheCowStaysHidden) {
  flags(false, false);
  tl->TurnOffGoods = true;
  tl->StartLevel(3);
  contacts(10);
  // The log line shows that the step was reached, so the missing cutscene, freeze and text come
  // from the flags and not from too few contacts.
  EXPECT_EQ(logCount("Cutscene Playing "), 1);
  EXPECT_FALSE(loadCut->activeSelf());
  EXPECT_FALSE(frozen());
  EXPECT_EQ(task(), "");
  // Longer than the 12-second sequence, so a delayed showing of the cow would be caught as well.
  seconds(12.5);
  EXPECT_FALSE(goodsShown(3));
}

class Level23 : public DeliveryLevel {
 protected:
  Level23() : DeliveryLevel(23) {}
};

TEST_F(Level23, BringingTheCowHomeTakesItsOwnRouteAndTheSequencesLeaveTheGoods) {
  flags(true, true);
  tl->StartLevel(3);
  EXPECT_EQ(tl->levelCPoints.get(), tl->ExtraCheckpoints[5].get());
  // TurnOffGoods is not set here, so this one contact both reaches enableGOODS and starts the
  // loading.
  contacts(1);  // loading here; the cow came at enableGOODS
  EXPECT_TRUE(goodsShown(3));
  EXPECT_EQ(task(), "");  // the task text stays
  // Lets the loading run out before the unloading begins at contact 1 + 6 = 7.
  seconds(12.2);
  contacts(6);  // unloading at the 7th
  EXPECT_EQ(task(), "Good Job! Now go back And Park your Tractor");
  seconds(12.2);
  // At level 16 the unloading hides the cow and sets TurnOffGoods; here both stay as they were.
  EXPECT_TRUE(goodsShown(3));
  EXPECT_FALSE(tl->TurnOffGoods);
}

class Level20 : public DeliveryLevel {
 protected:
  Level20() : DeliveryLevel(20) {}
};

TEST_F(Level20, TheBarrelsLogTheirOwnLines) {
  flags(true, true);
  tl->TurnOffGoods = true;
  tl->StartLevel(6);
  EXPECT_EQ(tl->levelCPoints.get(), tl->ExtraCheckpoints[4].get());
  // The steps fall on the same contacts as at level 16, 10 for the loading and 10 + 9 = 19 for the
  // unloading.
  contacts(10);
  EXPECT_EQ(logCount("Barrel Uploaded"), 1);
  EXPECT_EQ(task(), "Good Job! Now go and unload the Oil Barrels in your form");
  seconds(12.2);
  EXPECT_TRUE(goodsShown(6));
  contacts(9);
  EXPECT_EQ(logCount("Barrel Downloaded"), 1);
  // Both steps ran, yet the general cutscene line is absent: the barrel lines stand in its place.
  EXPECT_EQ(logCount("Cutscene Playing "), 0);
}

// ---- the new-town route ------------------------------------------------------------------------

class NewTown : public DeliveryLevel {
 protected:
  explicit NewTown(int level) : DeliveryLevel(level) {
    // The route object stays inactive until its points, marker, arrow and vehicles are wired, and
    // is then activated, so its start-up code sees a complete setup.
    ft::GameObject& n = dormant("NewTownLogic");
    nl = &n.addComponent<NewlevelsLogic>();
    nl->CheckPoints = {&route("NewTownRoute", 20)};
    nl->ParticlesSystem = &object("NewTownMarker").transform();
    nl->transportLevel = tl;
    arrow = &dormant("Arrow");
    pointer = &object("Pointer", {}, &arrow->transform()).addComponent<lookAtScript>();
    nl->NewArrow = arrow;
    old = &object("OldMarker");
    nl->Oldthings = {old};
    bus = &dormant("TowedBus");
    vehicle = &dormant("TowedVehicle");
    // The entries go by level: the first holds the bus of level 21, the second the vehicle of
    // level 22.
    nl->Levelthings = {LevelStruc{{bus}}, LevelStruc{{vehicle}}};
    parked = &object("ParkedInNewTown");
    // Starts out shown; the loading at contact 10 hides it as the towed bus appears.
    record->Vehicle = parked;
    n.setActive(true);
    frames(2);
  }
  NewlevelsLogic* nl;
  ft::GameObject *arrow, *old, *bus, *vehicle, *parked;
  lookAtScript* pointer;
};

class NewTown21 : public NewTown {
 protected:
  NewTown21() : NewTown(21) {}
};
class NewTown22 : public NewTown {
 protected:
  NewTown22() : NewTown(22) {}
};

TEST_F(NewTown21, TheRunStartsOnItsPointsAndTheMarkerContactsGoToIt) {
  EXPECT_EQ(NewlevelsLogic::instance.get(), nl);
  nl->NewLevelStart();
  EXPECT_FALSE(old->activeSelf());
  EXPECT_TRUE(arrow->activeSelf());
  EXPECT_EQ(nl->CurrentCheckpoint.get(), nl->CheckPoints[0].get());
  EXPECT_EQ(nl->ParticlesSystem->position(), glm::vec3(0, 0, 60));
  EXPECT_EQ(pointer->target.get(), nl->CurrentCheckpoint->child(0));
  EXPECT_EQ(task(), "Go to new town, Bring bus to City area !");
  EXPECT_EQ(nl->currentLevelData.get(), record);
  // The marker reports to the delivery, which hands the contact on: its own index stays 0 while
  // the route's goes to 1 and the marker moves from x = 0 to x = 20.
  tl->triggered();
  EXPECT_EQ(tl->index, 0);
  EXPECT_EQ(nl->index, 1);
  EXPECT_EQ(nl->ParticlesSystem->position(), glm::vec3(20, 0, 60));
}

TEST_F(NewTown21, TheStartingCutsceneBringsTheBusAndTheLastPointPasses) {
  flags(true, true);
  nl->NewLevelStart();
  // The tenth contact starts the cutscene, and the bus is already shown when it begins, not 12
  // seconds later like the cow of level 16.
  for (int i = 0; i < 10; ++i) tl->triggered();
  EXPECT_TRUE(loadCut->activeSelf());
  EXPECT_TRUE(frozen());
  EXPECT_TRUE(bus->activeSelf());
  EXPECT_FALSE(vehicle->activeSelf());
  EXPECT_FALSE(parked->activeSelf());
  seconds(12.2);
  EXPECT_FALSE(frozen());
  // Contact 19 starts the unloading; the one after it is the twentieth and last, which hides the
  // marker and ends the level about a second later.
  for (int i = 0; i < 9; ++i) tl->triggered();
  EXPECT_TRUE(dropCut->activeSelf());
  seconds(12.2);
  tl->triggered();
  EXPECT_FALSE(nl->ParticlesSystem->gameObject().activeSelf());
  seconds(1.1);
  EXPECT_TRUE(gameController::GamePlayOver);
}

TEST_F(NewTown22, TheVehicleOfLevel22IsTheSecondEntry) {
  // The unloading flag can stay off, since this test stops at the tenth contact.
  flags(true, false);
  nl->NewLevelStart();
  EXPECT_EQ(task(), "Go to new town, Bring Vehicle to City area !");
  for (int i = 0; i < 10; ++i) tl->triggered();
  EXPECT_TRUE(vehicle->activeSelf());
  EXPECT_FALSE(bus->activeSelf());
}

TEST_F(NewTown22, ASecondRouteComponentReplacesTheFirst) {
  ft::GameObject& second = object("SecondNewTown");
  auto& nl2 = second.addComponent<NewlevelsLogic>();
  frames(2);
  // The newer component takes over the shared instance, and the object of the first is gone from
  // the world, so a pointer to nl must not be used from here on.
  EXPECT_EQ(NewlevelsLogic::instance.get(), &nl2);
  EXPECT_FALSE(world.findByPath("/NewTownLogic"));
}

}  // namespace
}  // namespace game::test
