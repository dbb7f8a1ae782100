// The in-play dialogue bar. A dialogue point shows it once play has started, with the level's next
// dialogue line; from then on it follows the HUD's visibility (hidden with the controls, shown again
// with them).
//
// A level's dialogue is child (level - 1) of `parentSimpleDialouges`; that entry's children are its
// lines in order, each a Text whose text is the line (`dIndex` picks the line). A level without an
// entry, or past its last line, shows an empty bar.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class moduleAfterEffects : public ft::Component {
 public:
  static ft::Ref<moduleAfterEffects> instance;
  ft::Ref<ft::GameObject> bar;
  ft::Ref<ft::Text> barUI;
  bool xOnce = false;  // a dialogue has been shown
  int dIndex = 0;      // dialogues finished
  ft::Ref<ft::Transform> parentSimpleDialouges;

  void awake() override;
  void onDestroy() override;
  void showDial(float delaySec);
  void hideFB(bool v);
  // The line the bar shows next: the level's line `dIndex`, or "".
  std::string currentLine() const;

 private:
  ft::Sequence dialogue(float delaySec);
};

}  // namespace game
