/*
 * Runs a level driven in two vehicles with a cutscene between them. The calls must come in order:
 * stoppedAtLocation freezes timer and fuel and starts the cutscene, next_2 resumes play in the
 * second vehicle, and stoppedAtLocation2 pays and passes the level. A delayed sequence takes the
 * first vehicle away during the cutscene, and afterStopPending_ tells next_2 whether that has
 * happened yet. Stage poses are children of parent transforms, picked by level minus firstLevel.
 */
#include "game/player/vehicleSwitchGame.h"

#include "game/core/cashHandler.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/core/timeController.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/fuelHandling.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace game {

namespace {
void show(ft::GameObject* o, bool on) {
  if (o) o->setActive(on);
}
void pay(int cash) {
  if (auto* c = cashHandler::instance.get()) c->addCash(cash);
}
}  // namespace

void vehicleSwitchGame::awake() {
  instance = this;
}

ft::Transform* vehicleSwitchGame::stageChild(const ft::Ref<ft::Transform>& parent) const {
  ft::Transform* p = parent.get();
  // With firstLevel 20, level 23 uses child 3. A level below firstLevel or past the last child
  // gives nullptr, and callers then leave positions as they are. The sign is checked before the
  // cast, which would turn -1 into a huge index.
  const int index = level - firstLevel;
  if (!p || index < 0 || std::size_t(index) >= p->childCount()) return nullptr;
  return p->child(std::size_t(index));
}

void vehicleSwitchGame::start() {
  // The level being played: the level controller's, read from the level mode's store key as every
  // other level component does.
  if (auto* gc = gameController::instance.get())
    level = gc->currentLevel;
  else
    level = playerPrefz::getCurrentLevel(1);
  if (ft::Transform* pose = stageChild(TransformsLevelStart); pose && !vehicles_.empty())
    if (ft::GameObject* v = vehicles_[0].get()) {
      // The first vehicle takes both position and heading from the stage's pose.
      v->transform().setPosition(pose->position());
      v->transform().setRotation(pose->rotation());
    }
  // The second vehicle waits out of play until it is placed at the first stop.
  if (vehicles_.size() > 1) show(vehicles_[1].get(), false);
  if (ft::Transform* things = TransformsLevelThings.get())
    for (std::size_t i = 0; i < things->childCount(); ++i)
      things->child(i)->gameObject().setActive(int(i) == level - firstLevel);
  if (ft::Transform* a = stageChild(TransformsA); a && checkCyl1.get()) checkCyl1->setPosition(a->position());
}

void vehicleSwitchGame::stoppedAtLocation() {
  // The marker is switched off so that the vehicle standing in it cannot set off the stop again.
  if (auto* c = checkCyl1.get()) c->gameObject().setActive(false);
  if (auto* ui = gameUIController::instance.get()) ui->hideControls();
  // The clock stands still until next_2 starts it again, so the cutscene costs no level time.
  if (auto* timer = timeController::instance.get()) timer->start_ = false;
  show(cutscene_go.get(), true);
  // Stays true while the sequence waits; next_2 reads it to see whether the first vehicle still
  // has to be removed.
  afterStopPending_ = true;
  afterStop_ = startSequence(afterStop());
  // Burning stays off through the cutscene. The refill in leaveFirstVehicle works regardless,
  // since pause only stops consumption.
  if (auto* fuel = fuelHandling::instance.get()) fuel->pause = true;
}

ft::Sequence vehicleSwitchGame::afterStop() {
  co_await ft::wait(kCameraOffDelay);
  // Cleared before the work, so a later next_2 does not remove the vehicle and refill a second
  // time.
  afterStopPending_ = false;
  if (auto* kit = controller_kit_qdk::instance.get()) kit->EnableDisable_camera(false);
  leaveFirstVehicle();
}

void vehicleSwitchGame::leaveFirstVehicle() {
  if (!vehicles_.empty()) show(vehicles_[0].get(), false);
  // The tank is shared through the fuelHandling instance, so filling it here gives the second
  // vehicle a full one. refill also re-arms the empty-tank failure.
  if (auto* fuel = fuelHandling::instance.get()) fuel->refill();
}

void vehicleSwitchGame::next_2() {
  // A cutscene skipped within the first 1.111 s: the driving cameras must not go off after the
  // second vehicle is driven, so the first vehicle leaves now.
  if (afterStopPending_) {
    afterStopPending_ = false;
    // Stopping the sequence is what prevents its camera switch-off from arriving after the cameras
    // are turned on below.
    stopSequence(afterStop_);
    leaveFirstVehicle();
  }
  if (auto* timer = timeController::instance.get()) timer->start_ = true;
  if (auto* fuel = fuelHandling::instance.get()) fuel->pause = false;
  if (auto* kit = controller_kit_qdk::instance.get()) kit->EnableDisable_camera(true);
  if (auto* ui = gameUIController::instance.get()) ui->showControls();
  changeVehicle(0);
  // The second marker moves to this stage's B pose, the goal for the second vehicle.
  if (ft::Transform* b = stageChild(TransformsB); b && checkCyl2.get()) checkCyl2->setPosition(b->position());
  pay(kStopPay);
}

// The argument is ignored: the change is always from vehicle 0 to vehicle 1. Without a second
// vehicle the first is still hidden and nothing else happens.
void vehicleSwitchGame::changeVehicle(int) {
  if (!vehicles_.empty()) show(vehicles_[0].get(), false);
  ft::GameObject* second = vehicles_.size() > 1 ? vehicles_[1].get() : nullptr;
  if (!second) return;
  if (ft::Transform* a = stageChild(TransformsA)) {
    // Placed at the first stop, raised by kSecondVehicleRaise and turned half round: a yaw of 90
    // becomes -90. This is done while the vehicle is still inactive, so it appears in the right
    // place.
    second->transform().setPosition(a->position() + glm::vec3(0, kSecondVehicleRaise, 0));
    second->transform().setEulerAngles(a->eulerAngles() - glm::vec3(0, 180, 0));
  }
  second->setActive(true);
  startSequence(releaseLater());
  if (auto* kit = controller_kit_qdk::instance.get()) kit->changeVehicle(second);
}

// Gives the placed vehicle one second before physics takes it over.
ft::Sequence vehicleSwitchGame::releaseLater() {
  co_await ft::wait(1.0);
  one1();
}

void vehicleSwitchGame::one1() {
  ft::GameObject* second = vehicles_.size() > 1 ? vehicles_[1].get() : nullptr;
  if (!second) return;
  // Has an effect only if the body was kinematic until now; changeVehicle does not make it so.
  if (auto* body = second->getComponent<ft::Rigidbody>()) body->isKinematic = false;
}

void vehicleSwitchGame::stoppedAtLocation2() {
  if (auto* kit = controller_kit_qdk::instance.get(); kit && vehicles_.size() > 1)
    kit->stopThisCar(vehicles_[1].get());
  // The second payment of the level; next_2 made the first, so a full run earns twice kStopPay.
  pay(kStopPay);
  if (auto* gc = gameController::instance.get()) gc->LevelPassed(1.0f);
}

FT_COMPONENT(vehicleSwitchGame) {
  t.staticField("instance", &vehicleSwitchGame::instance);
  t.field("vehicles_", &vehicleSwitchGame::vehicles_);
  t.field("cutscene_go", &vehicleSwitchGame::cutscene_go);
  t.field("TransformsLevelStart", &vehicleSwitchGame::TransformsLevelStart);
  t.field("TransformsA", &vehicleSwitchGame::TransformsA);
  t.field("TransformsB", &vehicleSwitchGame::TransformsB);
  t.field("TransformsLevelThings", &vehicleSwitchGame::TransformsLevelThings);
  t.field("checkCyl1", &vehicleSwitchGame::checkCyl1);
  t.field("checkCyl2", &vehicleSwitchGame::checkCyl2);
  t.field("level", &vehicleSwitchGame::level);
  t.field("firstLevel", &vehicleSwitchGame::firstLevel);
  t.method("stoppedAtLocation", &vehicleSwitchGame::stoppedAtLocation);
  t.method("next_2", &vehicleSwitchGame::next_2);
  t.method("stoppedAtLocation2", &vehicleSwitchGame::stoppedAtLocation2);
  t.method("changeVehicle", &vehicleSwitchGame::changeVehicle);
  t.method("one1", &vehicleSwitchGame::one1);
}

}  // namespace game
