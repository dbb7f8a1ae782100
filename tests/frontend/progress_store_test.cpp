// The saved progress: the first-run set-up, the keys every value lives under, and the cash rules.
#include <climits>

#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/core/check1.h"
#include "game/core/playerPrefz.h"

namespace fttest {
namespace {

using game::playerPrefz;

// The world and the store come from FrontendWorld. The tests write through playerPrefz and read
// the raw store, or the other way round, so a setter and a getter that agree on a wrong key still
// fail.
class ProgressStore : public FrontendWorld {};

TEST_F(ProgressStore, FreshInstallGetsOneLevelVehicleAndItemAndButtonControls) {
  // The set-up must not have run yet; otherwise the entries below could come from an earlier call.
  EXPECT_FALSE(store->hasKey("initOnce"));
  playerPrefz::onceInADevice();

  struct Entry {
    const char* key;
    int value;
  };
  // Only the first element has to name Entry: it fixes the element type of the list, and the bare
  // braces after it convert to that.
  for (Entry e : {Entry{"initOnce", 100},
                  {"OPENLEVELS", 1},
                  {"CURRENTLEVEL1", 1},
                  {"GUNS0", 10},
                  {"ITEMS0", 10},
                  {"ppVids1", 2},
                  {"ppVids2", 6}}) {
    EXPECT_TRUE(store->hasKey(e.key)) << e.key;
    // The fallback -999 matches none of the expected values, so a missing key cannot pass as a
    // stored one.
    EXPECT_EQ(store->getInt(e.key, -999), e.value) << e.key;
  }
  // The rest comes from the defaults, not from written keys.
  EXPECT_FALSE(store->hasKey("CASH"));
  // No key is written, yet getstrbutton() gives 1 below, so button controls rest on the getter's
  // own default. Storing a value here during set-up would break this check.
  EXPECT_FALSE(store->hasKey("steeringbutton"));
  EXPECT_EQ(playerPrefz::getCash(), 0);
  EXPECT_EQ(playerPrefz::getstrbutton(), 1);
  EXPECT_EQ(playerPrefz::getCurrentGun(), 0);
  EXPECT_EQ(playerPrefz::getCurrentITEM(), 0);
  EXPECT_TRUE(playerPrefz::gunIsUnlocked(0));
  EXPECT_FALSE(playerPrefz::gunIsUnlocked(1));
  EXPECT_TRUE(playerPrefz::ITEMIsUnlocked(0));
  EXPECT_EQ(playerPrefz::getCurrentLevel(2), 0);  // nothing writes mode 2
}

// Each value is first moved away from what a fresh install gets, for example OPENLEVELS from 1 to
// 7, so a second set-up that wrote anything again would show.
TEST_F(ProgressStore, SecondSetUpLeavesProgressAlone) {
  playerPrefz::onceInADevice();
  playerPrefz::setOpenLevels(7);
  playerPrefz::setCurrentLevel(1, 5);
  // This puts 0 under GUNS0, which the set-up fills with 10; a repeated write would hand the
  // vehicle back.
  playerPrefz::lockThisGun(0);
  playerPrefz::setCash(350);
  playerPrefz::onceInADevice();
  EXPECT_EQ(playerPrefz::getOpenLevels(), 7);
  EXPECT_EQ(playerPrefz::getCurrentLevel(1), 5);
  EXPECT_FALSE(playerPrefz::gunIsUnlocked(0));
  EXPECT_EQ(playerPrefz::getCash(), 350);
}

TEST_F(ProgressStore, ErasedStoreRunsTheSetUpAgain) {
  playerPrefz::onceInADevice();
  playerPrefz::setOpenLevels(9);
  // Wiping the store removes initOnce along with the progress, so the next call meets the same
  // state as a fresh install and OPENLEVELS goes from 9 to 1.
  store->deleteAll();
  playerPrefz::onceInADevice();
  EXPECT_EQ(playerPrefz::getOpenLevels(), 1);
}

TEST_F(ProgressStore, EveryValueLivesUnderItsKey) {
  EXPECT_EQ(playerPrefz::key("CURRENTLEVEL", 1), "CURRENTLEVEL1");
  // The number is appended in plain decimal, sign included and with no separator, so -2 gives
  // GUNS-2.
  EXPECT_EQ(playerPrefz::key("GUNS", -2), "GUNS-2");
  EXPECT_EQ(playerPrefz::key("sessions", 12), "sessions12");

  struct Case {
    const char* what;
    std::function<void()> write;
    const char* key;
    int value;
  };
  // The rows run in order on one store and some build on the row before: the session row leaves 3
  // under sessions1, so one more session must give 4, and locking vehicle 3 must replace the 10
  // from unlocking it. GUNS and ITEMS without a number hold the selection, while a number after
  // them makes the lock state of that entry.
  const Case cases[] = {
      {"open levels", [] { playerPrefz::setOpenLevels(4); }, "OPENLEVELS", 4},
      {"current level of mode 3", [] { playerPrefz::setCurrentLevel(3, 8); }, "CURRENTLEVEL3", 8},
      {"current level without mode", [] { playerPrefz::setCurrentLevel(6); }, "CURRENTLEVEL", 6},
      {"stored mode", [] { playerPrefz::setMode(2); }, "MODE", 2},
      {"unlock vehicle 3", [] { playerPrefz::unlockThisGun(3); }, "GUNS3", 10},
      {"lock vehicle 3", [] { playerPrefz::lockThisGun(3); }, "GUNS3", 0},
      {"selected vehicle", [] { playerPrefz::setCurrentGun(2); }, "GUNS", 2},
      {"unlock item 4", [] { playerPrefz::unlockThisITEM(4); }, "ITEMS4", 10},
      {"lock item 4", [] { playerPrefz::lockThisITEM(4); }, "ITEMS4", 0},
      {"selected item", [] { playerPrefz::setCurrentITEM(1); }, "ITEMS", 1},
      {"shop vehicle", [] { playerPrefz::setCurrentSword(5); }, "currentSword", 5},
      {"cash", [] { playerPrefz::setCash(120); }, "CASH", 120},
      {"sessions of mode 1", [] { playerPrefz::setSession(1, 3); }, "sessions1", 3},
      {"one more session", [] { playerPrefz::addSession(1); }, "sessions1", 4},
      {"high score of mode 2", [] { playerPrefz::setHIGHSCORE(2, 77); }, "high_score2", 77},
      {"steering wheel", [] { playerPrefz::setstrbutton(0); }, "steeringbutton", 0},
  };
  for (const Case& c : cases) {
    c.write();
    EXPECT_EQ(store->getInt(c.key, -999), c.value) << c.what;
  }
  // The float score has its own key, high_scoref2, beside the integer high_score2 written above.
  // It stays out of the table because the loop reads integers only.
  playerPrefz::setHIGHSCOREf(2, 12.5f);
  EXPECT_FLOAT_EQ(store->getFloat("high_scoref2", -1), 12.5f);
  EXPECT_FLOAT_EQ(playerPrefz::getHIGHSCOREf(2), 12.5f);
}

// Unlocking writes 10, but reading only asks whether the value differs from 0, so 1 and even -3
// count as owned.
TEST_F(ProgressStore, AnyNonZeroStoredValueCountsAsUnlocked) {
  store->setInt("GUNS1", 1);
  store->setInt("ITEMS2", -3);
  EXPECT_TRUE(playerPrefz::gunIsUnlocked(1));
  EXPECT_TRUE(playerPrefz::ITEMIsUnlocked(2));
  store->setInt("GUNS1", 0);
  EXPECT_FALSE(playerPrefz::gunIsUnlocked(1));
}

TEST_F(ProgressStore, SpendingNeverGoesBelowZero) {
  playerPrefz::setCash(200);
  EXPECT_TRUE(playerPrefz::deductCash(200));
  EXPECT_EQ(playerPrefz::getCash(), 0);

  playerPrefz::setCash(200);
  // One more than the balance is refused as a whole: the result is false and the 200 stay, with no
  // part payment.
  EXPECT_FALSE(playerPrefz::deductCash(201));
  EXPECT_EQ(playerPrefz::getCash(), 200);

  // A negative price would pay the player.
  EXPECT_FALSE(playerPrefz::deductCash(-50));
  EXPECT_EQ(playerPrefz::getCash(), 200);
}

TEST_F(ProgressStore, EarningStopsAtTheLargestAmountInsteadOfWrappingNegative) {
  // Ten below the limit, adding 100 would overshoot by 90; the sum has to be capped before it
  // overflows a signed int. The session counter follows the same rule when it already stands at
  // the limit.
  playerPrefz::setCash(INT32_MAX - 10);
  playerPrefz::addCash(100);
  EXPECT_EQ(playerPrefz::getCash(), INT32_MAX);
  playerPrefz::setSession(1, INT32_MAX);
  playerPrefz::addSession(1);
  EXPECT_EQ(playerPrefz::getSession(1), INT32_MAX);
}

TEST_F(ProgressStore, StartUpCheckerLogsTheStoredModeAndLevelsThenSetsUp) {
  // Both values are stored before the scene opens, because the checker reports what it finds at
  // start-up. initOnce is left out, so the same run must also do the first set-up.
  store->setInt("MODE", 2);
  store->setInt("CURRENTLEVEL3", 4);
  scene(R"({"objects": [{"name": "Check", "components": [{"type": "check1"}]}]})", 0);
  frame();
  EXPECT_TRUE(ft::log::capturedContains("stored MODE 2"));
  EXPECT_TRUE(ft::log::capturedContains("mode 3: 4"));
  EXPECT_EQ(store->getInt("initOnce"), 100);
  EXPECT_EQ(playerPrefz::getOpenLevels(), 1);
}

}  // namespace
}  // namespace fttest
