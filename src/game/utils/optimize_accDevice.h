// Shortens the cameras' far clipping distance on devices with little memory: below 2200 MB to the
// first draw distance, below 1200 MB to the second; the render quality goes down to medium below
// 2200 MB and to low below 1200 MB.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/render.h"

namespace game {

class optimize_accDevice : public ft::Component {
 public:
  std::vector<int> arrayI;  // 0: below 2200 MB, 1: below 1200 MB
  std::vector<ft::Ref<ft::Camera>> cams_;

  static constexpr int kLowMemoryMb = 2200;
  static constexpr int kVeryLowMemoryMb = 1200;

  void start() override;
  // The cut for a device of `memoryMb`; the cameras keep their distance when a needed draw
  // distance is missing.
  void apply(int memoryMb);
};

}  // namespace game
