// Minimap markers and the radar that places them on the HUD.
#include "platform/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace ft {

namespace {

// The enabled markers of one world.
struct MinimapRegistry {
  // An entry can read as null, so readers test each one before using it.
  std::vector<Ref<MinimapMarker>> markers;
};

// Creates the registry on first use, which only an enabling marker needs; the other users ask the
// world for the service directly and treat its absence as an empty list.
MinimapRegistry& registryOf(World& w) {
  if (auto* r = w.service<MinimapRegistry>()) return *r;
  auto r = std::make_shared<MinimapRegistry>();
  w.provide<MinimapRegistry>(r);
  return *r;
}

}  // namespace

// ---- markers --------------------------------------------------------------------------------------

void MinimapMarker::onEnable() {
  registryOf(world()).markers.emplace_back(this);
}

void MinimapMarker::onDisable() {
  auto* r = world().service<MinimapRegistry>();
  if (!r) return;
  auto& v = r->markers;
  // One pass drops this marker, however often it is listed, together with entries that have become
  // null.
  v.erase(std::remove_if(v.begin(), v.end(), [this](const Ref<MinimapMarker>& m) { return !m || m == this; }),
          v.end());
}

// Gives raw pointers in the order the markers were enabled, meant for immediate use rather than
// for keeping.
std::vector<MinimapMarker*> MinimapMarker::all(const World& w) {
  std::vector<MinimapMarker*> out;
  if (auto* r = w.service<MinimapRegistry>())
    for (auto& m : r->markers)
      if (m && m->isActiveAndEnabled()) out.push_back(m.get());
  return out;
}

// ---- the radar ------------------------------------------------------------------------------------

Transform* MinimapRadar::playerTransform() const {
  // An assigned player wins even while inactive; the activity and tag checks apply only to the one
  // found by tag.
  if (Transform* p = player.get()) return p;
  // The tagged player, looked up again only once the one found is gone, hidden or retagged.
  Transform* f = found_.get();
  if (!f || !f->gameObject().activeInHierarchy() || !f->gameObject().compareTag("Player")) {
    GameObject* o = world().findWithTag("Player");
    // With no tagged object the cache stays null, so the search runs again on each call until one
    // turns up.
    found_ = o ? &o->transform() : nullptr;
    f = found_.get();
  }
  return f;
}

glm::vec2 MinimapRadar::center() const {
  if (auto* rt = getComponent<RectTransform>()) return rt->screenRect().center();
  return hudCenter;
}

float MinimapRadar::screenRadius() const {
  if (auto* rt = getComponent<RectTransform>()) {
    Rect r = rt->screenRect();
    // The smaller side decides, so the circle fits its rectangle: 200 by 120 gives a radius of 60.
    return 0.5f * std::min(r.width, r.height);
  }
  return hudRadius;
}

// Maps a world position to radar units, where length 1 is the rim and height is ignored. With
// radius 50 and no rotation, a player at (10, 0, 10) and a point at (40, 5, 50) give (30, 40) / 50
// = (0.6, 0.8), exactly on the rim.
glm::vec2 MinimapRadar::toRadar(glm::vec3 p) const {
  Transform* pl = playerTransform();
  // Written as a negation so that a NaN radius is turned away as well as zero and negative ones.
  if (!pl || !(radius > 0)) return glm::vec2(0.0f);
  glm::vec3 from = pl->position();
  glm::vec2 rel(p.x - from.x, p.z - from.z);
  if (rotateWithPlayer) {
    glm::vec3 f3 = pl->forward();
    glm::vec2 f(f3.x, f3.z);
    if (glm::length(f) < 1e-5f) f = {0, 1};  // looking straight up or down: keep north up
    f = glm::normalize(f);
    // The forward direction turned a quarter clockwise. Facing +x gives f = (1, 0) and right = (0,
    // -1), so a point 5 units ahead, rel = (5, 0), becomes (0, 5), straight up on the radar.
    glm::vec2 right(f.y, -f.x);
    rel = {glm::dot(rel, right), glm::dot(rel, f)};
  }
  return rel / radius;
}

// Answers from the blips of the last refresh, so a marker changed since then is still reported as
// it was.
bool MinimapRadar::shows(const GameObject& o) const {
  for (auto& b : blips_)
    if (b.marker && &b.marker->gameObject() == &o) return true;
  return false;
}

void MinimapRadar::refresh() {
  blips_.clear();
  Transform* pl = playerTransform();
  if (!pl || !(radius > 0)) return;  // no player, or a radar that shows no ground at all
  const glm::vec2 c = center();
  const float r = screenRadius();
  for (MinimapMarker* m : MinimapMarker::all(world())) {
    if (!m->active) continue;
    glm::vec2 o = toRadar(m->transform().position());
    float len = glm::length(o);
    MinimapBlip b;
    b.marker = m;
    // Taken before clamping, so a marker held at the rim still reports its true ground distance in
    // world units.
    b.distance = len * radius;
    if (len > 1.0f) {
      if (!m->clampToEdge) continue;
      // Scales the offset back onto the rim while keeping its direction: (1.2, 1.6) has length 2
      // and becomes (0.6, 0.8).
      o /= len;
      b.atEdge = true;
    }
    b.offset = o;
    // Radar y points up while screen y grows downward, hence the sign change.
    b.screen = c + glm::vec2(o.x, -o.y) * r;
    blips_.push_back(b);
  }
}

void MinimapRadar::lateUpdate() {
  // Rebuilds the blips first, so the quads below use this frame's positions. Without a player the
  // list is empty, yet the disc and the centre dot are still submitted.
  refresh();
  DrawList& list = DrawList::of(world());
  const glm::vec2 c = center();
  const float r = screenRadius();
  DrawList::HudQuad disc;
  disc.rect = {c.x - r, c.y - r, 2 * r, 2 * r};
  disc.color = backgroundColor;
  // A corner radius of half the side turns the square into a circle.
  disc.cornerRadius = r;
  list.hudQuad(disc);
  for (auto& b : blips_) {
    const MinimapMarker& m = *b.marker;
    DrawList::HudQuad q;
    q.rect = {b.screen.x - m.size * 0.5f, b.screen.y - m.size * 0.5f, m.size, m.size};
    q.color = m.color;
    q.sprite = m.sprite;
    // A sprite keeps its square corners; a marker without one becomes a round dot.
    q.cornerRadius = m.sprite ? 0 : m.size * 0.5f;
    list.hudQuad(q);
  }
  DrawList::HudQuad me;
  me.rect = {c.x - playerSize * 0.5f, c.y - playerSize * 0.5f, playerSize, playerSize};
  me.color = playerColor;
  me.cornerRadius = playerSize * 0.5f;
  list.hudQuad(me);
}

FT_COMPONENT(MinimapMarker) {
  t.field("active", &MinimapMarker::active);
  t.field("color", &MinimapMarker::color);
  t.field("size", &MinimapMarker::size);
  t.field("sprite", &MinimapMarker::sprite);
  t.field("clampToEdge", &MinimapMarker::clampToEdge);
  t.method("setMarkerActive", &MinimapMarker::setMarkerActive);
  t.method("show", &MinimapMarker::show);
  t.method("hide", &MinimapMarker::hide);
}

FT_COMPONENT(MinimapRadar) {
  t.field("player", &MinimapRadar::player);
  t.field("radius", &MinimapRadar::radius);
  t.field("rotateWithPlayer", &MinimapRadar::rotateWithPlayer);
  t.field("hudCenter", &MinimapRadar::hudCenter);
  t.field("hudRadius", &MinimapRadar::hudRadius);
  t.field("backgroundColor", &MinimapRadar::backgroundColor);
  t.field("playerColor", &MinimapRadar::playerColor);
  t.field("playerSize", &MinimapRadar::playerSize);
  t.method("refresh", &MinimapRadar::refresh);
  t.template property<int>(
      "visibleCount", [](const MinimapRadar& r) { return r.visibleCount(); }, nullptr);
}

}  // namespace ft
