// `expect tappable`: every control the player can press on the screen as it stands takes a press at
// its centre, the same check `tap` makes, so that nothing drawn over a screen (the ad placements,
// the consent strip, the cross-promotion) covers or takes presses meant for it. Only enabled,
// interactable controls active in the hierarchy with a rect on the screen are looked at. A screen's
// open panels (a dialog, the pause, a result, a loading screen, any panel of its panel stack) are
// drawn over the screen on purpose: a control of the screen under such a panel is left out, as is
// one that its own canvas covers with a step or a panel of its own, while anything drawn by another
// canvas over a control (or over the panels) is looked at.
#include <string>
#include <vector>

#include "engine/harness/FieldPaths.h"
#include "engine/harness/PressCheck.h"
#include "engine/harness/ScriptVerbs.h"
#include "game/frontend/panelStack.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {
namespace {

bool within(const ft::GameObject& o, const ft::GameObject& root) {
  return &o == &root || o.transform().isChildOf(root.transform());
}

// The open panels of every panel stack of the scene and of the kept objects.
std::vector<const ft::GameObject*> openPanels(const ft::World& w) {
  std::vector<const ft::GameObject*> out;
  for (panelStack* stack : w.findObjectsOfType<panelStack>())
    for (const stackPanel& p : stack->panels)
      if (const ft::GameObject* o = p.panel.get(); o && o->activeInHierarchy()) out.push_back(o);
  return out;
}

// The root canvas an object is drawn with (nullptr: none).
const ft::Canvas* rootCanvasOf(const ft::GameObject& o) {
  const ft::Canvas* root = nullptr;
  for (const ft::Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<ft::Canvas>()) root = c;
  return root;
}

// True when an open panel that does not hold the control lies over the control's centre, drawn
// above it (its canvas is the control's own or one drawn later). Controls drawn over the panels
// (the ad placements, the consent strip) are never under them.
bool underAnOpenPanel(const ft::World& w, const ft::GameObject& control, glm::vec2 point,
                      const std::vector<const ft::GameObject*>& panels) {
  const auto order = ft::canvasesInDrawOrder(w);
  auto rank = [&](const ft::Canvas* c) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == c) return int(i);
    return -1;
  };
  const int controlRank = rank(rootCanvasOf(control));
  for (const ft::GameObject* panel : panels) {
    if (within(control, *panel)) continue;
    auto* rt = panel->getComponent<ft::RectTransform>();
    if (!rt || !rt->screenRect().contains(point)) continue;
    if (rank(rootCanvasOf(*panel)) >= controlRank) return true;
  }
  return false;
}

// True when the press goes to a graphic drawn with the control's own canvas that does not belong
// to the control: the screen lays a step or a panel of its own over the control on purpose.
bool coveredByItsOwnScreen(const ft::World& w, const ft::GameObject& control, glm::vec2 point) {
  ft::UiHit hit = ft::raycastUi(w, point);
  if (!hit || within(hit.graphic->gameObject(), control)) return false;
  const ft::Canvas* own = rootCanvasOf(control);
  return own && rootCanvasOf(hit.graphic->gameObject()) == own;
}

void tappable(ft::script::Context& s) {
  s.words.end();
  const ft::World& w = s.world;
  const auto panels = openPanels(w);
  std::vector<std::string> problems;
  int looked = 0;
  for (ft::Selectable* control : w.findObjectsOfType<ft::Selectable>()) {
    if (!control->acceptsPresses()) continue;
    const ft::GameObject& o = control->gameObject();
    auto* rt = o.getComponent<ft::RectTransform>();
    if (!rt) continue;
    const ft::Rect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) continue;  // folded away (scale 0): nobody can press it
    ++looked;
    ft::harness::PressCheck c = ft::harness::checkPress(w, o);
    if (c || underAnOpenPanel(w, o, c.point, panels) || coveredByItsOwnScreen(w, o, c.point)) continue;
    problems.push_back(c.problem);
  }
  if (problems.empty()) {
    s.out << "tappable: " << looked << " controls take their presses\n";
    return;
  }
  std::string message = std::to_string(problems.size()) + " of " + std::to_string(looked) +
                        " controls do not take a press at their centre: ";
  for (std::size_t i = 0; i < problems.size(); ++i) message += (i ? "; " : "") + problems[i];
  ft::script::fail(message);
}

}  // namespace

FT_SCRIPT_EXPECTATION("tappable", tappable);

}  // namespace game
