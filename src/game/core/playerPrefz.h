// The gateway to the player's saved progress. Every value is one entry of the engine's store; no
// copy is kept here: each read goes to the store and each write goes straight to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/object.h"

namespace ft {
class Store;
}

namespace game {

class playerPrefz : public ft::Component {
 public:
  // Key names.
  static constexpr std::string_view INIT_ONCE = "initOnce";
  static constexpr std::string_view OPENLEVELS = "OPENLEVELS";
  static constexpr std::string_view CURRENTLEVEL = "CURRENTLEVEL";
  static constexpr std::string_view MODE = "MODE";
  static constexpr std::string_view GUNS = "GUNS";
  static constexpr std::string_view ITEMS = "ITEMS";
  static constexpr std::string_view CURRENT_SWORD = "currentSword";
  static constexpr std::string_view CASH = "CASH";
  static constexpr std::string_view SESSIONS = "sessions";
  static constexpr std::string_view HIGH_SCORE = "high_score";
  static constexpr std::string_view HIGH_SCOREF = "high_scoref";
  static constexpr std::string_view STEERING_BUTTON = "steeringbutton";
  static constexpr std::string_view PP_VIDS = "ppVids";
  static constexpr std::string_view GAME_TYPE = "Game Type";
  static constexpr std::string_view MY_LEVEL = "MyLevel";
  static constexpr std::string_view ALL_SWORDS = "AllSwords";
  static constexpr std::string_view ALL_AXES = "AllAxes";
  static constexpr std::string_view CURRENT_AXE = "currentAxe";

  // A per-index key: the prefix followed directly by the index in decimal ("CURRENTLEVEL1",
  // "GUNS-2").
  static std::string key(std::string_view prefix, int32_t index);

  // The first-run set-up; does nothing once "initOnce" exists.
  static void onceInADevice();

  static int32_t getOpenLevels();
  static void setOpenLevels(int32_t num);
  static int32_t getCurrentLevel(int32_t mode);
  static void setCurrentLevel(int32_t mode, int32_t num);
  static int32_t getCurrentLevel();
  static void setCurrentLevel(int32_t num);
  static int32_t getMode();
  static void setMode(int32_t num);

  static bool gunIsUnlocked(int32_t i);
  static void unlockThisGun(int32_t i);
  static void lockThisGun(int32_t i);
  static int32_t getCurrentGun();
  static void setCurrentGun(int32_t x);

  static bool ITEMIsUnlocked(int32_t i);
  static void unlockThisITEM(int32_t i);
  static void lockThisITEM(int32_t i);
  static int32_t getCurrentITEM();
  static void setCurrentITEM(int32_t x);

  static int32_t getCurrentSword();
  static void setCurrentSword(int32_t x);

  static int32_t getCash();
  static void setCash(int32_t cashi);
  static void addCash(int32_t cashi);
  // False (and nothing changes) when the cash is less than `ded`.
  static bool deductCash(int32_t ded);
  // A purchase: takes `price` from the cash and unlocks vehicle (item) `i` in one store
  // transaction, so neither happens without the other. False, and nothing changes, when the cash
  // is short, the price is negative or the store could not commit.
  static bool buyGun(int32_t i, int32_t price);
  static bool buyITEM(int32_t i, int32_t price);

  static int32_t getSession(int32_t x);
  static void setSession(int32_t x, int32_t value);
  static void addSession(int32_t x);

  static int32_t getHIGHSCORE(int32_t mode);
  static void setHIGHSCORE(int32_t mode, int32_t value);
  static float getHIGHSCOREf(int32_t mode);
  static void setHIGHSCOREf(int32_t mode, float value);

  // Control scheme: 0 steering wheel, 1 left and right buttons (the default).
  static int32_t getstrbutton();
  static void setstrbutton(int32_t num);

  // The component may sit on a scene object; it has nothing to do when it starts.
  void start() override {}

 private:
  static ft::Store& store();
  static bool buy(const std::string& ownershipKey, int32_t price);
};

}  // namespace game
