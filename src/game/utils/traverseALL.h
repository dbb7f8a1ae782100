// Scene preparation on the object it sits on: colliders added to every drawn mesh that lacks one,
// colliders turned into triggers or removed, a mesh census, and pairs of objects placed together.
// The mode runs when the object is created and starts; buttonG runs it again.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class traverseALL : public ft::Component {
 public:
  enum types_ {
    def = 0,
    setColliders = 1,
    testTraverser = 2,
    deleteColliders = 3,
    deleteColliders_meshCols = 4,
    nayaPanga = 5
  };
  types_ whatDoYouWantToDo = def;
  ft::Ref<ft::Component> colGene;   // not used by any mode
  ft::Ref<ft::GameObject> GO_EFCT;  // whose renderers deleteColliders works on
  bool meshColliderB = false;       // setColliders adds mesh colliders instead of boxes
  std::vector<ft::Ref<ft::GameObject>> npArray;

  static constexpr const char* kStuckName = "ziddi";

  void awake() override;
  void start() override;
  void buttonG();
  void setNP();

 private:
  void onCreate();
  void onStart();
  int addColliders();
  void census();
  int removeColliders(ft::GameObject& root, bool meshOnly);
};

}  // namespace game
