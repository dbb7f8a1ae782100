// Scene preparation: drops a collider's or a renderer's object straight down onto the first solid
// surface below the centre of its bounds, so that the bottom of its bounds rests there. Used by the
// field tool and by levelCheckpointsResume.editorSnap.
#pragma once

#include <optional>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace game {

class snapTScript : public ft::Component {
 public:
  int opt = 1;  // 1 snaps col1, 2 snaps rend1
  ft::Ref<ft::Collider> col1;
  ft::Ref<ft::MeshRenderer> rend1;
  ft::Ref<ft::Transform> toSnapRootParent;

  void buttonG(int i);
  void editorSnap();

  // The world box around a renderer's mesh, or nothing without a mesh.
  static std::optional<ft::Bounds> rendererBounds(const ft::MeshRenderer& r);
  // Moves `t` vertically by (hit height - bounds bottom) when a ray cast down from the centre of
  // `b` hits a solid collider that is not under `t`. Returns the offset (0 when nothing was hit).
  static float snapDown(ft::Transform& t, const ft::Bounds& b);
  // Snaps the object of every mesh renderer under `root` (inactive ones included), parents first.
  // Returns the number of renderers.
  static int snapMeshes(ft::Transform& root);
};

}  // namespace game
