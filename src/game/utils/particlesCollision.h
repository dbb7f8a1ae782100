// Particles that damage what they touch: each object one of its particles hits gets the message
// "damage" (no receiver required). It also files its particle system in a shared list.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/particles.h"

namespace game {

class particlesCollision : public ft::Component {
 public:
  int currentIndex = 0;
  std::vector<ft::Ref<ft::ParticleSystem>> particles_;
  int collisionEvents = 0;  // hits seen

  void start() override;
  void onParticleCollision(ft::GameObject& other) override;
};

}  // namespace game
