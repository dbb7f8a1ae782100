#include "game/city/taxi_game_flow.h"

#include <algorithm>
#include <memory>
#include <string>

#include "game/action/Character_Controller.h"
#include "game/city/levelTransFlyTaxi.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/player/controller_kit_qdk.h"
#include "game/presentation/cutsceneController.h"
#include "game/utils/smoothFollowPosition.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

ft::Ref<taxi_game_flow> taxi_game_flow::instance;

namespace {
constexpr float kWalkerLift = 1.0f;  // a walker put somewhere drops onto the ground from this high

// How high a walker's pivot stands above its feet (its capsule's bottom), with the capsule's skin:
// a walker put there stands on the ground at once instead of dropping onto it.
float feetAbovePivot(const ft::GameObject& walker) {
  const auto* capsule = walker.getComponent<ft::CharacterController>();
  if (!capsule) return kWalkerLift;
  return std::max(0.0f, capsule->height * 0.5f - capsule->center.y) + capsule->skinWidth;
}

void controls(int set, bool on) {
  if (gameUIController::instance) gameUIController::instance->controls_UI_active(set, on);
}

ft::GameObject* childOf(const ft::Ref<ft::Transform>& parent, int i) {
  if (!parent || i < 0 || static_cast<std::size_t>(i) >= parent->childCount()) return nullptr;
  return &parent->child(static_cast<std::size_t>(i))->gameObject();
}

int countOf(const ft::Ref<ft::Transform>& parent) {
  return parent ? static_cast<int>(parent->childCount()) : 0;
}

void stopWalker(ft::GameObject& walker) {
  auto* c = walker.getComponent<Character_Controller>();
  if (!c) return;
  // A walker already switched off has no capsule to stop; it only stays parked.
  if (walker.activeInHierarchy())
    c->stopPlayer();
  else
    c->setEnabled(false);
}

// Upright at `pos` raised by `lift`, facing the pose's heading.
void placeAt(ft::GameObject& o, const ft::Transform& pos, float lift) {
  o.transform().setPosition(pos.position() + glm::vec3(0.0f, lift, 0.0f));
  o.transform().setEulerAngles({0.0f, pos.eulerAngles().y, 0.0f});
}
}  // namespace

void taxi_game_flow::awake() {
  if (instance && instance.get() != this) {
    ft::log::error("taxi_game_flow: a second flow on {} is ignored", gameObject().path());
    return;
  }
  instance = this;
  const int level = playerPrefz::getCurrentLevel(1);
  ft::Transform& me = transform();
  ft::GameObject* child = level >= 1 && static_cast<std::size_t>(level) <= me.childCount()
                              ? &me.child(static_cast<std::size_t>(level - 1))->gameObject()
                              : nullptr;
  currentLevScr = child ? child->getComponent<levelTransFlyTaxi>() : nullptr;
  // Only the current level's child stays active; a level that is no taxi level (one the host has
  // no child or no step engine for) runs no taxi steps at all.
  for (std::size_t i = 0; i < me.childCount(); ++i)
    me.child(i)->gameObject().setActive(currentLevScr && static_cast<int>(i) == level - 1);
  if (!currentLevScr) {
    ft::log::info("level not found !");
    // No taxi steps here: no patient counter either.
    setPC(0, 0);
    return;
  }
  // The walkers stand at the level's start poses before anything starts: the walking camera takes
  // its heading from its walker when it starts.
  for (const strPoses& p : currentLevScr->startPositions)
    if (p.state == flowSh::player) setPlayerPos(p.index, p.pos.get());
  if (currentLevScr->cutsceneInStart) startSequence(introCutscene());
}

// The level's first cutscene plays before its objective: the objective panel waits until it ends.
ft::Sequence taxi_game_flow::introCutscene() {
  if (!cutsceneController::instance)
    co_await ft::waitUntil([] { return bool(cutsceneController::instance); });
  cutsceneController& cuts = *cutsceneController::instance;
  if (!cuts.cutsceneAvailable()) co_return;
  auto objectiveHeld = std::make_shared<bool>(false);
  cuts.playCutscene([objectiveHeld] {
    if (!*objectiveHeld) return;
    if (auto* ui = gameUIController::instance.get())
      if (ui->objectivePanel && !gameController::GamePlayOver) ui->objectivePanel->setActive(true);
  });
  while (cuts.playing()) {
    if (auto* ui = gameUIController::instance.get())
      if (ui->objectivePanel && ui->objectivePanel->activeSelf()) {
        ui->objectivePanel->setActive(false);
        *objectiveHeld = true;
      }
    co_await ft::nextFrame();
  }
}

void taxi_game_flow::triggered(ft::GameObject* oth) {
  if (currentLevScr) currentLevScr->triggered(oth);
}

// A level without patients (a total of 0) shows no counter.
void taxi_game_flow::setPC(int a, int b) {
  svPC = b;
  if (patientCountText) patientCountText->gameObject().setActive(b > 0);
  setPC(a);
}

void taxi_game_flow::setPC(int a) {
  if (patientCountText) patientCountText->setText(std::to_string(a) + "/" + std::to_string(svPC));
}

void taxi_game_flow::onDestroy() {
  if (instance.get() == this) instance.reset();
}

int taxi_game_flow::playerCount() const {
  return countOf(players_);
}
int taxi_game_flow::vehicleCount() const {
  return countOf(vehicles_);
}
ft::GameObject* taxi_game_flow::getVehicle(int i) const {
  return childOf(vehicles_, i);
}
ft::GameObject* taxi_game_flow::getPlayer(int i) const {
  return childOf(players_, i);
}

void taxi_game_flow::activeThisPlayer(int num) {
  for (int i = 0; i < playerCount(); ++i) {
    ft::GameObject& walker = *getPlayer(i);
    if (i != num) {
      stopWalker(walker);  // stays where it stands, visible
      continue;
    }
    controls(1, false);
    controls(0, true);
    // A walker who was in a car gets out at its door, not where he got in.
    if (ft::GameObject* car = leftVehicle_.get(); car && !walker.activeSelf()) {
      const controller_kit_qdk::ExitPose out = controller_kit_qdk::exitPose(*car, feetAbovePivot(walker));
      walker.transform().setPosition(out.position);
      walker.transform().setEulerAngles({0.0f, out.yaw, 0.0f});
    }
    leftVehicle_.reset();
    walker.setActive(true);
    if (auto* c = walker.getComponent<Character_Controller>()) c->setEnabled(true);
    if (human_camera)
      if (auto* follow = human_camera->getComponentInChildren<smoothFollowPosition>(true))
        follow->target = &walker.transform();
    if (controller_kit_qdk::instance) controller_kit_qdk::instance->EnableDisable_camera(false);
    activeThisCamera(0);
  }
}

void taxi_game_flow::activeThisVehicle(int num) {
  for (int i = 0; i < vehicleCount(); ++i) {
    ft::GameObject& vehicle = *getVehicle(i);
    if (i != num) {
      controller_kit_qdk::park(&vehicle);
      continue;
    }
    controls(0, false);
    controls(1, true);
    leftVehicle_ = &vehicle;
    // The walker's camera is switched off before the car's cameras come on: one listener at a time.
    activeThisCamera(1);
    if (controller_kit_qdk::instance) controller_kit_qdk::instance->EnableDisable_camera(true);
    vehicle.setActive(true);
    if (controller_kit_qdk::instance)
      controller_kit_qdk::instance->changeVehicle(&vehicle);
    else
      controller_kit_qdk::release(&vehicle);
  }
}

void taxi_game_flow::activeThisCamera(int num) {
  if (num < 0 || static_cast<std::size_t>(num) >= cams_.size() || !cams_[static_cast<std::size_t>(num)]) {
    ft::log::error("taxi_game_flow.activeThisCamera: there is no camera rig {}", num);
    return;
  }
  // The others go off before the chosen one comes on, so that two listeners never hear at once.
  for (std::size_t i = 0; i < cams_.size(); ++i)
    if (cams_[i] && i != static_cast<std::size_t>(num)) cams_[i]->setActive(false);
  cams_[static_cast<std::size_t>(num)]->setActive(true);
}

void taxi_game_flow::disablePlayer(int index) {
  if (ft::GameObject* walker = getPlayer(index)) {
    stopWalker(*walker);
    walker->setActive(false);
  }
}

void taxi_game_flow::disableAllPlayers() {
  for (int i = 0; i < playerCount(); ++i) disablePlayer(i);
}

void taxi_game_flow::disableVehicle(int index) {
  if (ft::GameObject* v = getVehicle(index)) controller_kit_qdk::park(v);
}

void taxi_game_flow::setPlayerPos(int i, ft::Transform* pos) {
  ft::GameObject* walker = getPlayer(i);
  if (!walker || !pos) return;
  placeAt(*walker, *pos, kWalkerLift);
}

void taxi_game_flow::setVehiclePos(int i, ft::Transform* pos, bool active) {
  ft::GameObject* v = getVehicle(i);
  if (!v || !pos) return;
  placeAt(*v, *pos, 2.0f);
  v->setActive(active);
}

FT_COMPONENT(taxi_game_flow) {
  t.staticField("instance", &taxi_game_flow::instance);
  t.field("human_camera", &taxi_game_flow::human_camera);
  t.field("players_", &taxi_game_flow::players_);
  t.field("vehicles_", &taxi_game_flow::vehicles_);
  t.field("cams_", &taxi_game_flow::cams_);
  t.field("currentLevScr", &taxi_game_flow::currentLevScr);
  t.field("triggerPlayer", &taxi_game_flow::triggerPlayer);
  t.field("triggerVehicle", &taxi_game_flow::triggerVehicle);
  t.field("patientCountText", &taxi_game_flow::patientCountText);
  t.field("svPC", &taxi_game_flow::svPC);
  t.method("triggered", &taxi_game_flow::triggered);
  t.method("setPC", static_cast<void (taxi_game_flow::*)(int, int)>(&taxi_game_flow::setPC));
  t.method("setPCServed", static_cast<void (taxi_game_flow::*)(int)>(&taxi_game_flow::setPC));
  t.method("activeThisPlayer", &taxi_game_flow::activeThisPlayer);
  t.method("activeThisVehicle", &taxi_game_flow::activeThisVehicle);
  t.method("activeThisCamera", &taxi_game_flow::activeThisCamera);
  t.method("disableAllPlayers", &taxi_game_flow::disableAllPlayers);
  t.method("disablePlayer", &taxi_game_flow::disablePlayer);
  t.method("disableVehicle", &taxi_game_flow::disableVehicle);
  t.method("getVehicle", &taxi_game_flow::getVehicle);
}

}  // namespace game
