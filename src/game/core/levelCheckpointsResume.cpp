/*
 * Walks one trigger along the current level's checkpoints and can put the rider back on one
 * already passed. On awake it picks the level's list and places both triggers; after that each
 * triggered() call records the checkpoint just reached in statics_, advances index and moves the
 * trigger on. The static number and the continue flag carry the resume point into a later awake,
 * which then calls resumeFromPoint(). Placing and resuming read currLD, so it has to be chosen
 * first.
 */
#include "game/core/levelCheckpointsResume.h"

#include "game/core/LevelDesignerPr.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/utils/snapTScript.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

ft::Ref<levelCheckpointsResume> levelCheckpointsResume::instance;

namespace {
// Every component of the mesh-drawing type under `root` (inactive objects included), when the
// renderer has registered that type.
template <class F>
void forEachMesh(ft::GameObject& root, F&& fn) {
  const ft::ComponentType* mesh = ft::findComponentType("MeshRenderer");
  if (!mesh) return;
  // A lambda cannot name itself, so visit is handed itself as self in order to recurse into the
  // children.
  auto visit = [&](auto& self, ft::GameObject& o) -> void {
    for (auto& c : o.components())
      if (c->type().isA(*mesh)) fn(*c);
    for (auto& ch : o.children()) self(self, *ch);
  };
  visit(visit, root);
}
}  // namespace

void levelCheckpointsResume::awake() {
  instance = this;
  // Zero stands for "not set on the component" and takes the stored level; any other value wins
  // over the stored one.
  if (levelNumber == 0) levelNumber = playerPrefz::getCurrentLevel(1);
  ft::Transform& own = transform();
  // Levels count from 1 and children from 0, so level 3 takes child(2). The lower bound is tested
  // first, which keeps a negative number out of the unsigned cast. Out of range gives a null
  // currLD, which checkpointCount() reports as an empty list.
  currLD = (levelNumber >= 1 && static_cast<std::size_t>(levelNumber) <= own.childCount())
               ? own.child(static_cast<std::size_t>(levelNumber - 1))
               : nullptr;
  if (!currLD) ft::log::error("levelCheckpointsResume: no checkpoint list for level {}", levelNumber);
  LevelDesignerPr::activateForLevel(own, levelNumber);
  levelsTransformsFunc();
  disableMeshes();
  placingTrigger();
  placingFinalTrigger();
  // Resuming comes after the normal placement because it overrides index and moves the trigger a
  // second time.
  if (statics_::bmx_continueFromCP || ts_resumeFromVideo) {
    ft::log::info("continue1");
    resumeFromPoint();
    // The request is used up here: a later restart or another level starts from the beginning.
    statics_::bmx_continueFromCP = false;
  }
}

void levelCheckpointsResume::onDestroy() {
  // Clear the pointer only while it is still this object's; another instance may have taken it
  // over in its own awake.
  if (instance.get() == this) instance.reset();
}

int levelCheckpointsResume::checkpointCount() const {
  return currLD ? static_cast<int>(currLD->childCount()) : 0;
}

void levelCheckpointsResume::levelsTransformsFunc() {
  if (levelsTransforms) LevelDesignerPr::activateForLevel(*levelsTransforms, levelNumber);
}

void levelCheckpointsResume::disableMeshes() {
  // Only the mesh components are switched off. The checkpoint objects keep their transforms, whose
  // positions the triggers and the rider are set to.
  if (currLD) forEachMesh(currLD->gameObject(), [](ft::Component& c) { c.setEnabled(false); });
}

void levelCheckpointsResume::placingTrigger() {
  // The last child belongs to the final trigger, so the moving one stops before it. With 4
  // checkpoints it visits 0, 1 and 2; index 3 then wraps to 0 and the trigger is hidden. A list of
  // one or none hides it at once.
  if (index >= checkpointCount() - 1) {
    index = 0;
    if (TriggerObject) TriggerObject->gameObject().setActive(false);
  }
  if (TriggerObject && index < checkpointCount())
    TriggerObject->setPosition(currLD->child(static_cast<std::size_t>(index))->position());
}

void levelCheckpointsResume::placingFinalTrigger() {
  if (finalTrigObject && checkpointCount() > 0)
    finalTrigObject->setPosition(currLD->child(static_cast<std::size_t>(checkpointCount() - 1))->position());
}

void levelCheckpointsResume::triggered(ft::GameObject*) {
  if (as_trigger) as_trigger->play();
  // Saved before the increment, since placingTrigger() may reset index to 0 and a resume needs the
  // checkpoint just passed.
  statics_::bmx_checkpointNumber = index;
  ++index;
  placingTrigger();
  ft::log::info("{}", index);
}

void levelCheckpointsResume::resumeFromPoint() {
  int p;
  if (ts_resumeFromVideo) {
    p = ts_checkPointNumber;
  } else {
    p = statics_::bmx_checkpointNumber;
    ts_checkPointNumber = p;
  }
  if (p < 0 || p >= checkpointCount()) return;
  ft::log::info("continue2");
  if (cycleMan) cycleMan->setPosition(currLD->child(static_cast<std::size_t>(p))->position());
  // The next target follows the resume point: with p = 1 of 4 the rider stands on child 1 and the
  // trigger goes to child 2. With p = 2 index becomes 3, so only the final trigger is left.
  index = p + 1;
  placingTrigger();
}

void levelCheckpointsResume::editorSnap() {
  if (!toSnapRootParent) return;
  int meshes = 0;
  forEachMesh(toSnapRootParent->gameObject(), [&](ft::Component&) { ++meshes; });
  ft::log::info("{}", meshes);
  snapTScript::snapMeshes(*toSnapRootParent);
}

FT_COMPONENT(levelCheckpointsResume) {
  t.staticField("instance", &levelCheckpointsResume::instance);
  t.field("levelsTransforms", &levelCheckpointsResume::levelsTransforms);
  t.field("cycleMan", &levelCheckpointsResume::cycleMan);
  t.field("ts_checkPointNumber", &levelCheckpointsResume::ts_checkPointNumber);
  t.field("ts_resumeFromVideo", &levelCheckpointsResume::ts_resumeFromVideo);
  t.field("levelNumber", &levelCheckpointsResume::levelNumber);
  t.runtimeField("currLD", &levelCheckpointsResume::currLD);
  t.field("index", &levelCheckpointsResume::index);
  t.field("as_trigger", &levelCheckpointsResume::as_trigger);
  t.field("TriggerObject", &levelCheckpointsResume::TriggerObject);
  t.field("finalTrigObject", &levelCheckpointsResume::finalTrigObject);
  t.field("toSnapRootParent", &levelCheckpointsResume::toSnapRootParent);
  t.field("tee", &levelCheckpointsResume::tee);
  t.method("triggered", &levelCheckpointsResume::triggered);
  t.method("resumeFromPoint", &levelCheckpointsResume::resumeFromPoint);
  t.method("placingTrigger", &levelCheckpointsResume::placingTrigger);
  t.method("placingFinalTrigger", &levelCheckpointsResume::placingFinalTrigger);
  t.method("levelsTransformsFunc", &levelCheckpointsResume::levelsTransformsFunc);
  t.method("disableMeshes", &levelCheckpointsResume::disableMeshes);
  t.method("editorSnap", &levelCheckpointsResume::editorSnap);
}

}  // namespace game
