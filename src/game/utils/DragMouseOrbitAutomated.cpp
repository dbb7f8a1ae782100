#include "game/utils/DragMouseOrbitAutomated.h"

#include <algorithm>

#include "game/utils/cameraRig.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

namespace {
// Pointer pixels to the units of a mouse axis: a tenth of a unit per pixel, y up.
constexpr float kPixelsToAxis = 0.1f;

// The pointer motion of this frame: the "Mouse X"/"Mouse Y" controls when something feeds them
// (a gamepad stick, a script), else the pointer's own motion.
glm::vec2 pointerMotion(const ft::PointerState* p) {
  glm::vec2 m{ft::Controls::getAxis("Mouse X"), ft::Controls::getAxis("Mouse Y")};
  if (m == glm::vec2(0.0f) && p) m = glm::vec2(p->delta.x, -p->delta.y) * kPixelsToAxis;
  return m;
}
}  // namespace

float DragMouseOrbitAutomated::clampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void DragMouseOrbitAutomated::start() {
  const glm::vec3 e = transform().eulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = camrig::signedAngle(e.x);
  if (auto* body = getComponent<ft::Rigidbody>()) body->setFreezeRotation(true);
}

void DragMouseOrbitAutomated::lateUpdate() {
  if (!target) return;
  const float dt = ft::Time::deltaTime();

  const ft::PointerState* p = ft::Input::system().lastPointer();
  auto* ui = world().system<ft::UISystem>();
  const bool overUi = p && ui && ui->pressIsOverUi(p->id);
  if (p && !overUi) {
    if (p->down)
      dragging = true;
    else if (p->up)
      dragging = false;
    else if (p->held && dragging) {
      const glm::vec2 m = pointerMotion(p);
      velocityX += xSpeed * m.x * distance * 0.02f;
      velocityY += ySpeed * m.y * 0.02f;
    }
  }
  if (isAuomated && !dragging) velocityX += xSpeed * 0.005f * distance * 0.02f;

  rotationYAxis += velocityX;
  rotationXAxis = clampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
  distance =
      std::clamp(distance - 5.0f * ft::Controls::getAxis("Mouse ScrollWheel"), distanceMin, distanceMax);

  // Something between the model and the camera pulls the camera in. The distance never drops
  // below the nearest allowed one: a negative distance would put the camera on the model's far side.
  const glm::vec3 from = target->position();
  const glm::vec3 toCam = transform().position() - from;
  if (const float len = glm::length(toCam); len > 1e-4f)
    if (auto hit = camrig::blockedAt(from, toCam / len, len, Layermask))
      distance = std::max(distanceMin, distance - *hit);

  const glm::quat rotation = ft::quatFromEuler({rotationXAxis, rotationYAxis, 0.0f});
  transform().setRotation(rotation);
  transform().setPosition(from + rotation * glm::vec3(0.0f, 0.0f, -distance));

  const float k = std::clamp(dt * smoothTime, 0.0f, 1.0f);
  velocityX += (0.0f - velocityX) * k;
  velocityY += (0.0f - velocityY) * k;
}

FT_COMPONENT(DragMouseOrbitAutomated) {
  t.field("target", &DragMouseOrbitAutomated::target);
  t.field("distance", &DragMouseOrbitAutomated::distance);
  t.field("xSpeed", &DragMouseOrbitAutomated::xSpeed);
  t.field("ySpeed", &DragMouseOrbitAutomated::ySpeed);
  t.field("yMinLimit", &DragMouseOrbitAutomated::yMinLimit);
  t.field("yMaxLimit", &DragMouseOrbitAutomated::yMaxLimit);
  t.field("distanceMin", &DragMouseOrbitAutomated::distanceMin);
  t.field("distanceMax", &DragMouseOrbitAutomated::distanceMax);
  t.field("smoothTime", &DragMouseOrbitAutomated::smoothTime);
  t.field("Layermask", &DragMouseOrbitAutomated::Layermask);
  t.field("rotationYAxis", &DragMouseOrbitAutomated::rotationYAxis);
  t.field("rotationXAxis", &DragMouseOrbitAutomated::rotationXAxis);
  t.field("velocityX", &DragMouseOrbitAutomated::velocityX);
  t.field("velocityY", &DragMouseOrbitAutomated::velocityY);
  t.field("isAuomated", &DragMouseOrbitAutomated::isAuomated);
  t.field("dragging", &DragMouseOrbitAutomated::dragging);
}

}  // namespace game
