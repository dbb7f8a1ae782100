/*
 * Starts a level on foot and later hands control over to the vehicle. start works out levelIndex
 * before init_level, because setPosition picks the start pose by it; init_level then readies the
 * first character, its camera and control set 0. next goes the other way: it hides walker and
 * camera, changes to control set 2, starts the driving kit and then the tool hand-over.
 */
#include "game/player/HumanoidPlayerController.h"

#include "game/action/Character_Controller.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/partnerCalls.h"
#include "game/missions/farmingToolsSelection.h"
#include "game/player/bridgeUtils.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/directionArrowMod.h"
#include "game/utils/smoothFollowPosition.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {

ft::Ref<HumanoidPlayerController> HumanoidPlayerController::instance;

namespace {
void controls(int set, bool on) {
  if (gameUIController::instance) gameUIController::instance->controls_UI_active(set, on);
}
}  // namespace

void HumanoidPlayerController::awake() {
  instance = this;
}

void HumanoidPlayerController::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void HumanoidPlayerController::start() {
  // Level 1 becomes index 0, the first child of startPositions.
  levelIndex = playerPrefz::getCurrentLevel(1) - 1;
  init_level();
  // Follows init_level so that next finds the walker and camera already set up and can switch them
  // off.
  if (directStartTesting) next();
}

void HumanoidPlayerController::init_level() {
  // Without a character the set-up ends here, before the camera and the walking controls are
  // switched on.
  if (!characters || characters->childCount() == 0) {
    ft::log::error("HumanoidPlayerController: no walking character under 'characters'");
    return;
  }
  currentPlayer = &characters->child(0)->gameObject();
  ft::Camera* cam = humanoidCamera ? humanoidCamera->getComponentInChildren<ft::Camera>(true) : nullptr;
  if (auto* walker = currentPlayer->getComponent<Character_Controller>()) {
    walker->ExternalCamera = cam;
    walker->setEnabled(true);
  }
  setPosition();
  if (bridgeUtils::instance && bridgeUtils::instance->directionScr)
    bridgeUtils::instance->directionScr->enableDirectionNavigation();
  if (humanoidCamera) {
    // The follow target is set before the camera object goes active, so the camera has the walker
    // to follow from the start.
    if (auto* follow = humanoidCamera->getComponentInChildren<smoothFollowPosition>(true))
      follow->target = &currentPlayer->transform();
    humanoidCamera->setActive(true);
  }
  controls(0, true);
}

void HumanoidPlayerController::setPosition() {
  if (!currentPlayer) return;
  // A level without a pose leaves the walker where the scene put it, and the rest of init_level
  // still runs. The log adds the one back to name the level by its usual number.
  if (!startPositions || levelIndex < 0 ||
      static_cast<std::size_t>(levelIndex) >= startPositions->childCount()) {
    ft::log::error("HumanoidPlayerController: no start pose for level {}", levelIndex + 1);
    return;
  }
  const ft::Transform& pose = *startPositions->child(static_cast<std::size_t>(levelIndex));
  currentPlayer->transform().setPosition(pose.position());
  currentPlayer->transform().setRotation(pose.rotation());
}

void HumanoidPlayerController::next() {
  // The walker is swapped once per level: a second entry would restart the tractor music and
  // set the first farming task again over the running one.
  if (inVehicle_) return;
  inVehicle_ = true;
  if (humanoidCamera) humanoidCamera->setActive(false);
  if (currentPlayer) currentPlayer->setActive(false);
  controls(0, false);
  // The music changes only when both the sound source and the tractor clip are there; otherwise
  // whatever is playing goes on.
  if (gameController* gc = gameController::instance.get(); gc && gc->bgSound && gc->Tractorsound) {
    gc->bgSound->clip = gc->Tractorsound;
    gc->bgSound->play();
  }
  controls(2, true);
  // A missing driving kit is logged but does not end the method, so the tool hand-over below is
  // still reached.
  if (controller_kit_qdk::instance)
    controller_kit_qdk::instance->startCarLevel(playerPrefz::getCurrentGun());
  else
    ft::log::error("HumanoidPlayerController.next: the scene has no driving kit");
  // Comes after startCarLevel, so the tool task and its pointer are set once the vehicle has been
  // started.
  if (farmingToolsSelection* tools = partner::active(farmingToolsSelection::instance)) tools->AllSet();
}

FT_COMPONENT(HumanoidPlayerController) {
  t.staticField("instance", &HumanoidPlayerController::instance);
  t.field("humanoidCamera", &HumanoidPlayerController::humanoidCamera);
  t.field("characters", &HumanoidPlayerController::characters);
  t.field("startPositions", &HumanoidPlayerController::startPositions);
  t.field("currentPlayer", &HumanoidPlayerController::currentPlayer);
  t.field("directStartTesting", &HumanoidPlayerController::directStartTesting);
  t.field("levelIndex", &HumanoidPlayerController::levelIndex);
  t.method("init_level", &HumanoidPlayerController::init_level);
  t.method("setPosition", &HumanoidPlayerController::setPosition);
  t.method("next", &HumanoidPlayerController::next);
}

}  // namespace game
