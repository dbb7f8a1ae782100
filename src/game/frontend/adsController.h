// The plug-in object of the start-up scene that is kept for the whole run: it moves the app on to
// the main menu one second after launch and owns the new-games canvas shown over the menus.
#pragma once

#include "platform/object.h"

namespace game {

class adsController : public ft::Component {
 public:
  static inline ft::Ref<adsController> instance;
  bool next = false;  // go on to the main menu after start-up
  ft::Ref<ft::GameObject> newGameCanvas;

  void awake() override;
  // Shows (non-zero) or hides the new-games canvas.
  void newGameActive(int v);
};

}  // namespace game
