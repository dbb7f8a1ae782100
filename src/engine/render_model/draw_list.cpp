// The per-frame draw list: marks added during a frame, drawn by the renderer at its end.
#include "platform/render.h"

namespace ft {

namespace {
// Registered as the world's service by of(), which gives each world one shared list.
struct DrawListHolder {
  std::shared_ptr<DrawList> list;
};
}  // namespace

// A list filled in an earlier frame counts as empty without being cleared.
bool DrawList::current() const {
  return frame_ == world_->time().frameCount;
}

// The first mark of a new frame throws out the old ones, so each adder must call this before it
// pushes.
void DrawList::touch() {
  if (current()) return;
  lines_.clear();
  billboards_.clear();
  quads_.clear();
  texts_.clear();
  frame_ = world_->time().frameCount;
}

void DrawList::line(glm::vec3 a, glm::vec3 b, glm::vec4 color) {
  touch();
  lines_.push_back({a, b, color});
}

void DrawList::box(glm::vec3 c, glm::vec3 size, glm::quat r, glm::vec4 color) {
  glm::vec3 h = size * 0.5f;
  glm::vec3 p[8];
  // The bits of i pick the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z. The edges
  // below join corners that differ in one bit.
  for (int i = 0; i < 8; ++i)
    p[i] = c + r * glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) line(p[e[0]], p[e[1]], color);
}

void DrawList::billboard(const Billboard& b) {
  touch();
  billboards_.push_back(b);
}

void DrawList::hudQuad(const HudQuad& q) {
  touch();
  quads_.push_back(q);
}

void DrawList::hudText(HudText t) {
  touch();
  texts_.push_back(std::move(t));
}

#define FT_DRAWLIST_GETTER(Type, name, member)                \
  const std::vector<DrawList::Type>& DrawList::name() const { \
    static const std::vector<Type> none;                      \
    return current() ? member : none;                         \
  }
// The getters are const and cannot clear, so on a stale frame they return a static empty vector,
// whose reference stays valid after the call.
FT_DRAWLIST_GETTER(Line, lines, lines_)
FT_DRAWLIST_GETTER(Billboard, billboards, billboards_)
FT_DRAWLIST_GETTER(HudQuad, hudQuads, quads_)
FT_DRAWLIST_GETTER(HudText, hudTexts, texts_)
#undef FT_DRAWLIST_GETTER

DrawList& DrawList::of(World& w) {
  // Later calls find the holder made by the first one.
  if (auto* h = w.service<DrawListHolder>()) return *h->list;
  auto h = std::make_shared<DrawListHolder>();
  h->list = std::make_shared<DrawList>(w);
  w.provide<DrawListHolder>(h);
  return *h->list;
}

}  // namespace ft
