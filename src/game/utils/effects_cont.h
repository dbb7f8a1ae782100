// Short-lived hit effects: playPart1 / playPart2 put effect p1 / p2 one unit above a point, switch
// it on and off again half a second later.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class effects_cont : public ft::Component {
 public:
  static inline ft::Ref<effects_cont> instance;
  ft::Ref<ft::GameObject> p1;
  ft::Ref<ft::GameObject> p2;
  int rand = 0;

  static constexpr float kLife = 0.5f;

  void awake() override;
  void playPart1(glm::vec3 pos);
  void playPart2(glm::vec3 pos);

 private:
  void play(ft::GameObject* effect, glm::vec3 pos);
  ft::Sequence offLater(ft::Ref<ft::GameObject> effect);
};

}  // namespace game
