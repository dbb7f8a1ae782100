/*
 * Reads and writes progress as separate integer or float entries in the current world's store.
 * Getters return a default when an entry is missing, and the plain setters write what they are
 * given without range checks. A bare name and the same name with an index are different entries:
 * GUNS holds the selected gun, while GUNS0 holds whether gun 0 is unlocked. Limits on cash live in
 * addCash, deductCash and buy, so a direct setCash bypasses them.
 */
#include "game/core/playerPrefz.h"

#include <climits>

#include "platform/reflect.h"
#include "platform/store.h"
#include "platform/world.h"

namespace game {

namespace {
// Ownership is read as "not zero", so 10 is only the value written on an unlock; an entry holding
// another nonzero number also counts as unlocked.
constexpr int32_t kUnlocked = 10;
constexpr int32_t kLocked = 0;

// Sums that would leave the 32-bit range stop at its end instead of wrapping round.
int32_t saturatingAdd(int32_t a, int32_t b) {
  // The sum is formed in 64 bits because signed 32-bit overflow is undefined: 2147483647 + 1 is
  // 2147483648 here and comes back as 2147483647.
  int64_t s = int64_t(a) + int64_t(b);
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return int32_t(s);
}
}  // namespace

ft::Store& playerPrefz::store() {
  // Looked up on each call instead of being cached, so reads and writes follow whichever world is
  // current.
  return ft::World::current().store();
}

std::string playerPrefz::key(std::string_view prefix, int32_t index) {
  return std::string(prefix) + std::to_string(index);
}

void playerPrefz::onceInADevice() {
  ft::Store& s = store();
  // Only the presence of the marker counts, not its value. Removing the entry would make the next
  // call write the defaults over existing progress.
  if (s.hasKey(INIT_ONCE)) return;
  s.setInt(INIT_ONCE, 100);
  setOpenLevels(1);
  // Writes CURRENTLEVEL1, the entry of mode 1. The bare CURRENTLEVEL entry stays unset and reads
  // as 0.
  setCurrentLevel(1, 1);
  // Gun 0 and item 0 start unlocked, which matches the selection of 0 that getCurrentGun and
  // getCurrentITEM return before a choice is saved.
  unlockThisGun(0);
  unlockThisITEM(0);
  s.setInt(key(PP_VIDS, 1), 2);
  s.setInt(key(PP_VIDS, 2), 6);
}

int32_t playerPrefz::getOpenLevels() {
  return store().getInt(OPENLEVELS, 0);
}
void playerPrefz::setOpenLevels(int32_t num) {
  store().setInt(OPENLEVELS, num);
}
int32_t playerPrefz::getCurrentLevel(int32_t mode) {
  return store().getInt(key(CURRENTLEVEL, mode), 0);
}
void playerPrefz::setCurrentLevel(int32_t mode, int32_t num) {
  store().setInt(key(CURRENTLEVEL, mode), num);
}
int32_t playerPrefz::getCurrentLevel() {
  return store().getInt(CURRENTLEVEL, 0);
}
void playerPrefz::setCurrentLevel(int32_t num) {
  store().setInt(CURRENTLEVEL, num);
}
int32_t playerPrefz::getMode() {
  return store().getInt(MODE, 0);
}
void playerPrefz::setMode(int32_t num) {
  store().setInt(MODE, num);
}

bool playerPrefz::gunIsUnlocked(int32_t i) {
  return store().getInt(key(GUNS, i), 0) != 0;
}
void playerPrefz::unlockThisGun(int32_t i) {
  store().setInt(key(GUNS, i), kUnlocked);
}
void playerPrefz::lockThisGun(int32_t i) {
  store().setInt(key(GUNS, i), kLocked);
}
int32_t playerPrefz::getCurrentGun() {
  return store().getInt(GUNS, 0);
}
void playerPrefz::setCurrentGun(int32_t x) {
  store().setInt(GUNS, x);
}

bool playerPrefz::ITEMIsUnlocked(int32_t i) {
  return store().getInt(key(ITEMS, i), 0) != 0;
}
void playerPrefz::unlockThisITEM(int32_t i) {
  store().setInt(key(ITEMS, i), kUnlocked);
}
void playerPrefz::lockThisITEM(int32_t i) {
  store().setInt(key(ITEMS, i), kLocked);
}
int32_t playerPrefz::getCurrentITEM() {
  return store().getInt(ITEMS, 0);
}
void playerPrefz::setCurrentITEM(int32_t x) {
  store().setInt(ITEMS, x);
}

int32_t playerPrefz::getCurrentSword() {
  return store().getInt(CURRENT_SWORD, 0);
}
void playerPrefz::setCurrentSword(int32_t x) {
  store().setInt(CURRENT_SWORD, x);
}

int32_t playerPrefz::getCash() {
  return store().getInt(CASH, 0);
}
void playerPrefz::setCash(int32_t cashi) {
  store().setInt(CASH, cashi);
}
void playerPrefz::addCash(int32_t cashi) {
  setCash(saturatingAdd(getCash(), cashi));
}
bool playerPrefz::deductCash(int32_t ded) {
  int32_t cash = getCash();
  // A negative price would pay the player instead of charging them: refuse it.
  if (ded < 0 || cash < ded) return false;
  // The check above leaves ded between 0 and cash, so the result can't overflow or drop below
  // zero: 50 of 50 leaves 0, while 51 is refused without a write.
  setCash(cash - ded);
  return true;
}

bool playerPrefz::buy(const std::string& ownershipKey, int32_t price) {
  const int32_t cash = getCash();
  if (price < 0 || cash < price) return false;
  // With 300 cash and a price of 120 for gun 2, the batch holds CASH = 180 and GUNS2 = 10.
  // Splitting it into deductCash and unlockThisGun would lose the all-or-nothing result.
  const ft::StoreWrite writes[] = {{std::string(CASH), cash - price}, {ownershipKey, kUnlocked}};
  return store().setAll(writes);
}
bool playerPrefz::buyGun(int32_t i, int32_t price) {
  return buy(key(GUNS, i), price);
}
bool playerPrefz::buyITEM(int32_t i, int32_t price) {
  return buy(key(ITEMS, i), price);
}

int32_t playerPrefz::getSession(int32_t x) {
  return store().getInt(key(SESSIONS, x), 0);
}
void playerPrefz::setSession(int32_t x, int32_t value) {
  store().setInt(key(SESSIONS, x), value);
}
void playerPrefz::addSession(int32_t x) {
  // A session that was never saved reads as 0 and becomes 1; a count at the 32-bit maximum stays
  // there.
  setSession(x, saturatingAdd(getSession(x), 1));
}

int32_t playerPrefz::getHIGHSCORE(int32_t mode) {
  return store().getInt(key(HIGH_SCORE, mode), 0);
}
void playerPrefz::setHIGHSCORE(int32_t mode, int32_t value) {
  store().setInt(key(HIGH_SCORE, mode), value);
}
float playerPrefz::getHIGHSCOREf(int32_t mode) {
  // The separate prefix keeps the float score of a mode from sharing an entry with its integer
  // score.
  return store().getFloat(key(HIGH_SCOREF, mode), 0.0f);
}
void playerPrefz::setHIGHSCOREf(int32_t mode, float value) {
  store().setFloat(key(HIGH_SCOREF, mode), value);
}

int32_t playerPrefz::getstrbutton() {
  // The fallback is 1 because 0 is a real choice here, so a missing entry must not read as 0.
  return store().getInt(STEERING_BUTTON, 1);
}
void playerPrefz::setstrbutton(int32_t num) {
  store().setInt(STEERING_BUTTON, num);
}

FT_COMPONENT(playerPrefz) {
  // Read-only views of the main progress values for the inspector and scripts.
  t.staticProperty<int>(
      "openLevels", [] { return playerPrefz::getOpenLevels(); }, nullptr);
  // Shows the entry of mode 1, not the bare CURRENTLEVEL value.
  t.staticProperty<int>(
      "currentLevel", [] { return playerPrefz::getCurrentLevel(1); }, nullptr);
  t.staticProperty<int>(
      "cash", [] { return playerPrefz::getCash(); }, nullptr);
  t.staticProperty<int>(
      "steering", [] { return playerPrefz::getstrbutton(); }, nullptr);
}

}  // namespace game
