// A chain of checkpoints per level. The moving trigger walks the current level's checkpoint list
// one child at a time; the last child is the finish. After a rewarded continue the scene reloads
// and the rider is put back on the last checkpoint passed.
#pragma once

#include "platform/audio.h"
#include "platform/object.h"

namespace game {

class levelCheckpointsResume : public ft::Component {
 public:
  static ft::Ref<levelCheckpointsResume> instance;
  ft::Ref<ft::Transform> levelsTransforms;
  ft::Ref<ft::Transform> cycleMan;
  int ts_checkPointNumber = 0;
  bool ts_resumeFromVideo = false;
  int levelNumber = 0;
  ft::Ref<ft::Transform> currLD;
  int index = 0;
  ft::Ref<ft::AudioSource> as_trigger;
  ft::Ref<ft::Transform> TriggerObject;
  ft::Ref<ft::Transform> finalTrigObject;
  ft::Ref<ft::Transform> toSnapRootParent;
  ft::Ref<ft::Transform> tee;

  void awake() override;
  void onDestroy() override;

  void triggered(ft::GameObject* other);
  void resumeFromPoint();
  void placingTrigger();
  void placingFinalTrigger();
  void levelsTransformsFunc();
  void disableMeshes();
  void editorSnap();

 private:
  int checkpointCount() const;
};

}  // namespace game
