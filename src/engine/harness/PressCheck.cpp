/*
 * Predicts whether a press at the centre of an object's rect would reach it, without sending any
 * input. checkPress runs its tests in a fixed order and returns at the first one that fails, with
 * the reason in problem. The raycast needs the point, so the tests for activity and a
 * RectTransform come first, and a failure there leaves point at zero.
 */
#include "engine/harness/PressCheck.h"

#include <fmt/format.h>

#include "engine/harness/FieldPaths.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::harness {

namespace {

bool within(const GameObject& o, const GameObject& root) {
  return &o == &root || o.transform().isChildOf(root.transform());
}

// What a press at a point would go to, for error lines.
std::string describeHit(const UiHit& hit) {
  std::string s = describe(*hit.graphic);
  if (hit.control && &hit.control->gameObject() != &hit.graphic->gameObject())
    s += " (control " + describe(*hit.control) + ")";
  return s;
}

std::string formatPoint(glm::vec2 p) {
  return fmt::format("({:g}, {:g})", p.x, p.y);
}

}  // namespace

PressCheck checkPress(const World& w, const GameObject& o) {
  PressCheck c;
  if (!o.activeInHierarchy()) {
    c.problem = describe(o) + " is inactive";
    return c;
  }
  auto* rt = o.getComponent<RectTransform>();
  if (!rt) {
    c.problem = describe(o) + " has no RectTransform";
    return c;
  }
  c.point = rt->screenRect().center();
  for (auto* sel : o.getComponents<Selectable>())
    if (sel->enabled() && !sel->interactable()) {
      c.problem = describe(*sel) + " is not interactable";
      return c;
    }
  UiHit hit = raycastUi(w, c.point);
  if (!hit) {
    c.problem = "nothing takes presses at " + formatPoint(c.point) + ", the centre of " + describe(o);
    return c;
  }
  // Either is enough: the graphic hit lies in the object's own subtree, or the control that
  // answers sits on the object itself.
  if (!within(hit.graphic->gameObject(), o) && !(hit.control && &hit.control->gameObject() == &o)) {
    c.problem =
        describe(o) + " is covered at " + formatPoint(c.point) + ": the press goes to " + describeHit(hit);
    return c;
  }
  // A graphic was hit but no control answers, so an enabled Selectable on it or a parent explains
  // the lost press.
  if (!hit.control)
    for (Transform* p = &hit.graphic->transform(); p; p = p->parent())
      for (auto* sel : p->gameObject().getComponents<Selectable>())
        if (sel->enabled()) {
          c.problem = "the press is swallowed by " + describe(*sel) + ", which is not interactable";
          return c;
        }
  return c;
}

}  // namespace ft::harness
