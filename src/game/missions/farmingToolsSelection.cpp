/*
 * Takes the player from fetching a tool to working with it. AllSet reads the tool number from the
 * farming controller, moves the marker to that tool and turns the pointer towards it. toolSelected
 * then swaps the free-standing tool for the mounted one, places the vehicle and calls setTask,
 * which leaves the field task standing or starts a delivery. Both halves share currentToolNumber
 * and currentTool, so AllSet has to run before toolSelected for a tool to be hidden and mounted.
 */
#include "game/missions/farmingToolsSelection.h"

#include "game/core/playerPrefz.h"
#include "game/frontend/partnerCalls.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/TransportLevel.h"
#include "game/player/controller_kit_qdk.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace game {

ft::Ref<farmingToolsSelection> farmingToolsSelection::instance;

namespace {
constexpr const char* kFieldTask = "Go and work on the field!";
constexpr const char* kCityTask = "Go to the city to deliver prouducts!";

FarmingGameController* controller() {
  return FarmingGameController::instance.get();
}

}  // namespace

// The braces fill LevelTask in the order of its fields: delivery, goodsHidden, textFirst, text,
// pointer. Level 16 thus starts delivery 3 with goodsHidden set, while level 23 starts the same
// delivery 3 without it. A level not listed gets delivery -1, which setTask takes as plain field
// work.
farmingToolsSelection::LevelTask farmingToolsSelection::taskFor(int level) {
  switch (level) {
    case 7:
      return {0, false, true, kCityTask, 2};
    case 14:
      return {1, false, true, kCityTask, 2};
    case 15:
      return {2, false, true, kCityTask, 2};
    case 16:
      return {3, true, false, "Go to Animal Barn in town and purchase cow!", 2};
    case 17:
      return {4, false, false, "Go to Cow's Barn in town and Load the Milk Canes!", 2};
    case 18:
      return {5, false, false, "Go to Cow's Barn in town, Load the Cow's Dung and throw outside the town!",
              2};
    case 19:
      return {7, true, false, "Go to Animal Barn in town and purchase Horse!", 2};
    case 20:
      return {6, true, false, "Go to Fuel Station and Purchase oil barrels!", 2};
    case 23:
      return {3, false, false, "Now Goto your Form and unload the Cow!", 2};
    case 24:
      return {7, false, false, "Now Goto your Form and unload the Horse!", 2};
    case 25:
      return {8, true, false,
              "Follows the CheckPoints and goto to the Forest town where wood logs available!", 2};
    default:
      return {-1, false, false, kFieldTask, 0};
  }
}

void farmingToolsSelection::awake() {
  instance = this;
}

void farmingToolsSelection::start() {
  setParticles(testingInt);
  invoke("vehicleArrows", kArrowsDelay);
}

void farmingToolsSelection::onDestroy() {
  // awake overwrites the pointer, so a newer object may already hold it; only the current holder
  // may clear it.
  if (instance.get() == this) instance.reset();
}

void farmingToolsSelection::vehicleArrows() {
  const int i = playerPrefz::getCurrentGun();
  // An index without an arrow set leaves lookAtArrows as it was.
  if (i < 0 || static_cast<std::size_t>(i) >= vehiclesArrow.size()) return;
  const auto& set = vehiclesArrow[static_cast<std::size_t>(i)].arrows;
  // Three slots exist whatever the size of the set, one for each pointer number from 0 to 2. With
  // only two arrows in the set, slot 2 keeps its earlier entry or stays empty, and arrowSelect
  // skips empty ones.
  lookAtArrows.resize(3);
  for (std::size_t k = 0; k < 3 && k < set.size(); ++k) lookAtArrows[k] = set[k];
}

// Takes a zero-based child index, unlike the tool numbers, which start at 1; AllSet therefore
// passes the number less one. Only x follows the tool: y and z come from NewToolsPosition, or stay
// the marker's own when that is not set.
void farmingToolsSelection::setParticles(int num) {
  if (!particleEffects || !tools || num < 0 || static_cast<std::size_t>(num) >= tools->childCount()) return;
  const glm::vec3 tool = tools->child(static_cast<std::size_t>(num))->position();
  glm::vec3 p = particleEffects->transform().position();
  p.x = tool.x;
  if (NewToolsPosition) {
    p.y = NewToolsPosition->position().y;
    p.z = NewToolsPosition->position().z;
  }
  particleEffects->transform().setPosition(p);
}

// Shows the arrow in slot x and hides the others in the same pass; an x that matches no slot hides
// them all.
void farmingToolsSelection::arrowSelect(int x) {
  for (std::size_t k = 0; k < lookAtArrows.size(); ++k)
    if (lookAtArrows[k]) lookAtArrows[k]->setActive(static_cast<int>(k) == x);
}

void farmingToolsSelection::AllSet() {
  FarmingGameController* fc = controller();
  if (!fc) return;
  currentToolNumber = fc->getCurrentType();
  // Tool 3 gives index 2. Tool 0 would wrap round to a huge unsigned value, so the number itself
  // is tested as well as the index.
  const std::size_t n = static_cast<std::size_t>(currentToolNumber - 1);
  currentTool = (tools && currentToolNumber >= 1 && n < tools->childCount()) ? tools->child(n) : nullptr;
  if (!currentTool) {
    // Tool 0 is a level without a tool to fetch (the deliveries): nothing to point at, no fault.
    if (currentToolNumber != 0)
      ft::log::error("farmingToolsSelection: there is no free-standing tool {}", currentToolNumber);
    return;
  }
  setParticles(currentToolNumber - 1);
  arrowSelect(1);
  fc->setMiniObjective("Go and attach the " + currentTool->gameObject().name() + " with tractor!");
  invoke("detect", 2.0f);
}

// Looks the component up by its registered name and sets its field through the field description,
// so this code does not depend on the class itself.
void farmingToolsSelection::detect() {
  if (!truck_) return;
  // The vehicle's contact dispatcher is deaf for its first seconds; it listens from now on.
  if (const ft::ComponentType* t = ft::findComponentType("playerTriggersCar"))
    for (auto& c : truck_->components())
      if (c->type().isA(*t)) {
        // The address carries no type, so the field must be registered as bool before the cast
        // below may write to it; a missing field or another type is skipped.
        const ft::FieldDesc* f = t->findField("disabled");
        if (f && f->address && f->type == &ft::typeOf<bool>())
          *static_cast<bool*>(f->address(c.get())) = false;
      }
}

void farmingToolsSelection::toolSelected() {
  if (particleEffects) particleEffects->setActive(false);
  if (controller_kit_qdk::instance) controller_kit_qdk::instance->breakForAWhile();
  // Hidden but not forgotten: the tool's x is still read below when the vehicle is placed.
  if (currentTool) currentTool->gameObject().setActive(false);

  // The mounts of the vehicle in use; every vehicle of the farm stands in the yard, so among the
  // active sets the one under truck_ is taken first.
  for (const auto& set : allTruckTools)
    if (set && set->gameObject().activeInHierarchy()) truckTools = set;
  // Overrides the choice above only for an active set whose direct parent is truck_. If none
  // matches, the last active set found by the first loop stands.
  if (truck_)
    for (const auto& set : allTruckTools)
      if (set && set->gameObject().activeInHierarchy() && set->parent() &&
          &set->parent()->gameObject() == truck_.get())
        truckTools = set;
  const std::size_t n = static_cast<std::size_t>(currentToolNumber - 1);
  if (truckTools && currentToolNumber >= 1 && n < truckTools->childCount())
    truckTools->child(n)->gameObject().setActive(true);

  // The vehicle takes its pose from truck_pos but its x from the tool, which lines it up with the
  // place where that tool stood.
  if (truck_ && truck_pos) {
    glm::vec3 p = truck_pos->position();
    if (currentTool) p.x = currentTool->position().x;
    const glm::quat q = truck_pos->rotation();
    truck_->transform().setPosition(p);
    truck_->transform().setRotation(q);
    // The physics body gets the same pose as the transform and loses its speed and spin; otherwise
    // the vehicle would keep its old motion after the jump.
    if (auto* rb = truck_->getComponent<ft::Rigidbody>()) {
      rb->movePosition(p);
      rb->moveRotation(q);
      rb->setVelocity(glm::vec3(0.0f));
      rb->setAngularVelocity(glm::vec3(0.0f));
    }
  }
  setTask();
  if (FarmingGameController* fc = controller()) fc->buttonFunction_toolPlay_enable(true);
}

// Sets the field text and pointer 0 first, so a field level is finished at the early return, while
// a delivery level replaces both through show.
void farmingToolsSelection::setTask() {
  FarmingGameController* fc = controller();
  arrowSelect(0);
  if (fc) fc->setMiniObjective(kFieldTask);
  const LevelTask task = taskFor(fc ? fc->currentLevel : playerPrefz::getCurrentLevel(1));
  if (task.delivery < 0) return;
  auto show = [&] {
    if (fc) fc->setMiniObjective(task.text);
    arrowSelect(task.pointer);
  };
  // On levels 7, 14 and 15 the text goes out before StartLevel. On the other delivery levels it
  // follows, so it is the last text this method sets. Either way it appears even when there is no
  // transport to start.
  if (task.textFirst) show();
  if (TransportLevel* transport = partner::active(TransportLevel::instance)) {
    // Has to precede StartLevel so that the delivery begins with the flag in place. It is only
    // raised here, never lowered.
    if (task.goodsHidden) transport->TurnOffGoods = true;
    transport->StartLevel(task.delivery);
  }
  if (!task.textFirst) show();
}

FT_RECORD(arrowSet) {
  t.field("arrows", &arrowSet::arrows);
}

FT_COMPONENT(farmingToolsSelection) {
  t.staticField("instance", &farmingToolsSelection::instance);
  t.field("tools", &farmingToolsSelection::tools);
  t.field("truckTools", &farmingToolsSelection::truckTools);
  t.field("allTruckTools", &farmingToolsSelection::allTruckTools);
  t.field("vehiclesArrow", &farmingToolsSelection::vehiclesArrow);
  t.field("particleEffects", &farmingToolsSelection::particleEffects);
  t.field("lookAtArrows", &farmingToolsSelection::lookAtArrows);
  t.field("truck_", &farmingToolsSelection::truck_);
  t.field("truck_pos", &farmingToolsSelection::truck_pos);
  t.field("currentToolNumber", &farmingToolsSelection::currentToolNumber);
  t.field("currentTool", &farmingToolsSelection::currentTool);
  t.field("testingInt", &farmingToolsSelection::testingInt);
  t.field("NewToolsPosition", &farmingToolsSelection::NewToolsPosition);
  // vehicleArrows and detect are started by name through invoke, so renaming either means changing
  // the method, its string in this list and the invoke call together.
  t.method("AllSet", &farmingToolsSelection::AllSet);
  t.method("toolSelected", &farmingToolsSelection::toolSelected);
  t.method("setTask", &farmingToolsSelection::setTask);
  t.method("arrowSelect", &farmingToolsSelection::arrowSelect);
  t.method("setParticles", &farmingToolsSelection::setParticles);
  t.method("detect", &farmingToolsSelection::detect);
  t.method("vehicleArrows", &farmingToolsSelection::vehicleArrows);
}

}  // namespace game
