#include "game/frontend/panelStack.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {

bool isOpen(const stackPanel& p) {
  return p.panel && p.panel->activeInHierarchy();
}

// The outermost canvas an object is drawn with.
const ft::Canvas* rootCanvasOf(const ft::GameObject& o) {
  const ft::Canvas* found = nullptr;
  for (const ft::Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<ft::Canvas>(); c && c->isActiveAndEnabled()) found = c;
  return found;
}

}  // namespace

bool panelStack::backReleased() {
  if (ft::Input::getKeyUp(ft::KeyCode::Escape)) return true;
  // A gamepad's B (the pad button bound to "Cancel"), read as the press the pad reported. Not the
  // virtual button itself: the keyboard's Escape drives it too, and that one is read above, where a
  // control that took the key for itself (the rebind screen) has hidden its release.
  auto* controls = ft::World::current().system<ft::ControlsSystem>();
  if (!controls || controls->gamepadPress().empty()) return false;
  const auto pads = ft::Binding::padButtonsOf(controls->gamepadMap(), "Cancel");
  return std::find(pads.begin(), pads.end(), controls->gamepadPress()) != pads.end();
}

void panelStack::track() {
  // Closed panels leave the stack, wherever they were in it.
  std::erase_if(open_, [this](int i) { return !isOpen(panels[i]); });
  for (int i = 0; i < static_cast<int>(panels.size()); ++i) {
    stackPanel& p = panels[i];
    if (!isOpen(p) || std::find(open_.begin(), open_.end(), i) != open_.end()) continue;
    open_.push_back(i);
    // Raise it above the other raised panels that share its parent (and no further, so what the
    // screen draws over every panel, such as a loading screen placed last, stays over it).
    if (!p.raise) continue;
    ft::Transform& t = p.panel->transform();
    ft::Transform* parent = t.parent();
    if (!parent) continue;
    int highest = t.siblingIndex();
    for (const stackPanel& other : panels)
      if (other.raise && other.panel && other.panel.get() != p.panel.get() &&
          other.panel->transform().parent() == parent)
        highest = std::max(highest, other.panel->transform().siblingIndex());
    if (highest > t.siblingIndex()) t.setSiblingIndex(highest);
  }
  // Only the top panel shows the part it hides while covered.
  for (std::size_t k = 0; k < open_.size(); ++k) {
    const stackPanel& p = panels[open_[k]];
    if (auto* part = p.hideWhenCovered.get()) {
      const bool onTop = k + 1 == open_.size();
      if (part->activeSelf() != onTop) part->setActive(onTop);
    }
  }
  // A closed panel's hidden part comes back for the next time it opens.
  for (const stackPanel& p : panels)
    if (!isOpen(p))
      if (auto* part = p.hideWhenCovered.get(); part && !part->activeSelf()) part->setActive(true);
}

bool panelStack::coveredByAnotherScreen() const {
  const ft::ScreenState screen = ft::Screen::of(world());
  const ft::UiHit hit = ft::raycastUi(world(), {screen.width * 0.5f, screen.height * 0.5f});
  if (!hit.graphic) return false;
  const ft::Canvas* own = rootCanvasOf(gameObject());
  const ft::Canvas* over = rootCanvasOf(hit.graphic->gameObject());
  return own && over && over != own && over->sortingOrder > own->sortingOrder;
}

void panelStack::update() {
  if (backReleased() && !coveredByAnotherScreen()) back();
}

void panelStack::lateUpdate() {
  track();
}

ft::GameObject* panelStack::top() {
  track();
  return open_.empty() ? nullptr : panels[open_.back()].panel.get();
}

int panelStack::openCount() {
  track();
  return static_cast<int>(open_.size());
}

void panelStack::back() {
  track();
  if (open_.empty()) {
    onBack.invoke();
  } else {
    stackPanel& p = panels[open_.back()];
    if (!p.closable) return;
    if (p.onClose.calls().empty())
      p.panel->setActive(false);
    else
      p.onClose.invoke();
  }
  track();
}

FT_RECORD(stackPanel) {
  t.field("panel", &stackPanel::panel);
  t.field("onClose", &stackPanel::onClose);
  t.field("closable", &stackPanel::closable);
  t.field("raise", &stackPanel::raise);
  t.field("hideWhenCovered", &stackPanel::hideWhenCovered);
}

FT_COMPONENT(panelStack) {
  t.field("panels", &panelStack::panels);
  t.field("onBack", &panelStack::onBack);
  t.method("back", &panelStack::back);
  t.property<int>(
      "openCount",
      [](const panelStack& s) {
        return static_cast<int>(std::count_if(s.panels.begin(), s.panels.end(), isOpen));
      },
      nullptr);
}

}  // namespace game
