#include "game/utils/particlesCollision.h"

#include "platform/reflect.h"

namespace game {

void particlesCollision::start() {
  if (currentIndex < 0) return;
  if (particles_.size() <= std::size_t(currentIndex)) particles_.resize(std::size_t(currentIndex) + 1);
  particles_[std::size_t(currentIndex)] = gameObject().getComponent<ft::ParticleSystem>();
}

void particlesCollision::onParticleCollision(ft::GameObject& other) {
  // Our own particles report to both sides; only the object hit is damaged.
  if (&other == &gameObject()) return;
  ++collisionEvents;
  other.sendMessage("damage");
}

FT_COMPONENT(particlesCollision) {
  t.field("currentIndex", &particlesCollision::currentIndex);
  t.field("particles_", &particlesCollision::particles_);
  t.field("collisionEvents", &particlesCollision::collisionEvents);
}

}  // namespace game
