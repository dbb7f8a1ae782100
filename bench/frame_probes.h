// Time spent inside one system of a world's frame, for the frame benchmarks: a pair of probes,
// systems that run just before and just after the system measured in the same hook, add the time
// between them to a span.
//
//   ftbench::Span physics;
//   ftbench::measure(world, physics, ftbench::Probe::FixedStep, ft::SystemOrder::Physics);
#pragma once

#include <chrono>
#include <memory>

#include "platform/frame_order.h"
#include "platform/world.h"

namespace ftbench {

struct Span {
  std::chrono::steady_clock::time_point started;
  double seconds = 0;
};

class Probe final : public ft::System {
 public:
  enum Hook { FixedStep, LateFrame };
  Probe(Span& span, Hook hook, int order, bool opens)
      : span_(span), hook_(hook), order_(order), opens_(opens) {}
  int order() const override { return order_; }
  void fixedStep(ft::World&, float) override {
    if (hook_ == FixedStep) mark();
  }
  void lateFrame(ft::World&) override {
    if (hook_ == LateFrame) mark();
  }

 private:
  void mark() {
    const auto now = std::chrono::steady_clock::now();
    if (opens_)
      span_.started = now;
    else
      span_.seconds += std::chrono::duration<double>(now - span_.started).count();
  }
  Span& span_;
  Hook hook_;
  int order_;
  bool opens_;
};

// Adds the probes round the system of `order` in `hook`: its time goes to `span`.
inline void measure(ft::World& w, Span& span, Probe::Hook hook, int order) {
  w.addSystem(std::make_shared<Probe>(span, hook, order - 1, true));
  w.addSystem(std::make_shared<Probe>(span, hook, order + 1, false));
}

}  // namespace ftbench
