// The UI system: pointer events to presses, drags, releases, clicks and hover highlights.
#include <algorithm>

#include "platform/input.h"
#include "platform/ui.h"

namespace ft {

namespace detail {
void linkUiTypes();
}

UISystem::Press* UISystem::press(int pointerId) {
  for (auto& [id, p] : presses_)
    if (id == pointerId) return &p;
  return nullptr;
}

void UISystem::dropPress(int pointerId) {
  std::erase_if(presses_, [&](auto& e) { return e.first == pointerId; });
}

Selectable* UISystem::pressedBy(int pointerId) const {
  for (auto& [id, p] : presses_)
    if (id == pointerId) return p.target.get();
  return nullptr;
}

bool UISystem::pressIsOverUi(int pointerId) const {
  for (auto& [id, p] : presses_)
    if (id == pointerId) return p.overUi;
  return false;
}

// The old control hears that it is left before the new one hears that it is entered. A call with
// the same control repeats the entry call.
void UISystem::setHover(Selectable* s) {
  Selectable* old = hovered_.get();
  if (old && old != s) old->pointerHover(kMousePointer, false);
  hovered_ = s;
  if (s) s->pointerHover(kMousePointer, true);
}

void UISystem::beginFrame(World& w) {
  InputSystem* input = w.system<InputSystem>();
  if (!input) return;
  // A copy: handlers run from here may queue input, which must not disturb this frame's list.
  std::vector<PointerEvent> events = input->frameEvents();
  for (const PointerEvent& e : events) {
    const bool mouse = e.pointerId == kMousePointer;
    PointerEventData data{e.pointerId, e.position, e.position, {0, 0}};
    switch (e.phase) {
      case PointerPhase::Down: {
        UiHit hit = raycastUi(w, e.position);
        if (mouse) setHover(hit.control);
        // Dropping first keeps one record per pointer even when a second Down comes without an Up.
        // A press on empty space is recorded too, with no control, and the record exists before
        // the control's handler runs.
        dropPress(e.pointerId);
        presses_.push_back({e.pointerId, Press{hit.control, e.position, e.position, bool(hit)}});
        if (hit.control) hit.control->pointerPressed(data);
        break;
      }
      case PointerPhase::Move: {
        Press* p = press(e.pointerId);
        Ref<Selectable> target = p ? p->target : Ref<Selectable>();
        // The mouse goes on without a press because it also drives hover; a touch matters here
        // just while it holds a control.
        if (!mouse && !target) break;
        UiHit hit = raycastUi(w, e.position);
        if (p) {
          data.pressPosition = p->pressPosition;
          // Pressed at x 100 and moved to 110, then 115, the deltas are 10 and 5 while
          // pressPosition stays at 100.
          data.delta = e.position - p->lastPosition;
          p->lastPosition = e.position;
        }
        // The pressed control keeps getting moves after the pointer has left it; the flag tells it
        // whether the pointer is still over it.
        if (Selectable* t = target.get()) t->pointerMoved(data, hit.control == t);
        if (mouse) setHover(hit.control);
        break;
      }
      case PointerPhase::Up:
      case PointerPhase::Cancel: {
        Press* p = press(e.pointerId);
        if (!p) break;
        // Copied because dropPress destroys the record p points to. The record goes before the
        // release handler runs, so pressedBy no longer reports this press there.
        Press done = *p;
        dropPress(e.pointerId);
        data.pressPosition = done.pressPosition;
        data.delta = e.position - done.lastPosition;
        bool cancelled = e.phase == PointerPhase::Cancel;
        if (Selectable* t = done.target.get()) {
          bool over = !cancelled && raycastUi(w, e.position).control == t;
          t->pointerReleased(data, over, cancelled);
        }
        // The click may have changed the UI under the mouse.
        if (mouse) setHover(cancelled ? nullptr : raycastUi(w, e.position).control);
        break;
      }
    }
  }
}

// The old controls get no release or hover-end call. An Up that arrives later finds no press and
// is ignored.
void UISystem::sceneUnloading(World&) {
  presses_.clear();
  hovered_.reset();
}

UISystem& installUI(World& w) {
  detail::linkUiTypes();
  installInput(w);
  // A repeated call returns the system already installed, so its presses and hover survive.
  if (UISystem* s = w.system<UISystem>()) return *s;
  auto s = std::make_shared<UISystem>();
  w.addSystem(s);
  return *s;
}

}  // namespace ft
