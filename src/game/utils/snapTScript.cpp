/*
 * Two static steps do the work: rendererBounds measures a world box and snapDown moves an object
 * by it. buttonG applies them to one object chosen by opt, while editorSnap logs a count and
 * passes a whole tree to snapMeshes. They change positions directly and keep no state between
 * calls.
 */
#include "game/utils/snapTScript.h"

#include <array>

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

namespace {
// Climbs the parents from t; root itself counts as under root.
bool isUnder(const ft::Transform& t, const ft::Transform& root) {
  for (const ft::Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

template <class F>
void forEachRenderer(ft::Transform& t, F&& fn) {
  if (auto* r = t.gameObject().getComponent<ft::MeshRenderer>()) fn(*r);
  for (std::size_t i = 0; i < t.childCount(); ++i) forEachRenderer(*t.child(i), fn);
}
}  // namespace

// All eight corners are transformed, because under rotation any of them can become an extreme of
// the world box. The bits of k choose the corner: k = 5 takes hi.x, lo.y, hi.z.
std::optional<ft::Bounds> snapTScript::rendererBounds(const ft::MeshRenderer& r) {
  auto* filter = r.gameObject().getComponent<ft::MeshFilter>();
  if (!filter) return std::nullopt;
  const auto [lo, hi] = filter->mesh()->bounds();
  const glm::mat4 m = r.transform().localToWorldMatrix();
  glm::vec3 mn(1e30f), mx(-1e30f);
  for (int k = 0; k < 8; ++k) {
    const glm::vec3 c((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
    mn = glm::min(mn, w);
    mx = glm::max(mx, w);
  }
  ft::Bounds b;
  b.center = (mn + mx) * 0.5f;
  b.extents = (mx - mn) * 0.5f;
  return b;
}

float snapTScript::snapDown(ft::Transform& t, const ft::Bounds& b) {
  const auto hits = ft::Physics::raycastAll(b.center, glm::vec3(0, -1, 0), 1e6f, ft::kDefaultRaycastLayers,
                                            ft::QueryTriggers::Ignore);
  for (const ft::RaycastHit& h : hits) {
    // Without this the object could come to rest on itself or on one of its children.
    if (isUnder(h.transform(), t)) continue;  // the object's own collider
    // A hit at height 2 under a bottom at 5 gives -3. The ray starts at the centre, so a surface
    // between centre and bottom gives a positive offset and lifts the object.
    const float dy = h.point.y - b.min().y;
    glm::vec3 p = t.position();
    p.y += dy;
    t.setPosition(p);
    return dy;
  }
  return 0.0f;
}

int snapTScript::snapMeshes(ft::Transform& root) {
  std::vector<ft::MeshRenderer*> list;
  forEachRenderer(root, [&](ft::MeshRenderer& r) { list.push_back(&r); });
  // Each box is measured just before its own drop, so a child is measured where its parent's move
  // has left it.
  for (ft::MeshRenderer* r : list)
    if (auto b = rendererBounds(*r)) snapDown(r->transform(), *b);
  return static_cast<int>(list.size());
}

void snapTScript::buttonG(int i) {
  ft::log::info("{}", i);
  if (opt == 1 && col1) {
    snapDown(col1->transform(), col1->bounds());
  } else if (opt == 2 && rend1) {
    // The call inside the log statement is what moves the object; removing the log would remove
    // the snap.
    if (auto b = rendererBounds(*rend1)) ft::log::info("{}", snapDown(rend1->transform(), *b));
  }
}

void snapTScript::editorSnap() {
  if (!toSnapRootParent) return;
  int count = 0;
  forEachRenderer(*toSnapRootParent, [&](ft::MeshRenderer&) { ++count; });
  ft::log::info("{}", count);
  snapMeshes(*toSnapRootParent);
}

FT_COMPONENT(snapTScript) {
  t.field("opt", &snapTScript::opt);
  t.field("col1", &snapTScript::col1);
  t.field("rend1", &snapTScript::rend1);
  t.field("toSnapRootParent", &snapTScript::toSnapRootParent);
  t.method("buttonG", &snapTScript::buttonG);
  t.method("editorSnap", &snapTScript::editorSnap);
}

}  // namespace game
