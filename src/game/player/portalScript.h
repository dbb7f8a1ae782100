// The scene's teleport gates: entry i of listFirst and entry i of listSecond are the two ends of
// gate pair i.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class portalScript : public ft::Component {
 public:
  static ft::Ref<portalScript> instance;

  std::vector<ft::Ref<ft::Transform>> listFirst;
  std::vector<ft::Ref<ft::Transform>> listSecond;

  void awake() override;
  void onDestroy() override;

  // The other end of the pair that `first` belongs to, or nullptr. Pairs are looked at up to the
  // shorter list.
  ft::Transform* findAnother(ft::Transform* first) const;
};

}  // namespace game
