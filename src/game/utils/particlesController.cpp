#include "game/utils/particlesController.h"

#include "platform/reflect.h"

namespace game {

void particlesController::start() {
  place();
}

void particlesController::coinsPlay() {
  place();
  if (ft::ParticleSystem* p = coins.get()) p->play();
}

// Interface elements lie on the screen, so "the element's plane" is taken as the plane facing the
// camera at the depth the burst already has (kDefaultDepth when it is not in front of the camera):
// the burst keeps its distance and only slides under the element.
void particlesController::place() {
  ft::ParticleSystem* p = coins.get();
  ft::RectTransform* element = rt.get();
  ft::Camera* camera = cam.get();
  if (!p || !element || !camera) return;
  const glm::vec2 screen{float(ft::Screen::width()), float(ft::Screen::height())};
  const auto [origin, direction] = camera->screenPointToRay(element->screenRect().center(), screen);
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 forward = camera->transform().forward();
  float depth = glm::dot(p->transform().position() - eye, forward);
  if (!(depth > camera->nearClipPlane)) depth = kDefaultDepth;
  const float along = glm::dot(direction, forward);
  if (!(along > 1e-4f)) return;  // a ray that does not go forward cannot reach the plane
  wPos = origin + direction * ((depth - glm::dot(origin - eye, forward)) / along);
  p->transform().setPosition(wPos);
}

FT_COMPONENT(particlesController) {
  t.field("coins", &particlesController::coins);
  t.field("rt", &particlesController::rt);
  t.field("cam", &particlesController::cam);
  t.field("wPos", &particlesController::wPos);
  t.method("coinsPlay", &particlesController::coinsPlay);
}

}  // namespace game
