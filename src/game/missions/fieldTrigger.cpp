/*
 * Works field tiles one by one as the tool's trigger enters them, and counts them towards the
 * level. start settles beforehand which material and child stage the tool gives and how many tiles
 * are needed; onTriggerEnter applies these to each tile. The tile's name is the shared state:
 * "tile0" is still to do, "tile1" is done, and placeArrows goes by the same name.
 */
#include "game/missions/fieldTrigger.h"

#include "game/core/gameController.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/farmMaterials.h"
#include "game/player/bridgeUtils.h"
#include "game/player/controller_kit_qdk.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

// Only these two stages have a corn variant; any other stage passes through unchanged, corn level
// or not.
int fieldTrigger::stageFor(childsN stage, bool corn) {
  if (corn && stage == afterSpray) return afterSprayCorn;
  if (corn && stage == afterWateringReady) return afterWateringReadyCorn;
  return stage;
}

void fieldTrigger::start() {
  // A disabled component also fails the first check in onTriggerEnter, so without bridgeUtils the
  // tool works no tiles.
  if (!bridgeUtils::instance) {
    setEnabled(false);
    return;
  }
  if (auto* mats = dynamic_cast<const farmMaterials*>(bridgeUtils::instance->farmMatsScr.get())) {
    if (const ft::Material* m = mats->getMaterial(textureNum_)) {
      mat_ = *m;
      hasMat_ = true;
    }
    sprite_ = mats->getSprite(textureNum_);
  }
  // A positive count in the level record replaces the component's own total; zero or less leaves
  // it as it was.
  if (FGLevel::instance && FGLevel::instance->piecesToWork > 0) totalPieces = FGLevel::instance->piecesToWork;
  const bool corn = FarmingGameController::instance && FarmingGameController::instance->cornLevel;
  myIndexChild = stageFor(childTypeToEnable, corn);
  if (resetCamera && controller_kit_qdk::instance)
    controller_kit_qdk::instance->resetCamVehicle(rDistance, rHeight, rAngle);
}

void fieldTrigger::placeArrows() {
  FarmingGameController* fc = FarmingGameController::instance.get();
  if (!fc || !fc->arrowInstance) return;
  for (const auto& p : fc->patchesRefrence) {
    if (!p || p->name() != "tile0") continue;
    ft::GameObject& arrow = ft::instantiate(*fc->arrowInstance, &p->transform());
    ft::Transform& t = arrow.transform();
    // Clears the local pose so that the arrow sits at the tile's own origin, unturned and unscaled
    // relative to it.
    t.setLocalPosition(glm::vec3(0.0f));
    t.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.setLocalScale(glm::vec3(1.0f));
    arrow.setActive(true);
    fc->animatedArrows.emplace_back(&t);
  }
}

void fieldTrigger::onTriggerEnter(ft::Collider& other) {
  if (!isActiveAndEnabled()) return;
  ft::GameObject& tile = other.gameObject();
  if (tile.layer() != kFieldLayer || tile.name() != "tile0" || !FarmingGameController::State_Tool_Play)
    return;

  ++currentPieces;
  // With 80 tiles the 71st leaves 9 and brings up the arrows; the flag stops later tiles from
  // adding a second set.
  if (!once && totalPieces - currentPieces <= kArrowsWhenLeft) {
    once = true;
    placeArrows();  // this tile's own arrow is hidden again just below
  }
  if (currentPieces >= totalPieces && gameController::instance) gameController::instance->LevelPassed(1.0f);

  // From here on the name check above turns this tile away, so driving over it again counts
  // nothing.
  tile.setName("tile1");
  ft::Transform& tt = tile.transform();
  if (tt.childCount() > 0 && tt.child(tt.childCount() - 1)->gameObject().name() == "Arrow")
    tt.child(tt.childCount() - 1)->gameObject().setActive(false);

  // Field tiles are meshes; a sprite look would need a sprite renderer on the tile.
  if (useMat && hasMat_)
    if (auto* r = tile.getComponent<ft::MeshRenderer>()) r->material = mat_;

  // Leaves just the child at myIndexChild visible; an index beyond the last child hides them all.
  for (std::size_t i = 0; i < tt.childCount(); ++i)
    tt.child(i)->gameObject().setActive(static_cast<int>(i) == myIndexChild);
}

FT_COMPONENT(fieldTrigger) {
  t.field("textureNum_", &fieldTrigger::textureNum_);
  t.runtimeField("mat_", &fieldTrigger::mat_);
  t.runtimeField("sprite_", &fieldTrigger::sprite_);
  t.field("useMat", &fieldTrigger::useMat);
  t.field("useSprite", &fieldTrigger::useSprite);
  t.field("resetCamera", &fieldTrigger::resetCamera);
  t.field("rDistance", &fieldTrigger::rDistance);
  t.field("rHeight", &fieldTrigger::rHeight);
  t.field("rAngle", &fieldTrigger::rAngle);
  t.field("childTypeToEnable", &fieldTrigger::childTypeToEnable);
  t.field("myIndexChild", &fieldTrigger::myIndexChild);
  t.field("totalPieces", &fieldTrigger::totalPieces);
  t.field("currentPieces", &fieldTrigger::currentPieces);
  t.field("once", &fieldTrigger::once);
}

}  // namespace game
