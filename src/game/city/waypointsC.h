// The scene's walking loops for pedestrians: child N is loop N, its children the waypoints in order.
#pragma once

#include "platform/object.h"

namespace game {

class waypointsC : public ft::Component {
 public:
  static ft::Ref<waypointsC> instance;
  void awake() override;
  void onDestroy() override;
  // Loop `num`, or nullptr when there is no such child.
  ft::Transform* getWaypoints(int num) const;
};

}  // namespace game
