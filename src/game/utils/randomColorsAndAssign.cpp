/*
 * Awake deals out paths and start deals out colours; neither step uses the other's results. The
 * colour step first builds the list of material copies, then draws one copy per member and lets
 * paint spread it over that member's named renderers, so the parts of one member match. Two
 * members may draw the same copy.
 */
#include "game/utils/randomColorsAndAssign.h"

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/reflect.h"

namespace game {
namespace {
ft::PathMover* moverOf(ft::Transform* member) {
  return member ? member->gameObject().getComponentInChildren<ft::PathMover>(true) : nullptr;
}

// The descendant of `root` (itself included) with that name, depth first.
ft::Transform* named(ft::Transform& root, const std::string& name) {
  if (root.gameObject().name() == name) return &root;
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (ft::Transform* t = named(*root.child(i), name)) return t;
  return nullptr;
}
}  // namespace

void randomColorsAndAssign::awake() {
  ft::Transform* paths = waypointsParent.get();
  if (!assignPATH || !paths) return;
  const auto assign = [&](std::size_t member, ft::Transform& path, int startPoint) {
    // A path index past the last child is dropped silently, so there may be more paths than
    // members; a member without a mover is logged instead.
    if (member >= transform().childCount()) return;
    ft::PathMover* mover = moverOf(transform().child(member));
    if (!mover) {
      ft::log::error("randomColorsAndAssign {}: member {} has no waypoint mover", gameObject().path(),
                     member);
      return;
    }
    mover->setPathTransform(&path);
    mover->startMoving();
    mover->setStartPoint(startPoint);
  };
  for (std::size_t i = 0; i < paths->childCount(); ++i) {
    ft::Transform& path = *paths->child(i);
    assign(i, path, startingPointAsd);
    // With 6 paths and threshHH 6, path 0 serves members 0 and 6, and path 5 serves members 5 and
    // 11. If threshHH is below the number of paths the two ranges overlap, and a member in both is
    // set up twice. A negative value counts as 0.
    assign(i + std::size_t(std::max(threshHH, 0)), path, startingPointAsd2);
  }
}

void randomColorsAndAssign::start() {
  // A negative arraySize gives an empty list. Copies beyond the end of arrayColors keep the colour
  // of matToSearch.
  colorMats.assign(std::size_t(std::max(arraySize, 0)), matToSearch);
  for (std::size_t i = 0; i < colorMats.size() && i < arrayColors.size(); ++i)
    colorMats[i].color = arrayColors[i];
  // With no copies, size() - 1 below would wrap around to a huge upper bound.
  if (colorMats.empty()) return;
  std::uniform_int_distribution<std::size_t> pick(0, colorMats.size() - 1);
  // In this mode paint receives the mover's own transform, so the names are searched under the
  // mover's first child.
  if (new1) {
    for (ft::PathMover* mover : gameObject().getComponentsInChildren<ft::PathMover>(true))
      paint(mover->transform(), colorMats[pick(rng_)]);
  } else {
    for (std::size_t i = 0; i < transform().childCount(); ++i)
      paint(*transform().child(i), colorMats[pick(rng_)]);
  }
}

void randomColorsAndAssign::paint(ft::Transform& member, const ft::Material& m) {
  if (member.childCount() == 0) return;
  ft::Transform& body = *member.child(0);
  // rNames and rMatIndex run in parallel; a name without a matching slot entry counts as slot 0.
  for (std::size_t j = 0; j < rNames.size(); ++j) {
    const int slot = j < rMatIndex.size() ? rMatIndex[j] : 0;
    if (slot != 0) {
      if (!slotReported_)
        ft::log::error("randomColorsAndAssign {}: renderer '{}' has one material; slot {} is left alone",
                       gameObject().path(), rNames[j], slot);
      slotReported_ = true;
      continue;
    }
    // The first match in depth-first order wins, and a missing name or an object without a
    // renderer is passed over silently.
    ft::Transform* t = named(body, rNames[j]);
    if (auto* r = t ? t->gameObject().getComponent<ft::MeshRenderer>() : nullptr) r->material = m;
  }
}

FT_COMPONENT(randomColorsAndAssign) {
  t.field("colorMats", &randomColorsAndAssign::colorMats);
  t.field("arraySize", &randomColorsAndAssign::arraySize);
  t.field("arrayColors", &randomColorsAndAssign::arrayColors);
  t.field("matToSearch", &randomColorsAndAssign::matToSearch);
  t.field("rNames", &randomColorsAndAssign::rNames);
  t.field("rMatIndex", &randomColorsAndAssign::rMatIndex);
  t.field("new1", &randomColorsAndAssign::new1);
  t.field("waypointsParent", &randomColorsAndAssign::waypointsParent);
  t.field("startingPointAsd", &randomColorsAndAssign::startingPointAsd);
  t.field("startingPointAsd2", &randomColorsAndAssign::startingPointAsd2);
  t.field("threshHH", &randomColorsAndAssign::threshHH);
  t.field("assignPATH", &randomColorsAndAssign::assignPATH);
}

}  // namespace game
