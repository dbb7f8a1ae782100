// The vehicle kit's follow camera.
#include <algorithm>
#include <cmath>

#include "platform/vehicles.h"
#include "platform/world.h"

namespace ft {

void CarCamera::setPlayerCar(CarController* car) {
  playerCar = car;
}

// The camera eases by 1 - exp(-damping * dt), so the pace hardly depends on the frame rate:
// damping 5 at 0.02 s covers about 9.5% of the remaining way. Zero or negative damping snaps.
void CarCamera::lateUpdate() {
  CarController* car = playerCar.get();
  if (!car) return;
  Transform& cam = transform();
  Transform& target = car->transform();
  glm::vec3 fwd = target.forward();
  // The heading is flattened so that a pitching car does not swing the camera up or down; a car
  // pointing straight up or down falls back to +z.
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  glm::vec3 wanted = target.position() - fwd * distance + glm::vec3(0, height, 0);
  float dt = world().time().deltaTime;
  float k = positionDamping > 0 ? 1.0f - std::exp(-positionDamping * dt) : 1.0f;
  cam.setPosition(glm::mix(cam.position(), wanted, k));
  glm::vec3 look = target.position() + glm::vec3(0, lookHeight, 0);
  if (glm::length(look - cam.position()) < 1e-4f) return;
  // lookAt overwrites the rotation, so the old one is kept to blend from.
  glm::quat from = cam.rotation();
  cam.lookAt(look);
  float r = rotationDamping > 0 ? 1.0f - std::exp(-rotationDamping * dt) : 1.0f;
  cam.setRotation(glm::slerp(from, cam.rotation(), r));
}

FT_COMPONENT(CarCamera) {
  t.field("playerCar", &CarCamera::playerCar);
  t.field("distance", &CarCamera::distance);
  t.field("height", &CarCamera::height);
  t.field("lookHeight", &CarCamera::lookHeight);
  t.field("positionDamping", &CarCamera::positionDamping);
  t.field("rotationDamping", &CarCamera::rotationDamping);
  t.method("setPlayerCar", &CarCamera::setPlayerCar);
}

}  // namespace ft
