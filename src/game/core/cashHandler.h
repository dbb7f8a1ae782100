// The in-game cash display and the one way gameplay pays cash: each payment is stored at once, or,
// in purse mode, kept in a purse for this scene and shown on its own.
#pragma once

#include <cstdint>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class cashHandler : public ft::Component {
 public:
  static inline ft::Ref<cashHandler> instance;  // the one that woke last
  ft::Ref<ft::Text> myCash;
  int32_t thisSessionCash = 0;
  bool sessionCashB = false;
  bool once = false;

  void awake() override;

  // Purse mode: the purse grows; otherwise the stored cash does. Then the display is redrawn.
  void addCash(int32_t cash);
  // The purse as a bare number, or the stored cash followed by "$".
  void refresh();
  // Stores the purse (which keeps its value).
  void addAllCash();
  // Stores `cash` without redrawing.
  void addAllCash(int32_t cash);
};

}  // namespace game
