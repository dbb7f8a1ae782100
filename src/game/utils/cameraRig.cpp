/*
 * Holds the stateless arithmetic and steps behind the follow cameras. Angle helpers reduce a turn
 * to its shortest form and smoothDampAngle builds on them, while the caller owns the velocity
 * between frames. Viewpoints are numbered from 1, with 0 left for following, and an empty slot is
 * reported as false so that the caller can follow instead.
 */
#include "game/utils/cameraRig.h"

#include <algorithm>
#include <cmath>

namespace game::camrig {

float signedAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so one correction is enough: 350 becomes -10 and -190 becomes 170.
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

float deltaAngle(float from, float to) {
  return signedAngle(to - from);
}

float lerpAngle(float from, float to, float t) {
  return from + deltaAngle(from, to) * std::clamp(t, 0.0f, 1.0f);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  if (dt <= 0.0f) return current;
  // Keeps the division below away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) without calling exp.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  // Moves the goal to the equivalent angle nearest current: from 350 to 10 the goal is 370, so the
  // result may pass 360.
  return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt);
}

void fillViewpoints(std::vector<ft::Ref<ft::Transform>>& views, const ft::Transform* target) {
  ft::Transform* holder = (target && target->childCount() > 1) ? target->child(1) : nullptr;
  for (std::size_t i = 0; i < views.size(); ++i)
    views[i] = (holder && i < holder->childCount()) ? holder->child(i) : nullptr;
}

int nextViewpoint(int current, std::size_t count) {
  const int next = current + 1;
  // With three viewpoints 3 leads to 0; with none, 0 stays 0.
  return next > static_cast<int>(count) ? 0 : next;
}

bool flyToViewpoint(ft::Transform& cam, const std::vector<ft::Ref<ft::Transform>>& views, int number,
                    float rotationSmooth, float dt) {
  if (number < 1 || number > static_cast<int>(views.size())) return false;
  ft::Transform* view = views[number - 1].get();
  if (!view) return false;
  const glm::vec3 from = cam.position(), to = view->position();
  const glm::vec3 gap = to - from;
  const float len = glm::length(gap), step = 5.2f * dt;
  // The last step lands exactly on the viewpoint, which also avoids dividing by a zero length.
  cam.setPosition(len <= step || len < 1e-6f ? to : from + gap / len * step);
  cam.setRotation(glm::slerp(cam.rotation(), view->rotation(), std::clamp(dt * rotationSmooth, 0.0f, 1.0f)));
  return true;
}

std::optional<float> blockedAt(glm::vec3 pivot, glm::vec3 direction, float maxDistance, ft::LayerMask mask) {
  // No ray is cast with an empty mask, so the view counts as clear.
  if (maxDistance <= 0.0f || mask.value == 0) return std::nullopt;
  auto hit = ft::Physics::raycast(pivot, direction, maxDistance, mask, ft::QueryTriggers::Ignore);
  if (!hit) return std::nullopt;
  return hit->distance;
}

}  // namespace game::camrig
