// The shop: browsing, what an entry on show offers, buying with exact and short cash, selecting,
// the buy offer of a vehicle lock, the item step and the cash videos.
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/shop_script.h"
#include "game/player/thisGameVehicleLock.h"

namespace fttest {
namespace {

using game::playerPrefz;
using game::shop_script;

// The lists run in parallel: child i of Vehicles, pricesWeapons[i] and weaponInfo[i] describe the
// same vehicle, so adding one means extending all three. nextTask points back at the shop's own
// zNextShop, and /ItemStep coming on tells the tests that the event was raised. The Analytics
// object is there for the selection events that count() looks up. Panels that a test expects to
// open start inactive.
constexpr const char* kShopScene = R"({"objects": [
  {"name": "Analytics", "components": [{"type": "ZEPAnalyticsManager"}]},
  {"name": "Vehicles", "children": [{"name": "V0"}, {"name": "V1"}, {"name": "V2"}]},
  {"name": "Shop", "components": [{"type": "shop_script", "listWeapons": "/Vehicles",
     "Sprt_accelration": "/Bars/Acc@Image", "Sprt_handling": "/Bars/Hand@Image", "Sprt_speed": "/Bars/Speed@Image",
     "accelerationValue": "/Bars/AccN@Text", "handlingValue": "/Bars/HandN@Text", "speedValue": "/Bars/SpeedN@Text",
     "pricesWeapons": [0, 300, 500], "buyButton": "/Buy", "priceimage": "/PriceTag", "selectButton": "/Select",
     "selected": "/Selected", "lockImage": "/Lock", "playButton": "/Play", "Shop_panel": "/Panel",
     "loadingScreen": "/Loading", "Price": "/PriceTag/Price@Text", "buyMSG": "/BuyPanel/Msg@Text",
     "buyPanel": "/BuyPanel", "No_Coinpanel": "/NoCash", "myCash": "/Cash@Text", "itemsTypes": 1,
     "weaponInfo": [{"damage": 0.5, "staminaCost": 0.6, "third": 0.4}, {"damage": 0.7, "staminaCost": 0.4, "third": 0.6},
                    {"damage": 0.35, "staminaCost": 0.8, "third": 0.9}],
     "GallonsParent": "/Items", "nextShop": ["/ItemStep"], "listShop": ["/Panel"],
     "nextTask": [{"target": "/Shop@shop_script", "method": "zNextShop"}]}]},
  {"name": "Bars", "children": [
    {"name": "Acc", "components": [{"type": "Image"}]}, {"name": "Hand", "components": [{"type": "Image"}]},
    {"name": "Speed", "components": [{"type": "Image"}]}, {"name": "AccN", "components": [{"type": "Text"}]},
    {"name": "HandN", "components": [{"type": "Text"}]}, {"name": "SpeedN", "components": [{"type": "Text"}]}]},
  {"name": "Buy", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
  {"name": "PriceTag", "children": [{"name": "Price", "components": [{"type": "Text"}]}]},
  {"name": "Select"}, {"name": "Selected"}, {"name": "Lock"}, {"name": "Play"}, {"name": "Panel"},
  {"name": "Loading", "active": false}, {"name": "ItemStep", "active": false},
  {"name": "BuyPanel", "active": false, "children": [{"name": "Msg", "components": [{"type": "Text"}]}]},
  {"name": "NoCash", "active": false},
  {"name": "Cash", "components": [{"type": "Text"}]},
  {"name": "Items", "children": [{"name": "I0", "children": [{"name": "Face"}, {"name": "Lock"}]},
                                 {"name": "I1", "children": [{"name": "Face"}, {"name": "Lock"}]}]}
]})";

// Opens the shop with a chosen balance and last selection, and reads the result from the scene
// objects, so the tests check what the player would see as well as what is stored.
class Shop : public FrontendWorld {
 protected:
  shop_script& open(int cash = 0, int lastSelected = 0) {
    // Cash and selection are stored before the scene is loaded, because the shop takes them up
    // while starting. Each call loads the scene anew, so use the returned reference only until the
    // next one.
    store->setInt("CASH", cash);
    store->setInt("currentSword", lastSelected);
    scene(kShopScene);
    frame();
    return get<shop_script>("/Shop");
  }
  bool on(std::string_view path) { return at(path).activeSelf(); }
  std::string text(std::string_view path) { return get<ft::Text>(path).text(); }
  // Gives the index of the vehicle on show, or -1 if none is. A second active vehicle fails the
  // check inside the loop, as shown is no longer -1 by then.
  int shownVehicle() {
    int shown = -1;
    for (int i = 0; i < 3; ++i)
      if (on("/Vehicles/V" + std::to_string(i))) {
        EXPECT_EQ(shown, -1) << "two vehicles on show";
        shown = i;
      }
    return shown;
  }
};

TEST_F(Shop, OpensOnTheLastSelectedVehicleWithVehicleZeroFree) {
  open(250, 2);
  // Nothing in this test unlocks vehicle 0, so opening the shop must have done it.
  EXPECT_TRUE(playerPrefz::gunIsUnlocked(0));
  EXPECT_EQ(shownVehicle(), 2);
  // The cash label ends in a space, and the comparison includes it.
  EXPECT_EQ(text("/Cash"), "250 ");
  // The bars and the number beside each.
  EXPECT_FLOAT_EQ(get<ft::Image>("/Bars/Acc").fillAmount(), 0.35f);
  EXPECT_FLOAT_EQ(get<ft::Image>("/Bars/Speed").fillAmount(), 0.9f);
  // Vehicle 2 has damage 0.35, staminaCost 0.8 and third 0.9, which feed acceleration, handling
  // and speed in that order. Each bar takes the fraction and each label a hundred times that: 35,
  // 80 and 90.
  EXPECT_EQ(text("/Bars/AccN"), "35");
  EXPECT_EQ(text("/Bars/HandN"), "80");
  EXPECT_EQ(text("/Bars/SpeedN"), "90");
}

TEST_F(Shop, BrowsingWrapsAroundAndEachEntryShowsWhatItOffers) {
  shop_script& s = open();
  struct Step {
    void (shop_script::*move)();
    int shown;
    bool owned;
    const char* price;
  };
  // The walk starts at vehicle 0, so the first left wraps to 2 and the last right wraps from 2 to
  // 0. Only vehicle 0 is owned; the others show their entry from pricesWeapons.
  const Step steps[] = {{&shop_script::left, 2, false, "500"},  {&shop_script::left, 1, false, "300"},
                        {&shop_script::left, 0, true, ""},      {&shop_script::right, 1, false, "300"},
                        {&shop_script::right, 2, false, "500"}, {&shop_script::right, 0, true, ""}};
  for (const Step& step : steps) {
    (s.*step.move)();
    SCOPED_TRACE(step.shown);
    EXPECT_EQ(s.currentItem, step.shown);
    EXPECT_EQ(shownVehicle(), step.shown);
    // An entry offers either select and play or buy, price and lock, never a mix. These objects
    // start active in the scene, so each one that is off was switched off by the shop.
    EXPECT_EQ(on("/Select"), step.owned);
    EXPECT_EQ(on("/Play"), step.owned);
    EXPECT_EQ(on("/Buy"), !step.owned);
    EXPECT_EQ(on("/PriceTag"), !step.owned);
    EXPECT_EQ(on("/Lock"), !step.owned);
    EXPECT_FALSE(on("/Selected"));
    // For an owned vehicle the price tag is hidden, so whatever text it still holds does not
    // matter.
    if (!step.owned) {
      EXPECT_EQ(text("/PriceTag/Price"), step.price);
    }
  }
}

TEST_F(Shop, BuyingWithEnoughCashUnlocksSelectsAndLogs) {
  struct Case {
    int cash, left;
  };
  // Exactly the price, and more.
  for (const Case& c : {Case{500, 0}, Case{600, 100}}) {
    SCOPED_TRACE(c.cash);
    // The event count carries over from the first pass to the second, so each pass compares
    // against its own starting value.
    const int selectsBefore = count("vehicle-3-selected");
    shop_script& s = open(c.cash);
    s.left();  // vehicle 2, 500
    // This only asks; the cash is taken by buyButtonYes() below.
    s.buyButtonFunc();
    EXPECT_TRUE(on("/BuyPanel"));
    EXPECT_EQ(text("/BuyPanel/Msg"), "Do you want to purchase this item for 500?");
    s.buyButtonYes();
    EXPECT_EQ(playerPrefz::getCash(), c.left);
    EXPECT_TRUE(playerPrefz::gunIsUnlocked(2));
    // A purchase also selects: the choice is saved as the vehicle to drive under GUNS and as the
    // one the shop opens on under currentSword.
    EXPECT_EQ(store->getInt("GUNS"), 2);
    EXPECT_EQ(store->getInt("currentSword"), 2);
    EXPECT_FALSE(on("/BuyPanel"));
    EXPECT_FALSE(on("/NoCash"));
    EXPECT_TRUE(on("/Select"));
    EXPECT_FALSE(on("/Buy"));
    EXPECT_EQ(text("/Cash"), std::to_string(c.left) + " ");
    // Event names count from one, so vehicle index 2 is logged as vehicle-3.
    EXPECT_EQ(count("vehicle-3-selected"), selectsBefore + 1);
    // Drops the unlock made in this pass. open() resets only the cash and the last selection, so
    // without this the second pass would find vehicle 2 already owned and have nothing to buy.
    store->deleteAll();
  }
}

TEST_F(Shop, ShortCashChangesNothingAndShowsTheNoCashPanel) {
  // One short of the 500 that vehicle 2 costs.
  shop_script& s = open(499);
  s.left();
  // Called without opening the offer first: the balance is checked at the moment of confirming,
  // not when the question is shown.
  s.buyButtonYes();
  EXPECT_TRUE(on("/NoCash"));
  EXPECT_EQ(playerPrefz::getCash(), 499);
  EXPECT_FALSE(playerPrefz::gunIsUnlocked(2));
  // A refused purchase must not select either, so the key has to be absent rather than hold an old
  // value.
  EXPECT_FALSE(store->hasKey("GUNS"));
  EXPECT_EQ(count("vehicle-3-selected"), 0);
  s.okybutton();
  EXPECT_FALSE(on("/NoCash"));
  s.buyButtonNo();
  EXPECT_FALSE(on("/BuyPanel"));
}

TEST_F(Shop, PlaySelectsAndRaisesTheNextStepAndAnItemChoiceRaisesItAgain) {
  shop_script& s = open(0);
  s.PLAY_BUTTON();
  EXPECT_TRUE(on("/Loading"));
  EXPECT_FALSE(on("/Panel"));
  // The fallback -1 tells a saved choice of vehicle 0 from no saved choice at all.
  EXPECT_EQ(store->getInt("GUNS", -1), 0);
  EXPECT_EQ(count("vehicle-1-selected"), 1);
  EXPECT_TRUE(on("/ItemStep"));
  // Switched off by hand, so that the item choice below can be seen to raise the step a second
  // time.
  at("/ItemStep").setActive(false);
  s.buttonGallon(1);
  EXPECT_EQ(store->getInt("ITEMS"), 1);
  EXPECT_TRUE(on("/ItemStep"));
  // Item locks: item 0 is owned after the first run's set-up, item 1 is not.
  playerPrefz::unlockThisITEM(0);
  // Redraws the lock pictures from the store. Both Lock children start active, so I0's going off
  // proves that the refresh read the unlock just written.
  s.buttonGallonRefreshold1();
  EXPECT_FALSE(on("/Items/I0/Lock"));
  EXPECT_TRUE(on("/Items/I1/Lock"));
}

// The lock borrows the shop's purchase path: CheckBike() sets the shop's item kind and index, and
// the same buyButtonYes() then unlocks an item instead of a vehicle.
TEST_F(Shop, TheVehicleLockOfferUnlocksTheOfferedItemAndReleasesTheBike) {
  shop_script& s = open(400);
  ft::GameObject& lockObject = world->createObject("BikeLock");
  auto& lock = lockObject.addComponent<game::thisGameVehicleLock>();
  ft::GameObject& bikes = world->createObject("Bikes");
  // B0 only takes up place 0, so that B1 is child 1 and the offer can be told from a default
  // index.
  world->createObject("B0", &bikes.transform());
  ft::GameObject& b1 = world->createObject("B1", &bikes.transform());
  // The lock is created in code, so its references have to be filled in before CheckBike() uses
  // them.
  lock.mainBikes = &bikes.transform();
  lock.shopScript = &s;
  lock.rideButton = &world->createObject("Ride");
  lock.buyButton = &at("/Buy");
  lock.CheckBike(&b1.transform());
  // The scene starts with kind 1, so the 3 comes from the lock. The price of 300 is
  // pricesWeapons[1], picked by the bike's child index.
  EXPECT_EQ(s.itemsTypes, 3);
  EXPECT_EQ(s.currentItem, 1);
  EXPECT_EQ(text("/Buy/Label"), "300");
  EXPECT_TRUE(on("/Buy"));
  EXPECT_FALSE(lock.rideButton->activeSelf());
  s.buyButtonYes();
  EXPECT_EQ(playerPrefz::getCash(), 100);
  // ITEMS1 is unlocked and GUNS1 is not, although both share index 1; the item kind decides which
  // of the two is written. The balance goes from 400 to 100.
  EXPECT_TRUE(playerPrefz::ITEMIsUnlocked(1));
  EXPECT_FALSE(playerPrefz::gunIsUnlocked(1));
  // Standing at the bike, the offer turns from buy to ride at once.
  EXPECT_TRUE(lock.rideButton->activeSelf());
  EXPECT_FALSE(on("/Buy"));
}

TEST_F(Shop, CashVideosPayOnlyWhenEarnedAndOnlyOneRedraws) {
  // The ads object lets the test decide when a video ends and whether the reward was earned.
  AdsWatch& ads = addAdsManager();
  shop_script& s = open(50);
  s.watchVideo();
  ads.finishVideo(false);
  EXPECT_EQ(playerPrefz::getCash(), 50);
  s.watchVideo();
  ads.finishVideo(true);
  // An earned video pays 100, while the unfinished one before it paid nothing.
  EXPECT_EQ(playerPrefz::getCash(), 150);
  EXPECT_EQ(text("/Cash"), "150 ");
  s.WatchVideoReward();
  ads.finishVideo(true);
  EXPECT_EQ(playerPrefz::getCash(), 250);
  // WatchVideoReward() pays as well, taking the balance to 250, but leaves the label alone, so it
  // still shows the 150 drawn after the first reward.
  EXPECT_EQ(text("/Cash"), "150 ");
  // A late second answer pays nothing more.
  ads.finishVideo(true);
  // One request pays once: no video was asked for since the last reward, so the balance stays at
  // 250.
  EXPECT_EQ(playerPrefz::getCash(), 250);
}

}  // namespace
}  // namespace fttest
