// The pedestrians' shared ticker: from half a second after the scene starts, every third frame it
// checks every pedestrian's arrival, in place of each pedestrian doing so every frame.
#pragma once

#include <vector>

#include "game/city/citizenWanders.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class updateSaving : public ft::Component {
 public:
  std::vector<ft::Ref<citizenWanders>> arrayCitizens;
  bool started_ = false;  // "start" in scene files and scripts
  int count = 0;

  void start() override;
  void update() override;

 private:
  ft::Sequence begin();
};

}  // namespace game
