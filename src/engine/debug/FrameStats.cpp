/*
 * Keeps the last 240 frame times in a ring and draws a one-line summary of the newest second.
 * beginFrame records each frame even while the overlay is hidden, so the figures are ready once it
 * is shown; lateFrame only draws.
 */
#include "engine/debug/FrameStats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ft::debug {

void FrameMeter::add(float seconds) {
  // A bad time counts as 0, since one NaN in the ring would spoil the sums.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  ring_[next_] = seconds;
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

std::size_t FrameMeter::lastSecond(float* sum, float* worst) const {
  float s = 0, w = 0;
  std::size_t n = 0;
  while (n < count_) {
    // next_ is one past the newest entry. Adding kHistory before subtracting keeps the unsigned
    // index from wrapping: with next_ at 0, the newest is slot 239.
    float dt = ring_[(next_ + kHistory - 1 - n) % kHistory];
    // The newest frame is taken however long it was. With three frames of 0.4 s the third would
    // make 1.2, so two count.
    if (n > 0 && s + dt > 1.0f) break;
    s += dt;
    w = std::max(w, dt);
    ++n;
  }
  if (sum) *sum = s;
  if (worst) *worst = w;
  return n;
}

float FrameMeter::fps() const {
  float sum = 0;
  std::size_t n = lastSecond(&sum, nullptr);
  // Divides by the time really covered, which can fall short of a second: two frames in 0.8 s read
  // as 2.5 fps.
  return sum > 0 ? float(n) / sum : 0.0f;
}

float FrameMeter::meanMs() const {
  float sum = 0;
  std::size_t n = lastSecond(&sum, nullptr);
  return n ? sum * 1000.0f / float(n) : 0.0f;
}

float FrameMeter::worstMs() const {
  float worst = 0;
  lastSecond(nullptr, &worst);
  return worst * 1000.0f;
}

std::vector<float> FrameMeter::historyMs() const {
  std::vector<float> out;
  out.reserve(count_);
  // Starts at the oldest entry: slot 0 until the ring is full, then next_, the slot to be
  // overwritten next.
  for (std::size_t i = 0; i < count_; ++i)
    out.push_back(ring_[(next_ + kHistory - count_ + i) % kHistory] * 1000.0f);
  return out;
}

std::string FrameMeter::readOut() const {
  if (count_ == 0) return "-- fps";
  return fmt::format("{:.0f} fps  {:.1f} ms  (longest {:.1f} ms)", fps(), meanMs(), worstMs());
}

void FrameStatsOverlay::beginFrame(World& w) {
  meter_.add(w.time().unscaledDeltaTime);
  // Shift+F3 is the physics outlines' key.
  if (Input::getKeyDown(KeyCode::F3) && !Input::getKey(KeyCode::LeftShift) &&
      !Input::getKey(KeyCode::RightShift)) {
    visible_ = !visible_;
    log::info("frame statistics {}", visible_ ? "shown" : "hidden");
  }
}

void FrameStatsOverlay::lateFrame(World& w) {
  if (!visible_) return;
  ScreenState s = Screen::of(w);
  // Small, in the top left corner, above the game's own panels (which keep a margin of 24 of 720).
  float ui = std::max(0.5f, float(s.height) / 720.0f);
  // At a height of 1080 ui is 1.5 and the text 19.5 pixels; below 360 the floor of 0.5 holds.
  float px = 13 * ui, pad = 3 * ui, at = 2 * ui;
  std::string text = meter_.readOut();
  // The plate fits the text: DejaVu Sans's digits and letters are about 0.58 em wide.
  float width = 0.58f * px * float(text.size()) + 2 * pad;
  DrawList& list = DrawList::of(w);
  list.hudQuad({Rect{at, at, width, px + 2 * pad}, {0, 0, 0, 0.6f}, nullptr, nullptr, 3 * ui});
  // The text is moved away here, so the plate's width has to be worked out before.
  list.hudText({{at + pad, at + pad}, std::move(text), px, {1, 1, 1, 1}, TextAnchor::UpperLeft});
}

FrameStatsOverlay* FrameStatsOverlay::of(World& w) {
  return w.system<FrameStatsOverlay>();
}

}  // namespace ft::debug
