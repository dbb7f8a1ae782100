// The moving part of a loading screen: a row of dots in which one steps along while the screen is
// shown, in real time, so a load that waits (or a game slowed to a standstill) still shows motion.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class loadingDots : public ft::Component {
 public:
  ft::Ref<ft::Text> dots;  // the text the row is written to
  int count = 5;           // dots in the row
  float step = 0.25f;      // real seconds per step

  void onEnable() override;
  void update() override;

  // The row with dot `lit` (0-based) lit.
  static std::string row(int count, int lit);

 private:
  void show();
  double since_ = 0;
};

}  // namespace game
