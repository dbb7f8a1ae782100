// Shortcuts that show or hide the kept new-games canvas from any scene.
#pragma once

#include "platform/object.h"

namespace game {

class adszManager : public ft::Component {
 public:
  // Hides the new-games canvas when the kept controller exists (selection and gameplay scenes).
  static void commonInEveryAwake();
  static void newGames(bool val);
  static void showVideo() {}
};

}  // namespace game
