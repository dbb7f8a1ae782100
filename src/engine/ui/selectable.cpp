// Controls that take presses: the Selectable base, buttons and scrollbars.
#include <algorithm>

#include "engine/ui/layout.h"
#include "platform/ui.h"

namespace ft {

// ---- Selectable -------------------------------------------------------------------------------

Selectable::~Selectable() = default;

void Selectable::awake() {
  if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::onEnable() {
  refreshVisual();
}

void Selectable::onDisable() {
  cancelPresses();
  contacts_.clear();
  if (transition == Transition::ColorTint)
    if (Graphic* g = targetGraphic.get()) g->setTint(normalColor);
}

void Selectable::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) cancelPresses();
  refreshVisual();
}

SelectionState Selectable::state() const {
  if (!interactable_) return SelectionState::Disabled;
  bool over = false;
  for (auto& c : contacts_) {
    if (c.held && c.over) return SelectionState::Pressed;
    over = over || c.over;
  }
  return over ? SelectionState::Highlighted : SelectionState::Normal;
}

bool Selectable::held() const {
  return std::any_of(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.held; });
}

bool Selectable::heldBy(int pointerId) const {
  return std::any_of(contacts_.begin(), contacts_.end(),
                     [&](const Contact& c) { return c.pointer == pointerId && c.held; });
}

Selectable::Contact* Selectable::contact(int pointerId) {
  for (auto& c : contacts_)
    if (c.pointer == pointerId) return &c;
  return nullptr;
}

void Selectable::dropContact(int pointerId) {
  std::erase_if(contacts_, [&](const Contact& c) { return c.pointer == pointerId; });
}

void Selectable::cancelPresses() {
  bool wasHeld = held();
  std::erase_if(contacts_, [](const Contact& c) { return c.held; });
  if (wasHeld) onPressesCancelled();
}

void Selectable::pointerPressed(const PointerEventData& e) {
  if (!acceptsPresses()) return;
  Contact* c = contact(e.pointerId);
  if (!c) c = &contacts_.emplace_back(Contact{e.pointerId, false, false});
  c->held = true;
  c->over = true;
  onPointerDown(e);
  refreshVisual();
}

void Selectable::pointerMoved(const PointerEventData& e, bool over) {
  Contact* c = contact(e.pointerId);
  if (!c || !c->held) return;
  c->over = over;
  onPointerDrag(e);
  refreshVisual();
}

bool Selectable::pointerReleased(const PointerEventData& e, bool over, bool cancelled) {
  Contact* c = contact(e.pointerId);
  if (!c || !c->held) return false;
  dropContact(e.pointerId);
  onPointerUp(e);
  bool clicked = over && !cancelled && acceptsPresses();
  if (clicked) onPointerClick(e);
  refreshVisual();
  return clicked;
}

void Selectable::pointerHover(int pointerId, bool over) {
  Contact* c = contact(pointerId);
  if (over) {
    if (!acceptsPresses()) return;
    if (!c) c = &contacts_.emplace_back(Contact{pointerId, false, false});
    c->over = true;
  } else if (c) {
    if (c->held)
      c->over = false;
    else
      dropContact(pointerId);
  }
  refreshVisual();
}

void Selectable::refreshVisual() {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  switch (state()) {
    case SelectionState::Normal:
      g->setTint(normalColor);
      break;
    case SelectionState::Highlighted:
      g->setTint(highlightedColor);
      break;
    case SelectionState::Pressed:
      g->setTint(pressedColor);
      break;
    case SelectionState::Disabled:
      g->setTint(disabledColor);
      break;
  }
}

// ---- Button -----------------------------------------------------------------------------------

bool Button::click() {
  if (!acceptsPresses()) return false;
  onClick.invoke();
  return true;
}

// ---- Scrollbar --------------------------------------------------------------------------------

bool Scrollbar::axisIsVertical() const {
  return direction == ScrollbarDirection::BottomToTop || direction == ScrollbarDirection::TopToBottom;
}

bool Scrollbar::reversed() const {
  return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}

static float clamp01(float v) {
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

void Scrollbar::setValue(float v) {
  v = clamp01(v);
  if (v == value_) return;
  value_ = v;
  updateHandle();
  if (isActiveAndEnabled()) onValueChanged.invoke();
}

void Scrollbar::setValueWithoutNotify(float v) {
  value_ = clamp01(v);
  updateHandle();
}

void Scrollbar::setSize(float s) {
  size_ = clamp01(s);
  updateHandle();
}

void Scrollbar::updateHandle() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  int axis = axisIsVertical() ? 1 : 0;
  float start = (reversed() ? 1.0f - value_ : value_) * (1.0f - size_);
  h->anchorMin[axis] = start;
  h->anchorMax[axis] = start + size_;
  h->anchorMin[1 - axis] = 0.0f;
  h->anchorMax[1 - axis] = 1.0f;
}

void Scrollbar::onEnable() {
  Selectable::onEnable();
  updateHandle();
}

Rect Scrollbar::slidingArea() const {
  if (RectTransform* h = handleRect.get())
    if (GameObject* p = uidetail::parentOf(h->gameObject()))
      if (auto* rt = p->getComponent<RectTransform>()) return rt->rect();
  if (auto* rt = getComponent<RectTransform>()) return rt->rect();
  return {};
}

void Scrollbar::onPointerDown(const PointerEventData& e) {
  if (dragPointer_) return;
  dragPointer_ = e.pointerId;
  grabOffset_ = {0, 0};
  if (RectTransform* h = handleRect.get()) {
    Rect r = h->rect();
    glm::vec2 p = h->screenToCanvas(e.position);
    if (r.contains(p)) grabOffset_ = p - r.center();
  }
  dragTo(e.position);
}

void Scrollbar::onPointerDrag(const PointerEventData& e) {
  if (dragPointer_ == e.pointerId) dragTo(e.position);
}

void Scrollbar::onPointerUp(const PointerEventData& e) {
  if (dragPointer_ == e.pointerId) dragPointer_.reset();
}

void Scrollbar::dragTo(glm::vec2 screenPoint) {
  Rect area = slidingArea();
  const RectTransform* rt = handleRect.get();
  if (!rt) rt = getComponent<RectTransform>();
  if (!rt) return;
  int axis = axisIsVertical() ? 1 : 0;
  float length = area.size()[axis];
  float handleLength = length * size_;
  float range = length - handleLength;
  if (range <= 0.0f) return;
  float centre = rt->screenToCanvas(screenPoint)[axis] - grabOffset_[axis];
  float t = clamp01((centre - area.min()[axis] - handleLength * 0.5f) / range);
  setValue(reversed() ? 1.0f - t : t);
}

}  // namespace ft
