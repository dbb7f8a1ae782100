/*
 * Routes each payment into a purse held by the component or straight into the stored cash, then
 * redraws the text. Purse money reaches the store when addAllCash() is called.
 */
#include "game/core/cashHandler.h"

#include <climits>
#include <string>

#include "game/core/playerPrefz.h"
#include "platform/reflect.h"

namespace game {

void cashHandler::awake() {
  instance = this;
  refresh();
}

void cashHandler::addCash(int32_t cash) {
  if (sessionCashB) {
    // Added in 64 bits because the 32-bit sum could overflow; the purse then stops at the limit,
    // so 2147483647 + 1 stays 2147483647.
    const int64_t sum = int64_t(thisSessionCash) + cash;
    thisSessionCash = int32_t(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
  } else {
    playerPrefz::addCash(cash);
  }
  refresh();
}

void cashHandler::refresh() {
  ft::Text* t = myCash.get();
  if (!t) return;
  t->setText(sessionCashB ? std::to_string(thisSessionCash) : std::to_string(playerPrefz::getCash()) + "$");
}

void cashHandler::addAllCash() {
  playerPrefz::addCash(thisSessionCash);
}

void cashHandler::addAllCash(int32_t cash) {
  playerPrefz::addCash(cash);
}

FT_COMPONENT(cashHandler) {
  t.staticField("instance", &cashHandler::instance);
  t.field("myCash", &cashHandler::myCash);
  t.field("thisSessionCash", &cashHandler::thisSessionCash);
  t.field("sessionCashB", &cashHandler::sessionCashB);
  t.field("once", &cashHandler::once);
  t.method("addCash", &cashHandler::addCash);
  t.method("refresh", &cashHandler::refresh);
  // The casts pick the overload; the one with an amount gets a name of its own.
  t.method("addAllCash", static_cast<void (cashHandler::*)()>(&cashHandler::addAllCash));
  t.method("addAllCashAmount", static_cast<void (cashHandler::*)(int32_t)>(&cashHandler::addAllCash));
}

}  // namespace game
