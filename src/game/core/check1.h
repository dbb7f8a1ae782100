// The start-up checker: logs the stored mode and current levels, then runs the first-run set-up.
#pragma once

#include "platform/object.h"

namespace game {

class check1 : public ft::Component {
 public:
  void start() override;
};

}  // namespace game
