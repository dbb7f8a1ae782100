// Two lists of marker objects switched on before and after a selection (for scene wiring).
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class ForDirectionArrows : public ft::Component {
 public:
  static ft::Ref<ForDirectionArrows> instance;
  std::vector<ft::Ref<ft::GameObject>> Before;
  std::vector<ft::Ref<ft::GameObject>> after;

  void awake() override;
  void onDestroy() override;
  void beforeSelect();
  void afterSelect();
};

}  // namespace game
