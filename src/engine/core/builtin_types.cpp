// Reflection tables of the engine's own component types and the recording analytics SDK.
#include "platform/analytics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ft {

// The table is empty, but the base type still needs one: event lists pass
// componentType<Component>() when their target may be a component of any type.
FT_COMPONENT(Component) {}

// Registered as properties, not fields, so that a write from a file or tool runs the same setter
// as code does. Those with a null setter can only be read.
FT_COMPONENT(Transform) {
  t.property<glm::vec3>(
      "position", [](const Transform& x) { return x.position(); },
      [](Transform& x, const glm::vec3& v) { x.setPosition(v); });
  t.property<glm::vec3>(
      "localPosition", [](const Transform& x) { return x.localPosition(); },
      [](Transform& x, const glm::vec3& v) { x.setLocalPosition(v); });
  t.property<glm::vec3>(
      "eulerAngles", [](const Transform& x) { return x.eulerAngles(); },
      [](Transform& x, const glm::vec3& v) { x.setEulerAngles(v); });
  t.property<glm::vec3>(
      "localEulerAngles", [](const Transform& x) { return x.localEulerAngles(); },
      [](Transform& x, const glm::vec3& v) { x.setLocalEulerAngles(v); });
  t.property<glm::vec3>(
      "localScale", [](const Transform& x) { return x.localScale(); },
      [](Transform& x, const glm::vec3& v) { x.setLocalScale(v); });
  t.property<glm::vec3>(
      "forward", [](const Transform& x) { return x.forward(); }, nullptr);
  t.property<int>(
      "childCount", [](const Transform& x) { return int(x.childCount()); }, nullptr);
  t.onePerObject();
}

void RecordingAnalytics::logEvent(std::string_view name) {
  // Events logged while collection is off are dropped, not held back for later.
  if (!collecting_) return;
  // Logging works without a current world too; such events get time 0.
  World* w = World::currentOrNull();
  events_.push_back({std::string(name), w ? w->time().unscaledTime : 0.0});
}

}  // namespace ft
