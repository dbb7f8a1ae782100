// Timed sequences: C++20 coroutines owned by a component.
//
//   ft::Sequence blink(Image& img) {
//     for (;;) {
//       img.setEnabled(!img.enabled());
//       co_await ft::wait(0.5);          // game seconds: stretches with the time scale
//     }
//   }
//   handle = startSequence(blink(*image));   // inside a component; runs to its first wait at once
//
// A sequence is resumed by the engine once its wait is over. It is cancelled (never resumed again,
// its frame destroyed so destructors run) when its owner's object is deactivated or destroyed, or
// when its handle is stopped. A sequence may co_await another Sequence, which runs to its end first.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ft {

namespace detail {
struct SequenceState;
}

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    detail::SequenceState* state = nullptr;  // shared by a root sequence and the ones it awaits
    std::coroutine_handle<> continuation;    // the awaiting parent, for nested sequences

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence() = default;
  explicit Sequence(std::coroutine_handle<promise_type> h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }

  // Awaiting a sequence runs it as a part of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

  std::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }

 private:
  std::coroutine_handle<promise_type> h_;
};

// A started sequence. A stale handle (its sequence ended or was cancelled) is harmless.
struct SequenceHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

enum class WaitKind { NextFrame, NextFixedStep, GameSeconds, RealSeconds, Until };

namespace detail {
// What a suspended sequence waits for; the scheduler owns one per started sequence.
struct SequenceState {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;  // as asked
  double until = 0;    // absolute time on the matching clock, set by the scheduler
  std::function<bool()> condition;
  std::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
  bool fresh = false;                   // a wait was just registered
  bool done = false;
};

struct Awaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
    SequenceState& s = *h.promise().state;
    s.kind = kind;
    s.seconds = seconds;
    s.condition = std::move(condition);
    s.resumePoint = h;
    s.fresh = true;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (scaled by the time scale; never ends while it is 0).
inline detail::Awaiter wait(double seconds) {
  return {WaitKind::GameSeconds, seconds, {}};
}
// Waits `seconds` of real time, whatever the time scale.
inline detail::Awaiter waitReal(double seconds) {
  return {WaitKind::RealSeconds, seconds, {}};
}
// Waits until `condition` holds; it is tested once a frame, from the next frame on.
inline detail::Awaiter waitUntil(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}
// Waits for the next frame.
inline detail::Awaiter nextFrame() {
  return {WaitKind::NextFrame, 0, {}};
}
// Waits for the end of the next fixed step (after its physics).
inline detail::Awaiter nextFixedStep() {
  return {WaitKind::NextFixedStep, 0, {}};
}

}  // namespace ft
