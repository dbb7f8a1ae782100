// Small pieces shared by the game's follow cameras: damped angles, the fixed viewpoints a vehicle
// carries, and the line-of-sight test that pulls a camera in front of a wall.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/physics.h"

namespace game::camrig {

// The signed shortest turn from angle `from` to angle `to`, degrees in -180..180.
float deltaAngle(float from, float to);
// `from` moved toward `to` by the fraction t (clamped to 0..1), the short way round.
float lerpAngle(float from, float to, float t);
// A critically damped step of `current` toward `target` over about `smoothTime` seconds; `velocity`
// carries the state between frames. A zero frame time changes nothing.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
// The same for angles: it takes the short way round.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);
// An angle brought into -180..180.
float signedAngle(float degrees);

// Fills every slot of `views` with child i of the target's second child (where the vehicles keep
// their viewpoints); slots without such a child are left empty.
void fillViewpoints(std::vector<ft::Ref<ft::Transform>>& views, const ft::Transform* target);
// The next viewpoint number after `current`: 1, 2, ... up to the number of viewpoints, then 0
// (following the vehicle again).
int nextViewpoint(int current, std::size_t count);
// Flies `cam` toward viewpoint number `number` (1-based) at 5.2 units per second, turning with the
// factor dt x rotationSmooth. False when that viewpoint does not exist (nothing moves).
bool flyToViewpoint(ft::Transform& cam, const std::vector<ft::Ref<ft::Transform>>& views, int number,
                    float rotationSmooth, float dt);

// The first blocker of the view from `pivot` along `direction` within `maxDistance`, on the
// layers of `mask`. Triggers never block the view.
std::optional<float> blockedAt(glm::vec3 pivot, glm::vec3 direction, float maxDistance, ft::LayerMask mask);

}  // namespace game::camrig
