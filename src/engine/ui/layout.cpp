// Canvases, rect layout and hit testing.
#include <algorithm>
#include <cmath>

#include "engine/ui/layout.h"
#include "platform/ui.h"

namespace ft {

namespace uidetail {

Rect Frame::canvasRect() const {
  glm::vec2 a = origin + scale * local.min();
  glm::vec2 b = origin + scale * local.max();
  glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Frame::screenRect() const {
  Rect c = canvasRect();
  return {c.x * canvasScale, screenHeight - (c.y + c.height) * canvasScale, c.width * canvasScale,
          c.height * canvasScale};
}

namespace {

// The scale of a canvas's reference fitted to a size in pixels.
float scaleIn(const Canvas& c, glm::vec2 pixels) {
  return canvasScaleFor(pixels, c.referenceResolution, c.matchWidthOrHeight, c.scaleMode);
}

}  // namespace

Frame rootFrame(const World& w, const Canvas* canvas) {
  ScreenState s = Screen::of(w);
  Frame f;
  f.canvasScale = canvas ? scaleIn(*canvas, {float(s.width), float(s.height)}) : 1.0f;
  f.screenHeight = float(s.height);
  f.local = {0, 0, float(s.width) / f.canvasScale, float(s.height) / f.canvasScale};
  return f;
}

Frame childFrame(const Frame& p, const RectTransform& rt, glm::vec2 localScale) {
  glm::vec2 aMin = p.local.min() + rt.anchorMin * p.local.size();
  glm::vec2 aMax = p.local.min() + rt.anchorMax * p.local.size();
  glm::vec2 size = (aMax - aMin) + rt.sizeDelta;
  glm::vec2 pivotPoint = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
  Frame c = p;
  c.origin = p.origin + p.scale * pivotPoint;
  c.scale = p.scale * localScale;
  c.local = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
  return c;
}

Frame ownScaleFrame(const Frame& laidOut, glm::vec2 pivot, const Canvas& canvas) {
  Rect px = laidOut.screenRect();
  Frame f = laidOut;
  f.canvasScale = scaleIn(canvas, px.size());
  glm::vec2 size = px.size() / f.canvasScale;
  glm::vec2 corner{px.x / f.canvasScale, (f.screenHeight - px.y - px.height) / f.canvasScale};
  f.origin = corner + pivot * size;
  f.scale = glm::vec2(1.0f);
  f.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return f;
}

Frame enter(const Frame& parent, const GameObject& o) {
  auto* rt = o.getComponent<RectTransform>();
  Frame f = rt ? childFrame(parent, *rt, glm::vec2(o.transform().localScale())) : parent;
  if (auto* c = o.getComponent<Canvas>(); c && c->ownScale)
    f = ownScaleFrame(f, rt ? rt->pivot : glm::vec2(0.0f), *c);
  return f;
}

GameObject* parentOf(const GameObject& o) {
  Transform* p = o.transform().parent();
  return p ? &p->gameObject() : nullptr;
}

const Canvas* rootCanvasOf(const GameObject& o) {
  const Canvas* found = nullptr;
  for (const GameObject* g = &o; g; g = parentOf(*g))
    if (auto* c = g->getComponent<Canvas>()) found = c;
  return found;
}

Frame frameOf(const GameObject& o) {
  // The chain from the object up to its root canvas (or its root object).
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  std::size_t canvasAt = 0;
  for (const GameObject* g = &o; g; g = parentOf(*g)) {
    chain.push_back(g);
    if (auto* c = g->getComponent<Canvas>()) {
      canvas = c;
      canvasAt = chain.size() - 1;
    }
  }
  Frame f = rootFrame(o.world(), canvas);
  // Walk down from just below the canvas (or from the root itself when there is no canvas).
  std::size_t start = canvas ? canvasAt : chain.size();
  for (std::size_t i = start; i-- > 0;) f = enter(f, *chain[i]);
  return f;
}

std::vector<Canvas*>& canvasRegistry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

}  // namespace uidetail

using namespace uidetail;

// ---- Canvas -----------------------------------------------------------------------------------

float canvasScaleFor(glm::vec2 screen, glm::vec2 reference, float match, CanvasScaleMode mode) {
  if (!(reference.x > 0 && reference.y > 0 && screen.x > 0 && screen.y > 0)) return 1.0f;
  if (mode == CanvasScaleMode::FitInside) return std::min(screen.x / reference.x, screen.y / reference.y);
  float m = std::clamp(match, 0.0f, 1.0f);
  float logW = std::log2(screen.x / reference.x);
  float logH = std::log2(screen.y / reference.y);
  return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) return frameOf(gameObject()).canvasScale;
  ScreenState s = Screen::of(world());
  return scaleIn(*this, {float(s.width), float(s.height)});
}

bool Canvas::isRootCanvas() const {
  for (GameObject* g = parentOf(gameObject()); g; g = parentOf(*g))
    if (g->getComponent<Canvas>()) return false;
  return true;
}

glm::vec2 Canvas::size() const {
  if (!isRootCanvas()) return frameOf(gameObject()).local.size();
  ScreenState s = Screen::of(world());
  return glm::vec2(float(s.width), float(s.height)) / scaleFactor();
}

void Canvas::onEnable() {
  auto& reg = canvasRegistry();
  if (std::find(reg.begin(), reg.end(), this) == reg.end()) reg.push_back(this);
}

void Canvas::onDisable() {
  std::erase(canvasRegistry(), this);
}

Canvas::~Canvas() {
  std::erase(canvasRegistry(), this);
}

// ---- RectTransform ----------------------------------------------------------------------------

Rect RectTransform::rect() const {
  return frameOf(gameObject()).canvasRect();
}
Rect RectTransform::screenRect() const {
  return frameOf(gameObject()).screenRect();
}
Rect RectTransform::localRect() const {
  return frameOf(gameObject()).local;
}

float RectTransform::canvasScale() const {
  return frameOf(gameObject()).canvasScale;
}

glm::vec2 RectTransform::screenToCanvas(glm::vec2 p) const {
  float s = canvasScale();
  return {p.x / s, (float(Screen::of(world()).height) - p.y) / s};
}

void RectTransform::stretch(glm::vec2 min, glm::vec2 max) {
  anchorMin = min;
  anchorMax = max;
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

// ---- draw order and hit testing ---------------------------------------------------------------

namespace {

// Sibling indices from the scene root down, after the scene's rank (active 0, persistent 1).
std::vector<int> hierarchyKey(const World& w, const GameObject& o) {
  std::vector<int> key;
  const GameObject* g = &o;
  for (GameObject* p = parentOf(*g); p; g = p, p = parentOf(*g)) {
    auto& ch = p->children();
    auto it = std::find_if(ch.begin(), ch.end(), [&](auto& c) { return c.get() == g; });
    key.push_back(int(it - ch.begin()));
  }
  int rank = 2, index = 0;
  const Scene* scenes[] = {&w.activeScene(), &w.persistentScene()};
  for (int s = 0; s < 2; ++s) {
    auto& roots = scenes[s]->roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == g; });
    if (it != roots.end()) {
      rank = s;
      index = int(it - roots.begin());
      break;
    }
  }
  key.push_back(index);
  key.push_back(rank);
  std::reverse(key.begin(), key.end());
  return key;
}

bool hidden(const GameObject& o) {
  if (!o.activeSelf() || o.destroyQueued()) return true;
  auto* c = o.getComponent<Canvas>();
  return c && !c->enabled();
}

// The top-most raycast target in the subtree of `o` (whose frame is `f`) under the screen point.
Graphic* topGraphic(const GameObject& o, const Frame& f, glm::vec2 point) {
  auto& children = o.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const GameObject& ch = **it;
    if (hidden(ch)) continue;
    if (Graphic* g = topGraphic(ch, enter(f, ch), point)) return g;
  }
  auto& comps = o.components();
  for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
    auto* g = dynamic_cast<Graphic*>(it->get());
    if (g && g->takesRaycasts() && f.screenRect().contains(point)) return g;
  }
  return nullptr;
}

// The first enabled control on the graphic's object or above it; swallowed when not interactable.
Selectable* controlFor(const Graphic& g) {
  for (GameObject* o = &g.gameObject(); o; o = parentOf(*o))
    for (auto& c : o->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (s && s->isActiveAndEnabled()) return s->interactable() ? s : nullptr;
    }
  return nullptr;
}

}  // namespace

std::vector<Canvas*> canvasesInDrawOrder(const World& w) {
  struct Entry {
    Canvas* canvas;
    std::vector<int> key;
  };
  std::vector<Entry> list;
  for (Canvas* c : canvasRegistry())
    if (&c->world() == &w && c->isActiveAndEnabled() && !c->gameObject().destroyQueued() && c->isRootCanvas())
      list.push_back({c, hierarchyKey(w, c->gameObject())});
  std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.key < b.key;
  });
  std::vector<Canvas*> out;
  out.reserve(list.size());
  for (auto& e : list) out.push_back(e.canvas);
  return out;
}

UiHit raycastUi(const World& w, glm::vec2 point) {
  auto canvases = canvasesInDrawOrder(w);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    if (Graphic* g = topGraphic(c->gameObject(), rootFrame(w, c), point)) return {g, controlFor(*g)};
  }
  return {};
}

}  // namespace ft
