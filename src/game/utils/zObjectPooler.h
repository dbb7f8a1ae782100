// The pool of pre-placed objects of the scene: one parent object per kind, whose children are the
// kind's objects, handed out round-robin. Nothing is made or destroyed while the game runs; the
// caller places and activates what it gets, and a request that wraps round takes back the oldest.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class zObjectPooler : public ft::Component {
 public:
  static inline ft::Ref<zObjectPooler> instance;     // the pool of the current scene
  std::vector<ft::Ref<ft::GameObject>> parentTypes;  // kind k's objects are the children of entry k
  std::vector<int> indexesTypes;                     // kind k's cursor: the child handed out last

  void awake() override;

  // The next object of kind `tempChildNumber`, or nullptr (with an error line) for a kind the scene
  // does not provide.
  ft::GameObject* getGeneral(int tempChildNumber);
  ft::GameObject* getCoin() { return getGeneral(0); }
  ft::GameObject* getDiamond() { return getGeneral(1); }
  ft::GameObject* getMagnet() { return getGeneral(2); }
};

}  // namespace game
