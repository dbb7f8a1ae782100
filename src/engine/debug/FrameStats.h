// The frame-rate read-out of the window build: frames per second and frame times in a corner of the
// screen, over the UI. F3 shows and hides it; the display setting `showFrameStats` shows it from the
// start. It measures the real frame time of every frame (Time's unscaled frame time), so it reads
// the same at any time scale.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/world.h"

namespace ft::debug {

// The real frame times of the last frames.
class FrameMeter {
 public:
  static constexpr std::size_t kHistory = 240;  // four seconds at 60 frames per second

  void add(float seconds);
  std::size_t count() const { return count_; }
  // Over the frames of the last second (at least the last frame; all of them when there are fewer):
  // frames per second, and the mean and the longest frame time in milliseconds.
  float fps() const;
  float meanMs() const;
  float worstMs() const;
  // The kept frame times in milliseconds, oldest first.
  std::vector<float> historyMs() const;
  // "60 fps  16.7 ms  (longest 18.2 ms)", or "-- fps" before the first frame.
  std::string readOut() const;

 private:
  // The newest frames that add up to a second (or all there are), newest first: count and sum.
  std::size_t lastSecond(float* sum, float* worst) const;
  std::array<float, kHistory> ring_{};
  std::size_t next_ = 0, count_ = 0;
};

class FrameStatsOverlay final : public System {
 public:
  explicit FrameStatsOverlay(bool visible = false) : visible_(visible) {}
  // After the input and the controls of the frame, so F3 of this frame is seen.
  int order() const override { return SystemOrder::Default; }
  void beginFrame(World& w) override;
  void lateFrame(World& w) override;

  bool visible() const { return visible_; }
  void setVisible(bool on) { visible_ = on; }
  const FrameMeter& meter() const { return meter_; }

  // The overlay a world runs, if any.
  static FrameStatsOverlay* of(World& w);

 private:
  FrameMeter meter_;
  bool visible_ = false;
};

}  // namespace ft::debug
