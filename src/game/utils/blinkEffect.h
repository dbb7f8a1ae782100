// Blinks its own image: after `delay` seconds it shows and hides the image every `time` seconds.
#pragma once

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace game {

class blinkEffect : public ft::Component {
 public:
  float delay = 0;
  float time = 1;
  ft::Ref<ft::Image> img;

  void start() override;

 private:
  ft::Sequence blink();
};

}  // namespace game
