// The render quality of a world: the presets and the per-world setting.
#include <memory>

#include "platform/render.h"
#include "platform/world.h"

namespace ft {

namespace {

// Lives in the world as a service, but only once set() has stored one. Until then of() answers
// Medium, the same value as the default here.
struct QualityHolder {
  QualityLevel level = QualityLevel::Medium;
};

}  // namespace

// Builds a fresh value on every call, so a caller may alter its copy. A field that a case leaves
// out, such as shadowSplit for Low, keeps the default of RenderQuality.
RenderQuality RenderQuality::preset(QualityLevel level) {
  RenderQuality q;
  q.level = level;
  switch (level) {
    case QualityLevel::Low:
      q.shadowMapSize = 0;
      q.shadowSamples = 0;
      q.shadowDistance = 0;
      q.resolutionScale = 0.7f;
      q.drawDistance = 200.0f;
      q.antialias = false;
      break;
    case QualityLevel::Medium:
      q.shadowMapSize = 1024;
      q.shadowSamples = 1;  // one filtered lookup: four cost the software renderer a third more
      q.shadowDistance = 35.0f;
      q.shadowSplit = 10.0f;  // near shadows in texels of 3 cm, the rest of 8
      q.resolutionScale = 1.0f;
      q.drawDistance = 350.0f;
      q.antialias = false;
      break;
    case QualityLevel::High:
      q.shadowMapSize = 2048;
      q.shadowSamples = 4;
      q.shadowDistance = 60.0f;
      q.shadowSplit = 15.0f;
      q.resolutionScale = 1.0f;
      q.drawDistance = 600.0f;
      q.antialias = true;
      break;
  }
  return q;
}

RenderQuality RenderQuality::of(const World& w) {
  const QualityHolder* h = w.service<QualityHolder>();
  return preset(h ? h->level : QualityLevel::Medium);
}

void RenderQuality::set(World& w, QualityLevel level) {
  // An existing holder is changed in place, so the world keeps one holder however often the level
  // changes.
  if (QualityHolder* h = w.service<QualityHolder>()) {
    h->level = level;
    return;
  }
  auto h = std::make_shared<QualityHolder>();
  h->level = level;
  w.provide<QualityHolder>(h);
}

// Can only reduce the level: High with lowerTo(Medium) becomes Medium, while Low stays Low. The
// comparison needs the enumerators numbered from lowest to highest. A world without a setting
// counts as Medium, so only Low changes it.
void RenderQuality::lowerTo(World& w, QualityLevel level) {
  if (int(level) < int(of(w).level)) set(w, level);
}

// The match is exact and case-sensitive: "Low" gives nullopt.
std::optional<QualityLevel> RenderQuality::parse(std::string_view name) {
  if (name == "low") return QualityLevel::Low;
  if (name == "medium") return QualityLevel::Medium;
  if (name == "high") return QualityLevel::High;
  return std::nullopt;
}

const char* RenderQuality::name(QualityLevel level) {
  switch (level) {
    case QualityLevel::Low:
      return "low";
    case QualityLevel::Medium:
      return "medium";
    case QualityLevel::High:
      return "high";
  }
  // Reached only by a value outside the three enumerators.
  return "medium";
}

}  // namespace ft
