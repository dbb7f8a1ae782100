// Tweens: move, rotate or scale an object to a target over a time, with a delay, an ease curve and a
// loop kind, and an on-complete callback and/or message.
//
//   auto t = ft::Tween::moveLocal(wing, {0, 1.2f, 0}, 1.0f);      // linear, no delay, plays once
//   t.setEase(ft::Ease::EaseOutQuad).setDelay(0.5f).onComplete([] { ... });
//   ft::Tween::scale(button, {1.1f, 1.1f, 1.1f}, 0.37f).setLoop(ft::LoopKind::PingPong);  // endless
//
// Time: tweens run on game time (they stretch with the time scale and stop at 0) unless
// setIgnoreTimeScale(true). They advance in the frame's late phase. A tween's start value is taken
// when its delay is over, so a tween queued behind another one starts where that one left off.
//
// Ends: on its end time a tween sets its target value exactly. Loop kinds: None plays once; Loop
// plays from the start again; PingPong goes there and back. Loop and PingPong are endless unless a
// count is given (passes for Loop, round trips for PingPong); an endless tween never completes.
// A finished tween first writes its end value, then runs its callback, then sends its message.
//
// One tween per channel: starting a tween on a transform's position, rotation or scale (or one axis
// of its position) cancels the tween already driving that channel, without its on-complete. This
// keeps quick back-and-forth changes (a wing folded out and in again) from being overwritten later
// by the older tween.
//
// Handles are checked ids: a handle of a finished or cancelled tween, or of a world that is gone, is
// harmless (its calls do nothing). A tween whose object is destroyed ends silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ft {

enum class Ease {
  Linear,
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseInQuart,
  EaseOutQuart,
  EaseInOutQuart,
  EaseInQuint,
  EaseOutQuint,
  EaseInOutQuint,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInExpo,
  EaseOutExpo,
  EaseInOutExpo,
  EaseInCirc,
  EaseOutCirc,
  EaseInOutCirc,
  EaseInBack,
  EaseOutBack,
  EaseInOutBack,
  EaseInElastic,
  EaseOutElastic,
  EaseInOutElastic,
  EaseInBounce,
  EaseOutBounce,
  EaseInOutBounce,
};

enum class LoopKind { None, Loop, PingPong };

// The curve value of `ease` at t in 0..1 (0 at 0 and 1 at 1 for every kind).
float easeValue(Ease ease, float t);

// What a tween drives.
enum class TweenKind {
  Move,        // world position
  MoveLocal,   // local position
  MoveLocalX,  // one axis of the local position
  MoveLocalY,
  MoveLocalZ,
  Rotate,       // world rotation to Euler degrees (the shortest way)
  RotateLocal,  // local rotation to Euler degrees (the shortest way)
  RotateBy,     // local Euler degrees added over the time (whole turns possible)
  Scale,        // local scale
  Value,        // a number handed to a callback each frame
};

class TweenSystem;

class TweenHandle {
 public:
  TweenHandle() = default;

  TweenHandle& setDelay(float seconds);
  TweenHandle& setEase(Ease e);
  // count 0: endless. For PingPong a count is in round trips.
  TweenHandle& setLoop(LoopKind kind, int count = 0);
  TweenHandle& setIgnoreTimeScale(bool on);
  TweenHandle& onComplete(std::function<void()> fn);
  // Sends `method` (with `arg` if given) to `target` when the tween completes. A target with no
  // component that has the method is reported with an error line now.
  TweenHandle& onCompleteMessage(GameObject& target, std::string method, Arg arg = {});
  // For Value tweens: called each frame with the eased value.
  TweenHandle& onUpdate(std::function<void(float)> fn);

  void pause();
  void resume();
  // Ends the tween where it is, without its on-complete.
  void cancel();
  // True until the tween completed or was cancelled (paused tweens are running).
  bool isRunning() const;
  bool isPaused() const;
  explicit operator bool() const { return isRunning(); }

  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

 private:
  friend class TweenSystem;
  friend struct Tween;
  TweenHandle(std::weak_ptr<TweenSystem> s, uint32_t index, uint32_t generation)
      : system_(std::move(s)), index_(index), generation_(generation) {}
  struct TweenData* get() const;
  std::weak_ptr<TweenSystem> system_;  // a handle may outlive its world
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Starting tweens (on the object's world).
struct Tween {
  static TweenHandle move(GameObject& o, glm::vec3 to, float seconds);
  static TweenHandle moveLocal(GameObject& o, glm::vec3 to, float seconds);
  static TweenHandle moveLocalX(GameObject& o, float to, float seconds);
  static TweenHandle moveLocalY(GameObject& o, float to, float seconds);
  static TweenHandle moveLocalZ(GameObject& o, float to, float seconds);
  static TweenHandle rotate(GameObject& o, glm::vec3 eulerDegrees, float seconds);
  static TweenHandle rotateLocal(GameObject& o, glm::vec3 eulerDegrees, float seconds);
  static TweenHandle rotateBy(GameObject& o, glm::vec3 eulerDegrees, float seconds);
  static TweenHandle scale(GameObject& o, glm::vec3 to, float seconds);
  // A number from `from` to `to`; ends with `owner` (a component that the callbacks belong to).
  static TweenHandle value(Component& owner, float from, float to, float seconds,
                           std::function<void(float)> fn);
  // Cancels every tween of the object (without their on-complete). Returns how many.
  static int cancelAll(GameObject& o);
  static bool isTweening(const GameObject& o);
};

// One tween slot (the system's storage; reached through handles).
struct TweenData {
  uint32_t generation = 1;
  bool live = false;
  bool started = false;  // the delay is over and the start value was taken
  bool paused = false;
  bool ignoreTimeScale = false;
  uint64_t bornPass = 0;  // tweens made during a pass wait for the next one
  TweenKind kind = TweenKind::Move;
  Ref<GameObject> target;
  Ref<Component> owner;  // Value tweens
  bool hasOwner = false;
  glm::vec3 from{0.0f}, to{0.0f};
  glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
  double duration = 0, delay = 0, elapsed = 0;  // elapsed counts from the end of the delay
  Ease ease = Ease::Linear;
  LoopKind loop = LoopKind::None;
  int loopCount = 0;
  std::function<void()> complete;
  std::function<void(float)> update;
  Ref<GameObject> messageTarget;
  std::string message;
  Arg messageArg;
};

// Advances the tweens of a world in its late phase. Made on first use.
class TweenSystem final : public System, public std::enable_shared_from_this<TweenSystem> {
 public:
  TweenSystem();
  ~TweenSystem() override;
  int order() const override { return SystemOrder::Tweens; }
  void lateFrame(World& w) override;
  // Advances every tween by these game and real seconds (lateFrame does this with the frame's times).
  void advance(double gameSeconds, double realSeconds);

  TweenHandle start(TweenKind kind, GameObject* target, Component* owner, glm::vec3 to, float seconds);
  int cancelAll(const GameObject& o);
  bool isTweening(const GameObject& o) const;
  std::size_t runningCount() const { return running_; }

  static TweenSystem& of(World& w);

 private:
  friend class TweenHandle;
  TweenData* at(uint32_t index, uint32_t generation);
  void finish(uint32_t index);
  void release(uint32_t index);
  void apply(TweenData& t, float eased);
  void begin(TweenData& t);
  void claimChannel(TweenData& t, uint32_t slot);
  void releaseChannel(const TweenData& t, uint32_t slot);
  std::vector<TweenData> tweens_;
  std::vector<uint32_t> free_;
  std::unordered_map<uint64_t, uint32_t> channels_;  // (object slot, channel) -> tween slot
  std::size_t running_ = 0;
  bool inLoop_ = false;
  uint64_t pass_ = 0;
};

// A tween configured in a scene: plays on enable (or when asked) and runs `onComplete` at its end.
// The single-axis kinds (MoveLocalX/Y/Z) take their target from the x of `to`; rotations take Euler
// degrees.
//   {"type": "Tweener", "kind": "MoveLocal", "to": [0, 2, 0], "time": 1, "delay": 0.5,
//    "ease": "EaseOutQuad", "loop": "PingPong", "loopCount": 0,
//    "onComplete": [{"target": "/Level/Step@levelTransFlyTaxi", "method": "tryToCloseCutscenes"}]}
class Tweener final : public Component {
 public:
  TweenKind kind = TweenKind::MoveLocal;
  glm::vec3 to{0.0f};
  float time = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::Linear;
  LoopKind loop = LoopKind::None;
  int loopCount = 0;
  bool ignoreTimeScale = false;
  bool playOnEnable = true;
  EventList onComplete;

  void play();
  void pause();
  void resume();
  void cancel();
  bool isPlaying() const { return handle_.isRunning(); }

  void onEnable() override;
  void onDisable() override;

 private:
  TweenHandle handle_;
};

}  // namespace ft
