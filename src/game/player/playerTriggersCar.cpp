/*
 * Sorts the vehicle's contacts by tag and layer and passes each to a mission singleton, the fuel
 * tank or a partner call. All contact handlers and the dwell timer stop while disabled is set.
 * Trigger contacts test the touched object for zones and pick-ups, but the carrying body for
 * pedestrians and coins. Apart from contacts, update runs the dwell timer, and two methods attach
 * and remove a waypoint driver.
 */
#include "game/player/playerTriggersCar.h"

#include "game/player/fuelHandling.h"

#include <string>

#include "game/city/citizenWanders.h"
#include "game/city/taxi_game_flow.h"
#include "game/core/gameController.h"
#include "game/frontend/partnerCalls.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/TransportLevel.h"
#include "game/player/bridgeUtils.h"
#include "game/player/fuelHandling.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {
constexpr float kDeafTime = 3.0f;
constexpr int kTrafficLayer = 13;
constexpr float kWreckDelay = 0.3f;

// The object that carries a collider: its body's object (a collider on a child of a body belongs
// to the body's object), else the collider's own object.
ft::GameObject& carrierOf(ft::Collider& c) {
  // A wheel or door collider may lack the tag that its body's object has, so the body is asked
  // first.
  if (ft::Rigidbody* rb = c.attachedRigidbody()) return rb->gameObject();
  return c.gameObject();
}

// A pedestrian run over: its own hit handling (the level fails through it).
void hitCitizen(ft::GameObject& citizen) {
  if (auto* c = citizen.getComponent<citizenWanders>()) c->takar();
}

void toFarmingTool(bool val) {
  // The farming controller is reached through bridgeUtils; if either is absent the call does
  // nothing.
  if (FarmingGameController* farming =
          bridgeUtils::instance ? bridgeUtils::instance->farmingContScr.get() : nullptr)
    farming->buttonEnable_tool(val);
}
}  // namespace

// Only schedules the clearing of disabled and does not set it, so the deaf period exists only if
// the flag is already true by then.
void playerTriggersCar::start() {
  invoke("Disable", kDeafTime);
}

void playerTriggersCar::Disable() {
  disabled = false;
}

void playerTriggersCar::update() {
  // The timer needs cantDamage to be set from outside this class's methods; here it is only
  // cleared, by fail.
  if (!cantDamage || disabled) return;
  timex += ft::Time::deltaTime();
  if (timex > timeLimit) {
    // The report goes out before fail resets the timer. With the default limit of 2.6 s and frames
    // of 0.5 s, it comes on the sixth frame, when timex is 3.0.
    if (taxi_game_flow::instance) taxi_game_flow::instance->triggered(temp.get());
    fail();
  }
}

void playerTriggersCar::onTriggerEnter(ft::Collider& other) {
  if (disabled) return;
  ft::GameObject& o = other.gameObject();
  if (o.compareTag("trigger")) toFarmingTool(true);
  if (o.compareTag("trigger2") && TransportLevel::instance) TransportLevel::instance->triggered();
  if (o.compareTag("fuel")) {
    // The can is switched off before the refill, so it cannot be collected again while inactive.
    o.setActive(false);
    if (auto* fuel = fuelHandling::instance.get()) fuel->refill();
  }
  if (o.compareTag("trap") && gameController::instance)
    gameController::instance->delayGameOver(kWreckDelay, "You wrecked your vehicle!");
  // From here on the tags are read from the carrier, so a pedestrian's limb collider still counts
  // as the pedestrian.
  ft::GameObject& carrier = carrierOf(other);
  if (carrier.compareTag("citizen")) {
    ft::log::info("playerTriggersCar: hit citizen {}", carrier.path());
    hitCitizen(carrier);
  }
  if (carrier.compareTag("coin")) partner::call("tankt_main_cont", "itemPicked", &carrier.transform());
}

void playerTriggersCar::onTriggerExit(ft::Collider& other) {
  if (disabled) return;
  if (other.gameObject().compareTag("trigger")) toFarmingTool(false);
}

void playerTriggersCar::onCollisionEnter(const ft::Collision& c) {
  // Contacts without a body object, and those made while disabled, go no further.
  if (disabled || !c.bodyObject) return;
  ft::GameObject& other = c.gameObject();
  if (other.compareTag("citizen")) {
    hitCitizen(other);
  } else if (other.layer() == kTrafficLayer) {
    partner::call("tankt_main_cont", "trafficCollision", &other);
  } else if (other.compareTag("item")) {
    partner::call("tankt_traffic", "re_use_vehicleB", &other, 4);
    partner::call("tankt_main_cont", "itemPicked", &other);
  }
}

void playerTriggersCar::colorSprite(bool val) {
  if (spr) spr->color = val ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 1, 1, 1);
}

// Ends the dwell and clears timex, so that the next dwell counts from zero. It reports no level
// failure itself.
void playerTriggersCar::fail() {
  cantDamage = false;
  timex = 0.0f;
  colorSprite(false);
}

void playerTriggersCar::AI_WayPoint() {
  auto* car = getComponent<ft::CarController>();
  if (!car) {
    ft::log::error("playerTriggersCar.AI_WayPoint: {} has no CarController", gameObject().path());
    return;
  }
  CurrentAIPlayer = &ft::WaypointDriver::attach(*car, WayPoints.get());
}

// The driver is destroyed before the reference is dropped, since the reference is what leads to
// it. Calling this with no driver attached is harmless.
void playerTriggersCar::Destroy_AI() {
  if (CurrentAIPlayer) ft::World::current().destroy(*CurrentAIPlayer);
  CurrentAIPlayer.reset();
}

FT_COMPONENT(playerTriggersCar) {
  t.field("spr", &playerTriggersCar::spr);
  t.field("timeLimit", &playerTriggersCar::timeLimit);
  t.field("WayPoints", &playerTriggersCar::WayPoints);
  t.field("CurrentAIPlayer", &playerTriggersCar::CurrentAIPlayer);
  t.field("disabled", &playerTriggersCar::disabled);
  t.field("cantDamage", &playerTriggersCar::cantDamage);
  t.field("timex", &playerTriggersCar::timex);
  t.field("temp", &playerTriggersCar::temp);
  t.method("Disable", &playerTriggersCar::Disable);
  t.method("colorSprite", &playerTriggersCar::colorSprite);
  t.method("fail", &playerTriggersCar::fail);
  t.method("AI_WayPoint", &playerTriggersCar::AI_WayPoint);
  t.method("Destroy_AI", &playerTriggersCar::Destroy_AI);
}

}  // namespace game
