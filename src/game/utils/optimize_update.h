// One per-frame driver for many health components: after a start delay it calls each one's
// deferred start once, then each one's per-frame step every frame, in list order. The health
// components are plug-ins of the action modes, reached by method name.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class optimize_update : public ft::Component {
 public:
  std::vector<ft::Ref<ft::Component>> array;  // the health components, collected beforehand
  bool start_ = false;                        // "start": the driver runs
  float secToStart = 4.0f;
  int flg = 0;  // frames counted
  ft::Ref<ft::GameObject> parentt1;
  bool find_hided = false;

  static constexpr const char* kHealthType = "healthScript";

  void start() override;
  void update() override;
  // Collects every health component under parentt1 (inactive ones too when find_hided is set).
  void buttonG();

 private:
  ft::Sequence startLater();
};

}  // namespace game
