/*
 * Sets a farm level up in start() and then runs it from update(). The record found under
 * levels_transform is copied into tempLevData, and its own field, if set, replaces the scene's;
 * only then do farmOperation and farmOpt_filter walk that field, the first hiding the stages and
 * the second showing the starting one. From there update() turns button presses into calls on
 * farmingToolsSelection and flips State_Tool_Play, the static flag that also decides whether
 * CheckPatchedName prunes the tile list.
 */
#include "game/missions/FarmingGameController.h"

#include <cmath>

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/core/timeController.h"
#include "game/missions/farmMaterials.h"
#include "game/missions/farmingToolsSelection.h"
#include "game/player/bridgeUtils.h"
#include "game/utils/VehicleCamera.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

ft::Ref<FarmingGameController> FarmingGameController::instance;
bool FarmingGameController::State_Tool_Play = false;

namespace {
// Gives nullptr when there is no bridge or its farmMatsScr is not a farmMaterials, in which case
// farmOperation leaves the tiles' materials alone.
const farmMaterials* sceneMaterials() {
  if (!bridgeUtils::instance) return nullptr;
  return dynamic_cast<const farmMaterials*>(bridgeUtils::instance->farmMatsScr.get());
}
}  // namespace

// The 0 for an unlisted job makes start() skip farmOperation altogether, so the tile list is not
// filled there either.
int FarmingGameController::materialForType(int typeId) {
  switch (typeId) {
    case 1:
    case 2:
    case 6:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
      return 4;
    default:
      return 0;
  }
}

void FarmingGameController::awake() {
  levelWake();
}

ft::GameObject* FarmingGameController::currentVehicle() const {
  const int i = playerPrefz::getCurrentGun();
  if (i < 0 || static_cast<std::size_t>(i) >= vehicles.size()) return nullptr;
  return vehicles[static_cast<std::size_t>(i)].get();
}

void FarmingGameController::onEnable() {
  levelWake();
  const int i = playerPrefz::getCurrentGun();
  if (ft::GameObject* v = currentVehicle()) v->setActive(true);
  // cameraValues runs parallel to vehicles: x is the distance and y the height for the vehicle at
  // the same index. A list that is too short leaves the camera as it was.
  if (vehicleCamera && i >= 0 && static_cast<std::size_t>(i) < cameraValues.size()) {
    vehicleCamera->distance = cameraValues[static_cast<std::size_t>(i)].x;
    vehicleCamera->height = cameraValues[static_cast<std::size_t>(i)].y;
  }
}

void FarmingGameController::start() {
  // A newer controller replaces the older one. Because the pointer then moves to this object, the
  // test in onDestroy() keeps the old one's destruction from clearing it.
  if (instance && instance.get() != this) ft::destroy(*instance);
  instance = this;
  State_Tool_Play = false;
  once = true;

  if (levels_transform) {
    activateForLevel(*levels_transform, currentLevel);
    // Level 5 is child 4. For level 0 the cast wraps to a huge index, but the range test after it
    // sends that case to nullptr.
    const std::size_t i = static_cast<std::size_t>(currentLevel - 1);
    FGLevel* level = (currentLevel >= 1 && i < levels_transform->childCount())
                         ? levels_transform->child(i)->getComponent<FGLevel>()
                         : nullptr;
    if (level) {
      // Working on a copy keeps later reads, such as getCurrentType(), independent of the level
      // object. Without a record the copy stays as it was, by default with type 0, stage 0 and no
      // timer.
      tempLevData = level->lData;
      if (level->farmLand) mainElements.farmLand = level->farmLand;
    } else
      ft::log::error("FarmingGameController: level {} has no FGLevel under {}", currentLevel,
                     levels_transform->gameObject().path());
  }

  if (tempLevData.useTime && timeController::instance)
    timeController::instance->startTimerLevel(static_cast<float>(tempLevData.time));
  if (const int material = materialForType(tempLevData.typeId); material > 0) farmOperation(material, true);
  farmOpt_filter(tempLevData.startingField);
  cornLevel = tempLevData.cornOpt;

  // Both strings repeat names registered in FT_COMPONENT below, so a renamed method needs all of
  // them changed.
  invokeRepeating("CheckPatchedName", 10.0f, 1.0f);
  invokeRepeating("resumeAudio", 1.0f, 1.0f);

  if (farmingToolsSelection::instance) farmingToolsSelection::instance->truck_ = currentVehicle();
}

void FarmingGameController::onDestroy() {
  if (instance.get() == this) instance.reset();
}

// The second tile stands for the whole field: its child count is taken as the number of stages.
// With fewer than two tiles the answer is 0, and neither stage loop below then touches a child.
int FarmingGameController::stageCount() const {
  ft::Transform* land = mainElements.farmLand.get();
  if (!land || land->childCount() < 2) return 0;
  return static_cast<int>(land->child(1)->childCount());
}

void FarmingGameController::farmOperation(int optNumber, bool disableALL) {
  ft::Transform* land = mainElements.farmLand.get();
  if (!land) return;
  const ft::Material* look = nullptr;
  if (const farmMaterials* mats = sceneMaterials()) look = mats->getMaterial(optNumber);
  const int k = stageCount();
  // The list is rebuilt from the field each time, so tiles dropped by CheckPatchedName come back
  // when farmOperation runs again.
  patchesRefrence.clear();
  patchesRefrence.reserve(land->childCount());
  for (std::size_t t = 0; t < land->childCount(); ++t) {
    ft::Transform* tile = land->child(t);
    patchesRefrence.emplace_back(&tile->gameObject());
    if (look)
      if (auto* r = tile->getComponent<ft::MeshRenderer>()) r->material = *look;
    if (disableALL)
      for (int i = 0; i < k && static_cast<std::size_t>(i) < tile->childCount(); ++i)
        tile->child(static_cast<std::size_t>(i))->gameObject().setActive(false);
  }
}

// Shows one child of each tile and hides its other stages. With 8 stages, 5 leaves just child 5
// on, while 100 (disableAll) matches no index and hides all eight.
void FarmingGameController::farmOpt_filter(int childNumber) {
  ft::Transform* land = mainElements.farmLand.get();
  if (!land) return;
  const int k = stageCount();
  for (std::size_t t = 0; t < land->childCount(); ++t) {
    ft::Transform* tile = land->child(t);
    for (int i = 0; i < k && static_cast<std::size_t>(i) < tile->childCount(); ++i)
      tile->child(static_cast<std::size_t>(i))->gameObject().setActive(i == childNumber);
  }
}

void FarmingGameController::CheckPatchedName() {
  if (!State_Tool_Play) return;
  // Empty references go too, and are tested first because name() needs a live tile. While the tool
  // is not at work the list stays untouched.
  std::erase_if(patchesRefrence, [](const ft::Ref<ft::GameObject>& p) { return !p || p->name() == "tile1"; });
}

void FarmingGameController::resumeAudio() {
  if (ft::AudioListener::pause()) ft::AudioListener::setPause(false);
}

void FarmingGameController::setMiniObjective(std::string msg) {
  if (mainElements.taskText) mainElements.taskText->setText(std::move(msg));
}

void FarmingGameController::buttonEnable_tool(bool val) {
  // Once buttonFunction_tool has set bEnable_useOnce, a request to show the button hides it
  // instead; nothing in this class clears the flag.
  if (mainElements.toolButton) mainElements.toolButton->setActive(val && !bEnable_useOnce);
}

void FarmingGameController::buttonFunction_tool(bool value) {
  if (!value || !farmingToolsSelection::instance) return;
  // Set before toolSelected(), so a buttonEnable_tool(true) made during that call cannot bring the
  // button back.
  bEnable_useOnce = true;
  farmingToolsSelection::instance->toolSelected();
  if (mainElements.toolButton) mainElements.toolButton->setActive(false);
}

void FarmingGameController::buttonFunction_toolPlay_enable(bool val) {
  if (mainElements.toolPlayButton)
    mainElements.toolPlayButton->setActive(val && currentLevel <= kLastWorkLevel);
}

void FarmingGameController::buttonFunction_toolPlay_usage(bool val) {
  if (mainElements.toolPlayButton)
    if (auto* image = mainElements.toolPlayButton->getComponent<ft::Image>())
      image->color = val ? glm::vec4(0.2f, 0.85f, 0.25f, 1.0f) : glm::vec4(1.0f);
  farmingToolsSelection* hand = farmingToolsSelection::instance.get();
  if (!hand || hand->currentToolNumber == farmingToolsSelection::kTrailer || !hand->truckTools) return;
  const int n = hand->currentToolNumber;
  // Tool numbers count from 1, so tool 3 is child 2 of truckTools; 0 and numbers past the last
  // child end here, after the button's colour has already changed.
  if (n < 1 || static_cast<std::size_t>(n) > hand->truckTools->childCount()) return;
  ft::Transform* mounted = hand->truckTools->child(static_cast<std::size_t>(n - 1));
  if (mounted->childCount() < 2) return;
  if (auto* anim = mounted->getComponent<ft::Animator>()) anim->setBool("down", val);
  ft::log::info("Particles turned {}", val ? "on" : "off");
}

void FarmingGameController::bounceArrows(float dt) {
  for (const auto& a : animatedArrows) {
    if (!a || a->childCount() == 0) continue;
    ft::Transform* bob = a->child(0);
    glm::vec3 p = bob->localPosition();
    // The height is cut to a whole number before the test: 1214.9 counts as 1214 and a rising
    // arrow goes on, while 1215 turns it down. The flag is shared by the arrows and kept between
    // frames, so between the two limits the last direction holds.
    const int y = static_cast<int>(p.y);
    if (y > kArrowTop)
      move = false;
    else if (y < kArrowBottom)
      move = true;
    // At 1000 units a second, a frame of 0.02 s moves the arrow 20 units, so it can pass a limit
    // by one step before turning.
    p.y += (move ? 1.0f : -1.0f) * kArrowSpeed * dt;
    bob->setLocalPosition(p);
  }
}

void FarmingGameController::update() {
  const float dt = ft::Time::deltaTime();
  bounceArrows(dt);
  if (waterMaterial) {
    glm::vec2& o = waterMaterial->material.offset;
    o = glm::vec2(o.x + waterMatTextOffSetSpeed * dt, 0.0f);
  }
  // The buttons count only while they are shown, so a key mapped to them does nothing before the
  // tool is in reach or after it has been attached.
  if (ft::Controls::getButton("action1") && mainElements.toolButton &&
      mainElements.toolButton->activeInHierarchy())
    buttonFunction_tool(true);
  // Read on the press alone, since a held key would otherwise flip the state every frame; action1
  // can be read while held because its button is hidden once used.
  if (ft::Controls::getButtonDown("action2") && mainElements.toolPlayButton &&
      mainElements.toolPlayButton->activeInHierarchy()) {
    State_Tool_Play = !State_Tool_Play;
    ft::log::info("State: {}", State_Tool_Play);
    buttonFunction_toolPlay_usage(State_Tool_Play);
  }
}

FT_RECORD(farmElements) {
  t.field("farmLand", &farmElements::farmLand);
  t.field("toolButton", &farmElements::toolButton);
  t.field("toolPlayButton", &farmElements::toolPlayButton);
  t.field("taskText", &farmElements::taskText);
  t.field("farmer", &farmElements::farmer);
  t.field("textArea", &farmElements::textArea);
  t.field("vehicle", &farmElements::vehicle);
  t.field("tools_", &farmElements::tools_);
  t.field("truck_tools_inside_", &farmElements::truck_tools_inside_);
  t.field("truckArrow_", &farmElements::truckArrow_);
  t.field("particles_", &farmElements::particles_);
  t.field("taskImage", &farmElements::taskImage);
}

FT_COMPONENT(FarmingGameController) {
  t.base<LevelDesignerPr>();
  t.staticField("instance", &FarmingGameController::instance);
  t.staticField("State_Tool_Play", &FarmingGameController::State_Tool_Play);
  t.field("waterMaterial", &FarmingGameController::waterMaterial);
  t.field("waterMatTextOffSetSpeed", &FarmingGameController::waterMatTextOffSetSpeed);
  t.field("cornLevel", &FarmingGameController::cornLevel);
  t.runtimeField("patchesRefrence", &FarmingGameController::patchesRefrence);
  t.runtimeField("animatedArrows", &FarmingGameController::animatedArrows);
  t.field("arrowInstance", &FarmingGameController::arrowInstance);
  t.field("mainElements", &FarmingGameController::mainElements);
  t.field("levels_transform", &FarmingGameController::levels_transform);
  t.runtimeField("tempLevData", &FarmingGameController::tempLevData);
  t.field("vehicleCamera", &FarmingGameController::vehicleCamera);
  t.field("vehicles", &FarmingGameController::vehicles);
  t.field("cameraValues", &FarmingGameController::cameraValues);
  t.runtimeField("once", &FarmingGameController::once);
  t.runtimeField("move", &FarmingGameController::move);
  t.runtimeField("bEnable_useOnce", &FarmingGameController::bEnable_useOnce);
  t.method("getCurrentType", &FarmingGameController::getCurrentType);
  t.method("setMiniObjective", &FarmingGameController::setMiniObjective);
  t.method("buttonEnable_tool", &FarmingGameController::buttonEnable_tool);
  t.method("buttonFunction_tool", &FarmingGameController::buttonFunction_tool);
  t.method("buttonFunction_toolPlay_enable", &FarmingGameController::buttonFunction_toolPlay_enable);
  t.method("buttonFunction_toolPlay_usage", &FarmingGameController::buttonFunction_toolPlay_usage);
  t.method("farmOperation", &FarmingGameController::farmOperation);
  t.method("farmOpt_filter", &FarmingGameController::farmOpt_filter);
  t.method("CheckPatchedName", &FarmingGameController::CheckPatchedName);
  t.method("resumeAudio", &FarmingGameController::resumeAudio);
}

}  // namespace game
