// Blinks its own text: after `delay` seconds it shows and hides the text every `time` seconds.
#pragma once

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace game {

class blinkEffectText : public ft::Component {
 public:
  float delay = 0;
  float time = 1;
  ft::Ref<ft::Text> img;

  void start() override;

 private:
  ft::Sequence blink();
};

}  // namespace game
