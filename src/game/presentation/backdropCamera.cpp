/*
 * Moves the camera along its orbit once a frame. lateUpdate adds the frame's time to elapsed,
 * works out the viewport's shape and hands it to place. That derives the whole pose from elapsed
 * and the target, so a pose never depends on the one before it.
 */
#include "game/presentation/backdropCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

namespace {
constexpr float kTau = 6.28318530718f;
}

float backdropCamera::yawAt(float seconds) const {
  if (sweep <= 0.0f) return yaw + turnSpeed * seconds;
  // yaw + A sin(w t): the arc is 2A wide, and the turn is fastest, A w, in its middle.
  const float half = sweep * 0.5f;
  // With sweep 60 and turnSpeed 4, half is 30 and the sine's argument grows by 4/30 a second, so
  // the heading reaches yaw + 30 after about 11.8 s.
  return yaw + half * std::sin(turnSpeed / half * seconds);
}

float backdropCamera::distanceFor(float aspect) const {
  if (!(aspect > 0.0f) || aspect >= referenceAspect) return distance;
  // At 4:3 the factor is 1.33, so 11 m becomes about 14.7 m; the inner max keeps a maxPullBack
  // below 1 from drawing the camera closer.
  return distance * std::min(referenceAspect / aspect, std::max(maxPullBack, 1.0f));
}

void backdropCamera::place(float aspect) {
  if (!target) return;
  const glm::quat rotation = ft::quatFromEuler({pitch, yawAt(elapsed), 0.0f});
  glm::vec3 at = target->position() + rotation * glm::vec3(0.0f, 0.0f, -distanceFor(aspect));
  if (bobPeriod > 0.0f) at.y += bob * std::sin(kTau * elapsed / bobPeriod);
  transform().setPosition(at);
  transform().lookAt(target->position());
}

void backdropCamera::lateUpdate() {
  elapsed += ft::Time::deltaTime();
  const ft::ScreenState screen = ft::Screen::of(world());
  glm::vec2 size{float(screen.width), float(screen.height)};
  if (const auto* camera = getComponent<ft::Camera>())
    size *= glm::vec2(camera->viewport.z, camera->viewport.w);
  // A zero height gives aspect 0, for which distanceFor returns the plain distance.
  place(size.y > 0.0f ? size.x / size.y : 0.0f);
}

FT_COMPONENT(backdropCamera) {
  t.field("target", &backdropCamera::target);
  t.field("distance", &backdropCamera::distance);
  t.field("pitch", &backdropCamera::pitch);
  t.field("yaw", &backdropCamera::yaw);
  t.field("turnSpeed", &backdropCamera::turnSpeed);
  t.field("sweep", &backdropCamera::sweep);
  t.field("bob", &backdropCamera::bob);
  t.field("bobPeriod", &backdropCamera::bobPeriod);
  t.field("referenceAspect", &backdropCamera::referenceAspect);
  t.field("maxPullBack", &backdropCamera::maxPullBack);
  t.field("elapsed", &backdropCamera::elapsed);
}

}  // namespace game
