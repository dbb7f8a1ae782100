/*
 * One mode value selects the job. onCreate handles two of the modes and onStart the other four, so
 * a given mode acts in one of the two and passes through the other. Awake and start call them in
 * that order, and buttonG repeats both in one go. The jobs change the scene objects themselves and
 * report through the log.
 */
#include "game/utils/traverseALL.h"

#include <string>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {

void traverseALL::awake() {
  onCreate();
}

void traverseALL::start() {
  onStart();
}

void traverseALL::buttonG() {
  onCreate();
  onStart();
}

// The modes not named here fall through and wait for onStart.
void traverseALL::onCreate() {
  if (whatDoYouWantToDo == nayaPanga) {
    setNP();
  } else if (whatDoYouWantToDo == def) {
    // Every collider under the object becomes a trigger; bodies on the same objects go.
    for (ft::Collider* c : gameObject().getComponentsInChildren<ft::Collider>(true)) {
      c->isTrigger = true;
      if (auto* body = c->gameObject().getComponent<ft::Rigidbody>()) world().destroy(*body);
    }
  }
}

void traverseALL::onStart() {
  switch (whatDoYouWantToDo) {
    case setColliders:
      ft::log::info("{} renderers handled", addColliders());
      break;
    case testTraverser:
      census();
      break;
    case deleteColliders:
      // This mode works on the tree of GO_EFCT and does nothing while that is unset; the mesh
      // collider mode below works on this object's own tree.
      if (ft::GameObject* root = GO_EFCT.get())
        ft::log::info("{} colliders removed", removeColliders(*root, false));
      break;
    case deleteColliders_meshCols:
      ft::log::info("{} mesh colliders removed", removeColliders(gameObject(), true));
      break;
    default:
      break;
  }
}

// Gives the second child of each listed object the world position and rotation of its first child;
// scale is not touched. Entries that are empty or have fewer than two children are skipped.
void traverseALL::setNP() {
  for (auto& ref : npArray) {
    ft::GameObject* o = ref.get();
    if (!o || o->transform().childCount() < 2) continue;
    ft::Transform& first = *o->transform().child(0);
    ft::Transform& second = *o->transform().child(1);
    second.setPosition(first.position());
    second.setRotation(first.rotation());
  }
}

int traverseALL::addColliders() {
  int handled = 0;
  for (ft::MeshRenderer* r : gameObject().getComponentsInChildren<ft::MeshRenderer>(true)) {
    ft::GameObject& o = r->gameObject();
    // An object with a collider of any kind is left as it is, so another run does not stack a
    // second one on it.
    if (o.getComponent<ft::Collider>()) continue;
    // Counted before the mesh check, so the result includes renderers that turn out to have no
    // mesh and get no collider.
    ++handled;
    auto* filter = o.getComponent<ft::MeshFilter>();
    if (!filter) {
      ft::log::info("{}: no mesh", o.name());
      continue;
    }
    if (meshColliderB) {
      const auto mesh = filter->mesh();
      // Copied because the index list is moved into the collider and the mesh must keep its own.
      std::vector<int> tris(mesh->indices.begin(), mesh->indices.end());
      o.addComponent<ft::MeshCollider>().setMesh(mesh->positions, std::move(tris));
    } else {
      const auto [lo, hi] = filter->mesh()->bounds();
      auto& box = o.addComponent<ft::BoxCollider>();
      // Mesh bounds and box share the object's local frame, so no transform is needed. Bounds from
      // (-1, 0, -1) to (1, 4, 1) give centre (0, 2, 0) and size (2, 4, 2).
      box.center = (lo + hi) * 0.5f;
      box.size = hi - lo;
    }
  }
  return handled;
}

// Keeps a running maximum, logging and renaming each renderer that beats those before it. Vertex
// counts 100, 50, 300 rename the first to heavy100 and the third to heavy300, so the last line
// logged names the heaviest. Equal counts do not rename.
void traverseALL::census() {
  const auto renderers = gameObject().getComponentsInChildren<ft::MeshRenderer>(true);
  const auto all = gameObject().getComponentsInChildren<ft::Transform>(true);
  ft::log::info("{} {} {}", transform().childCount(), renderers.size(), all.size());
  std::size_t most = 0;
  for (ft::MeshRenderer* r : renderers) {
    auto* filter = r->gameObject().getComponent<ft::MeshFilter>();
    const std::size_t vertices = filter ? filter->mesh()->positions.size() : 0;
    if (vertices <= most) continue;
    most = vertices;
    ft::log::info("  xx: {}   {}", r->gameObject().name(), vertices);
    r->gameObject().setName("heavy" + std::to_string(vertices));
  }
}

// The search goes through renderers, so a collider on an object without a renderer stays. With
// meshOnly, other kinds of collider stay too.
int traverseALL::removeColliders(ft::GameObject& root, bool meshOnly) {
  int removed = 0;
  for (ft::MeshRenderer* r : root.getComponentsInChildren<ft::MeshRenderer>(true)) {
    for (ft::Collider* c : r->gameObject().getComponents<ft::Collider>()) {
      if (meshOnly && !dynamic_cast<ft::MeshCollider*>(c)) continue;
      world().destroy(*c);
      ++removed;
    }
  }
  return removed;
}

// Runs during static initialisation. The names and numbers repeat those of types_, so a change to
// the enum has to be made here as well.
[[maybe_unused]] static const bool kTypesNames =
    ft::registerEnum<traverseALL::types_>({{"def", 0},
                                           {"setColliders", 1},
                                           {"testTraverser", 2},
                                           {"deleteColliders", 3},
                                           {"deleteColliders_meshCols", 4},
                                           {"nayaPanga", 5}});

FT_COMPONENT(traverseALL) {
  t.field("whatDoYouWantToDo", &traverseALL::whatDoYouWantToDo);
  t.field("colGene", &traverseALL::colGene);
  t.field("GO_EFCT", &traverseALL::GO_EFCT);
  t.field("meshColliderB", &traverseALL::meshColliderB);
  t.field("npArray", &traverseALL::npArray);
  t.method("buttonG", &traverseALL::buttonG);
  t.method("setNP", &traverseALL::setNP);
}

}  // namespace game
