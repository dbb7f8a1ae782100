// Tweens: the per-world tween system, handles and the scene's Tweener component.
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/tween.h"

#include <cmath>

#include <glm/gtx/easing.hpp>

#include "platform/log.h"

namespace ft {

namespace {

// Moves, turns or scales scene objects, or feeds a changing float to a function, over a set time.
// TweenSystem keeps its tweens in reused slots, and a handle names a slot by index and generation,
// so it finds nothing once its tween has ended. start() fills a slot and releases tweens that
// would write the same part of the same object. Each late frame advance() adds time, begin()
// captures the start values once the delay has passed, apply() writes the eased blend, and
// finish() frees the slot before running the callbacks. Tweener plays one such tween from a
// component's fields.
constexpr double kEps = 1e-6;  // end times within a microsecond count as reached

// Kinds that write the same part of a transform share a number, which is how claimChannel() finds
// conflicts. 0 is the whole position, 1 to 3 its local axes, 4 the rotation and 5 the scale. -1
// claims nothing, so several Value tweens can run side by side.
int channelOf(TweenKind k) {
  switch (k) {
    case TweenKind::Move:
    case TweenKind::MoveLocal:
      return 0;
    case TweenKind::MoveLocalX:
      return 1;
    case TweenKind::MoveLocalY:
      return 2;
    case TweenKind::MoveLocalZ:
      return 3;
    case TweenKind::Rotate:
    case TweenKind::RotateLocal:
    case TweenKind::RotateBy:
      return 4;
    case TweenKind::Scale:
      return 5;
    case TweenKind::Value:
      return -1;
  }
  return -1;
}

// The channel sits in the low 8 bits: index 5 with channel 4 gives 5 * 256 + 4 = 1284. Only the
// id's index goes in, so claimChannel() also compares the tween's target. The channel must not be
// negative; both callers return early on -1.
uint64_t channelKey(const GameObject& o, int channel) {
  return (uint64_t(o.id().index) << 8) | uint64_t(channel);
}

bool hasMethod(const GameObject& o, std::string_view method) {
  for (auto& c : o.components())
    if (c->type().findMethod(method)) return true;
  return false;
}

}  // namespace

float easeValue(Ease e, float t) {
  // The ends are returned exactly, and glm's easing functions take only 0 to 1. Between the ends
  // EaseInQuad turns 0.5 into 0.25, while the Back and Elastic curves leave the 0 to 1 range, so a
  // transform can pass its end value for a while.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::EaseInQuad:
      return glm::quadraticEaseIn(t);
    case Ease::EaseOutQuad:
      return glm::quadraticEaseOut(t);
    case Ease::EaseInOutQuad:
      return glm::quadraticEaseInOut(t);
    case Ease::EaseInCubic:
      return glm::cubicEaseIn(t);
    case Ease::EaseOutCubic:
      return glm::cubicEaseOut(t);
    case Ease::EaseInOutCubic:
      return glm::cubicEaseInOut(t);
    case Ease::EaseInQuart:
      return glm::quarticEaseIn(t);
    case Ease::EaseOutQuart:
      return glm::quarticEaseOut(t);
    case Ease::EaseInOutQuart:
      return glm::quarticEaseInOut(t);
    case Ease::EaseInQuint:
      return glm::quinticEaseIn(t);
    case Ease::EaseOutQuint:
      return glm::quinticEaseOut(t);
    case Ease::EaseInOutQuint:
      return glm::quinticEaseInOut(t);
    case Ease::EaseInSine:
      return glm::sineEaseIn(t);
    case Ease::EaseOutSine:
      return glm::sineEaseOut(t);
    case Ease::EaseInOutSine:
      return glm::sineEaseInOut(t);
    case Ease::EaseInExpo:
      return glm::exponentialEaseIn(t);
    case Ease::EaseOutExpo:
      return glm::exponentialEaseOut(t);
    case Ease::EaseInOutExpo:
      return glm::exponentialEaseInOut(t);
    case Ease::EaseInCirc:
      return glm::circularEaseIn(t);
    case Ease::EaseOutCirc:
      return glm::circularEaseOut(t);
    case Ease::EaseInOutCirc:
      return glm::circularEaseInOut(t);
    case Ease::EaseInBack:
      return glm::backEaseIn(t);
    case Ease::EaseOutBack:
      return glm::backEaseOut(t);
    case Ease::EaseInOutBack:
      return glm::backEaseInOut(t);
    case Ease::EaseInElastic:
      return glm::elasticEaseIn(t);
    case Ease::EaseOutElastic:
      return glm::elasticEaseOut(t);
    case Ease::EaseInOutElastic:
      return glm::elasticEaseInOut(t);
    case Ease::EaseInBounce:
      return glm::bounceEaseIn(t);
    case Ease::EaseOutBounce:
      return glm::bounceEaseOut(t);
    case Ease::EaseInOutBounce:
      return glm::bounceEaseInOut(t);
  }
  // An Ease number that matches no case plays as linear.
  return t;
}

// ---- handles ----------------------------------------------------------------------------------

TweenData* TweenHandle::get() const {
  // The handle holds only a weak pointer, so it does not keep the system alive. Once the system or
  // the tween is gone this gives null, and the setters do nothing.
  auto s = system_.lock();
  return s ? s->at(index_, generation_) : nullptr;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
  // Progress is counted as elapsed minus delay, so changing the delay after the start would make a
  // running tween jump. Negative and NaN delays become 0.
  if (auto* t = get(); t && !t->started) t->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::setEase(Ease e) {
  if (auto* t = get()) t->ease = e;
  return *this;
}
TweenHandle& TweenHandle::setLoop(LoopKind kind, int count) {
  if (auto* t = get()) {
    t->loop = kind;
    // 0 means endless, and negative counts become 0. advance() counts a Loop as one duration and a
    // PingPong as two, there and back.
    t->loopCount = std::max(0, count);
  }
  return *this;
}
TweenHandle& TweenHandle::setIgnoreTimeScale(bool on) {
  if (auto* t = get()) t->ignoreTimeScale = on;
  return *this;
}
TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
  // Replaces an earlier function. It runs only when the tween reaches its end; a cancelled or
  // replaced tween drops it uncalled.
  if (auto* t = get()) t->complete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::onCompleteMessage(GameObject& target, std::string method, Arg arg) {
  if (auto* t = get()) {
    // A missing method is only logged here; the message is stored all the same and sent at the
    // end.
    if (!hasMethod(target, method))
      log::error("tween on-complete: no component of '{}' has a method '{}'", target.path(), method);
    t->messageTarget = &target;
    t->message = std::move(method);
    t->messageArg = std::move(arg);
  }
  return *this;
}
TweenHandle& TweenHandle::onUpdate(std::function<void(float)> fn) {
  if (auto* t = get()) t->update = std::move(fn);
  return *this;
}
void TweenHandle::pause() {
  // advance() skips a paused tween before adding time, so a delay that is still running stands
  // still too.
  if (auto* t = get()) t->paused = true;
}
void TweenHandle::resume() {
  if (auto* t = get()) t->paused = false;
}
void TweenHandle::cancel() {
  // The generation is checked because the slot may hold another tween by now. No completion call
  // is made, and the object stays where the last step put it.
  if (auto s = system_.lock(); s && s->at(index_, generation_)) s->release(index_);
}
bool TweenHandle::isRunning() const {
  // Waiting and paused tweens count as running. Inside a tween's own completion call this is
  // already false, since finish() releases the slot first.
  return get() != nullptr;
}
bool TweenHandle::isPaused() const {
  auto* t = get();
  return t && t->paused;
}

// ---- starting -------------------------------------------------------------------------------------

namespace {
TweenHandle startOn(GameObject& o, TweenKind k, glm::vec3 to, float seconds) {
  // The owner stays null here, so the tween lives as long as its target object does.
  return TweenSystem::of(o.world()).start(k, &o, nullptr, to, seconds);
}
}  // namespace

TweenHandle Tween::move(GameObject& o, glm::vec3 to, float s) {
  return startOn(o, TweenKind::Move, to, s);
}
TweenHandle Tween::moveLocal(GameObject& o, glm::vec3 to, float s) {
  return startOn(o, TweenKind::MoveLocal, to, s);
}
TweenHandle Tween::moveLocalX(GameObject& o, float to, float s) {
  return startOn(o, TweenKind::MoveLocalX, {to, 0, 0}, s);
}
TweenHandle Tween::moveLocalY(GameObject& o, float to, float s) {
  // Single-axis kinds carry their number in x whichever axis they move: moveLocalY to 3 passes {3,
  // 0, 0}, and begin() and apply() read it back from x.
  return startOn(o, TweenKind::MoveLocalY, {to, 0, 0}, s);
}
TweenHandle Tween::moveLocalZ(GameObject& o, float to, float s) {
  return startOn(o, TweenKind::MoveLocalZ, {to, 0, 0}, s);
}
TweenHandle Tween::rotate(GameObject& o, glm::vec3 e, float s) {
  return startOn(o, TweenKind::Rotate, e, s);
}
TweenHandle Tween::rotateLocal(GameObject& o, glm::vec3 e, float s) {
  return startOn(o, TweenKind::RotateLocal, e, s);
}
TweenHandle Tween::rotateBy(GameObject& o, glm::vec3 e, float s) {
  return startOn(o, TweenKind::RotateBy, e, s);
}
TweenHandle Tween::scale(GameObject& o, glm::vec3 to, float s) {
  return startOn(o, TweenKind::Scale, to, s);
}
TweenHandle Tween::value(Component& owner, float from, float to, float s, std::function<void(float)> fn) {
  TweenHandle h = TweenSystem::of(owner.world()).start(TweenKind::Value, nullptr, &owner, {to, 0, 0}, s);
  // A Value tween has no transform to read, so its start is stored here; begin() leaves it alone.
  // The function is first called by a later advance(), not by this call.
  if (auto* t = h.get()) t->from = {from, 0, 0};
  h.onUpdate(std::move(fn));
  return h;
}
int Tween::cancelAll(GameObject& o) {
  return TweenSystem::of(o.world()).cancelAll(o);
}
bool Tween::isTweening(const GameObject& o) {
  // Asks for the service directly because of() would create a system just to answer a question.
  auto* s = o.world().service<TweenSystem>();
  return s && s->isTweening(o);
}

// ---- the system ---------------------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::of(World& w) {
  if (auto* s = w.service<TweenSystem>()) return *s;
  // It must be owned by a shared_ptr: start() takes weak_from_this(), which would be empty
  // otherwise and leave each new handle dead.
  auto s = std::make_shared<TweenSystem>();
  w.provide<TweenSystem>(s);
  w.addSystem(s);
  s->inLoop_ = true;
  return *s;
}

TweenData* TweenSystem::at(uint32_t index, uint32_t generation) {
  if (index >= tweens_.size()) return nullptr;
  TweenData& t = tweens_[index];
  // A slot released at generation 1 moves to 2, so an old handle with generation 1 gets null even
  // when the slot is in use again.
  return (t.live && t.generation == generation) ? &t : nullptr;
}

// Clears the way for a new tween: the latest one wins, and those it conflicts with are released
// without their completion calls.
void TweenSystem::claimChannel(TweenData& t, uint32_t slot) {
  int ch = channelOf(t.kind);
  if (ch < 0 || !t.target) return;
  GameObject& o = *t.target;
  auto drop = [&](int c) {
    auto it = channels_.find(channelKey(o, c));
    if (it == channels_.end()) return;
    uint32_t other = it->second;
    // The entry may name this same slot or a tween of another object, so both are ruled out first.
    // The slot number is copied beforehand because release() erases the entry that `it` points to.
    if (other != slot && tweens_[other].live && tweens_[other].target == &o) release(other);
  };
  if (ch == 0) {
    // A move of the whole position conflicts with another such move and with each of the three
    // axes.
    for (int c = 0; c <= 3; ++c) drop(c);
  } else if (ch <= 3) {
    // An axis replaces the same axis and a whole-position move but leaves the other two, so X and
    // Y tweens can run together.
    drop(ch);
    drop(0);
  } else {
    drop(ch);
  }
  // Written last: with the new slot already in the map, drop() would find that slot and miss the
  // older tween.
  channels_[channelKey(o, ch)] = slot;
}

void TweenSystem::releaseChannel(const TweenData& t, uint32_t slot) {
  int ch = channelOf(t.kind);
  if (ch < 0) return;
  // Without the object its key cannot be built, so the whole map is searched instead.
  GameObject* o = t.target.get();
  if (!o) {
    // The object is gone: its entries are found by slot.
    for (auto it = channels_.begin(); it != channels_.end();)
      it = it->second == slot ? channels_.erase(it) : std::next(it);
    return;
  }
  auto it = channels_.find(channelKey(*o, ch));
  // The slot is compared because the entry may belong to another tween by now; erasing that would
  // hide it from claimChannel().
  if (it != channels_.end() && it->second == slot) channels_.erase(it);
}

TweenHandle TweenSystem::start(TweenKind kind, GameObject* target, Component* owner, glm::vec3 to,
                               float seconds) {
  uint32_t slot;
  if (!free_.empty()) {
    // Freed slots are taken before the list grows, the last one freed first.
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(tweens_.size());
    tweens_.emplace_back();
  }
  TweenData& t = tweens_[slot];
  // The generation outlives the reset. Falling back to the default could make an old handle match
  // the new tween.
  uint32_t gen = t.generation;
  t = TweenData{};
  t.generation = gen;
  t.live = true;
  t.kind = kind;
  t.target = target;
  t.owner = owner;
  // Kept apart from the reference, which also reads as null after the owner is destroyed;
  // advance() needs to tell that from never having had one.
  t.hasOwner = owner != nullptr;
  t.to = to;
  // Zero, negative, infinite and NaN times all become 0, and the tween then ends on the first step
  // after its delay.
  t.duration = (std::isfinite(seconds) && seconds > 0) ? seconds : 0.0;
  // Marks the current pass. A tween started from a callback in pass 7 may land in a slot the loop
  // has yet to reach; advance() skips it there, so it first moves in pass 8.
  t.bornPass = pass_;
  ++running_;
  claimChannel(tweens_[slot], slot);
  return TweenHandle(weak_from_this(), slot, gen);
}

void TweenSystem::release(uint32_t index) {
  TweenData& t = tweens_[index];
  // Releasing a free slot does nothing; otherwise its index would be listed as free twice and
  // handed to two tweens.
  if (!t.live) return;
  // Must come before the reset, because it needs the tween's kind and target to find the entry.
  releaseChannel(t, index);
  uint32_t gen = t.generation + 1;
  // After 4294967295 the counter wraps to 0, which is skipped in favour of 1.
  if (gen == 0) gen = 1;
  t = TweenData{};
  t.generation = gen;
  free_.push_back(index);
  --running_;
}

int TweenSystem::cancelAll(const GameObject& o) {
  // Delayed and paused tweens are counted too. Value tweens have no target, so they are left
  // running even when a component of this object owns them.
  int n = 0;
  for (uint32_t i = 0; i < tweens_.size(); ++i)
    if (tweens_[i].live && tweens_[i].target == &o) {
      release(i);
      ++n;
    }
  return n;
}

bool TweenSystem::isTweening(const GameObject& o) const {
  for (auto& t : tweens_)
    if (t.live && t.target == &o) return true;
  return false;
}

// Runs once per tween, on the first step after the delay, so the blend starts from where the
// object is then and not from where it was at start(). The target must be alive, which advance()
// has checked.
void TweenSystem::begin(TweenData& t) {
  t.started = true;
  if (t.kind == TweenKind::Value) return;
  Transform& tr = t.target->transform();
  switch (t.kind) {
    case TweenKind::Move:
      t.from = tr.position();
      break;
    case TweenKind::MoveLocal:
      t.from = tr.localPosition();
      break;
    case TweenKind::MoveLocalX:
      t.from = {tr.localPosition().x, 0, 0};
      break;
    case TweenKind::MoveLocalY:
      t.from = {tr.localPosition().y, 0, 0};
      break;
    case TweenKind::MoveLocalZ:
      t.from = {tr.localPosition().z, 0, 0};
      break;
    case TweenKind::Rotate:
      t.fromQ = tr.rotation();
      t.toQ = quatFromEuler(t.to);
      break;
    case TweenKind::RotateLocal:
      t.fromQ = tr.localRotation();
      t.toQ = quatFromEuler(t.to);
      break;
    case TweenKind::RotateBy:
      // No end rotation is stored, since apply() scales the angles in `to` at each step.
      t.fromQ = tr.localRotation();
      break;
    case TweenKind::Scale:
      t.from = tr.localScale();
      break;
    case TweenKind::Value:
      break;
  }
}

void TweenSystem::apply(TweenData& t, float e) {
  if (t.kind == TweenKind::Value) {
    if (t.update) {
      float v = e >= 1.0f ? t.to.x : (e <= 0.0f ? t.from.x : t.from.x + (t.to.x - t.from.x) * e);
      t.update(v);
    }
    return;
  }
  Transform& tr = t.target->transform();
  // At the ends the exact values are written, whatever rounding the blend would give.
  auto mix3 = [&](glm::vec3 a, glm::vec3 b) { return e == 1.0f ? b : (e == 0.0f ? a : a + (b - a) * e); };
  auto mix1 = [&](float a, float b) { return e == 1.0f ? b : (e == 0.0f ? a : a + (b - a) * e); };
  auto slerp = [&](glm::quat a, glm::quat b) {
    if (e == 1.0f) return b;
    if (e == 0.0f) return a;
    // b and -b are the same rotation; flipping the sign on a negative dot product picks the
    // shorter arc.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::slerp(a, b, e);
  };
  // Read afresh at each step, so a single-axis tween keeps what other tweens or code wrote to the
  // other two axes.
  glm::vec3 lp = tr.localPosition();
  switch (t.kind) {
    case TweenKind::Move:
      tr.setPosition(mix3(t.from, t.to));
      break;
    case TweenKind::MoveLocal:
      tr.setLocalPosition(mix3(t.from, t.to));
      break;
    case TweenKind::MoveLocalX:
      tr.setLocalPosition({mix1(t.from.x, t.to.x), lp.y, lp.z});
      break;
    case TweenKind::MoveLocalY:
      tr.setLocalPosition({lp.x, mix1(t.from.x, t.to.x), lp.z});
      break;
    case TweenKind::MoveLocalZ:
      tr.setLocalPosition({lp.x, lp.y, mix1(t.from.x, t.to.x)});
      break;
    case TweenKind::Rotate:
      tr.setRotation(slerp(t.fromQ, t.toQ));
      break;
    case TweenKind::RotateLocal:
      tr.setLocalRotation(slerp(t.fromQ, t.toQ));
      break;
    case TweenKind::RotateBy:
      // Scales the angles and adds the turn to the start rotation: at 0.25 a quarter of each
      // angle. A slerp between two rotations would take the shortest way and lose full turns.
      tr.setLocalRotation(t.fromQ * quatFromEuler(t.to * e));
      break;
    case TweenKind::Scale:
      tr.setLocalScale(mix3(t.from, t.to));
      break;
    case TweenKind::Value:
      break;
  }
}

void TweenSystem::lateFrame(World& w) {
  advance(w.time().deltaTime, w.time().unscaledDeltaTime);
}

void TweenSystem::advance(double gameSeconds, double realSeconds) {
  ++pass_;
  // Fixed before the loop, so tweens that callbacks append wait for the next pass. Those that
  // reuse an earlier slot are caught by bornPass.
  const std::size_t n = tweens_.size();
  for (uint32_t i = 0; i < n && i < tweens_.size(); ++i) {
    TweenData& t = tweens_[i];
    if (!t.live || t.bornPass == pass_) continue;
    // A tween with an owner lives by the owner, any other by its target. Losing it frees the slot
    // without completion calls.
    bool gone = t.hasOwner ? !t.owner : !t.target;
    if (gone) {
      release(i);
      continue;
    }
    if (t.paused) continue;
    t.elapsed += t.ignoreTimeScale ? realSeconds : gameSeconds;
    if (!t.started) {
      // Ten steps of 0.1 add up to slightly less than 1, and the tolerance still lets them reach a
      // delay of 1.
      if (t.elapsed + kEps < t.delay) continue;
      begin(t);
    }
    // Time past the delay is not lost: with a delay of 0.5 and 0.6 elapsed, the first step already
    // stands at 0.1.
    const double e = std::max(0.0, t.elapsed - t.delay);
    const double d = t.duration;
    bool done = false;
    double p = 1.0;
    if (d <= 0) {
      done = true;
      p = 1.0;
    } else if (t.loop == LoopKind::None) {
      done = e + kEps >= d;
      p = done ? 1.0 : e / d;
    } else {
      // Splits the time into whole durations and a rest: 2.5 s at a duration of 1 gives 2 legs and
      // 0.5. The tolerance can round legs up just before the boundary, and the max keeps the rest
      // from going below 0.
      const double legs = std::floor((e + kEps) / d);
      const double r = std::max(0.0, e - legs * d);
      if (t.loop == LoopKind::Loop) {
        // A counted loop stops at its end value: 3 loops of 2 s are done at 6 s.
        done = t.loopCount > 0 && legs >= t.loopCount;
        p = done ? 1.0 : r / d;
      } else {
        // Each count is two legs, so 2 counts end after 4 legs, back at the start value; hence
        // progress 0 when done. Odd legs run backwards: 1.25 s at a duration of 1 gives 0.75.
        done = t.loopCount > 0 && legs >= 2.0 * t.loopCount;
        const bool back = std::fmod(legs, 2.0) >= 1.0;
        p = done ? 0.0 : (back ? 1.0 - r / d : r / d);
      }
    }
    apply(t, done ? float(p) : easeValue(t.ease, float(p)));
    // Comes after apply(), so the last value is in place before any completion call runs.
    if (done) finish(i);
  }
}

void TweenSystem::finish(uint32_t index) {
  TweenData& t = tweens_[index];
  // All that the calls need is taken out first, because release() resets the slot.
  auto complete = std::move(t.complete);
  Ref<GameObject> target = t.messageTarget;
  std::string message = std::move(t.message);
  Arg arg = std::move(t.messageArg);
  release(index);  // before the calls: they may start new tweens on the same channel
  if (complete) complete();
  // Checked after complete(), which may itself have destroyed the target.
  if (!message.empty() && target) {
    if (arg.empty())
      target->sendMessage(message);
    else
      target->sendMessage(message, arg);
  }
}

// ---- Tweener --------------------------------------------------------------------------------------

void Tweener::play() {
  // Comes before the checks, so a refused play() also stops the tween that was running.
  handle_.cancel();
  if (!gameObject().activeInHierarchy()) {
    log::error("Tweener on '{}': play() ignored: the object is inactive", gameObject().path());
    return;
  }
  TweenSystem& s = TweenSystem::of(world());
  if (kind == TweenKind::Value) {
    log::error("Tweener on '{}': kind Value needs code; nothing plays", gameObject().path());
    return;
  }
  // The fields are passed on now; changing them later affects the next play(), not this one.
  handle_ = s.start(kind, &gameObject(), nullptr, to, time);
  // The tween is tied to the object, not to this component, so the callback tests its reference
  // before using it.
  Ref<Tweener> self(this);
  handle_.setDelay(delay)
      .setEase(ease)
      .setLoop(loop, loopCount)
      .setIgnoreTimeScale(ignoreTimeScale)
      .onComplete([self] {
        if (self) self->onComplete.invoke();
      });
}
void Tweener::pause() {
  handle_.pause();
}
void Tweener::resume() {
  handle_.resume();
}
void Tweener::cancel() {
  handle_.cancel();
}
void Tweener::onEnable() {
  if (playOnEnable) play();
}
void Tweener::onDisable() {
  // onComplete is not invoked, and the object stays part of the way. Enabling it again with
  // playOnEnable set starts a new tween from there.
  handle_.cancel();
}

// The numbers must equal the values of the Ease enumerators, so a change there has to be matched
// here. The static exists only so that registration runs at program start.
[[maybe_unused]] static const bool ftEaseNames = registerEnum<Ease>({
    {"Linear", 0},          {"EaseInQuad", 1},     {"EaseOutQuad", 2},      {"EaseInOutQuad", 3},
    {"EaseInCubic", 4},     {"EaseOutCubic", 5},   {"EaseInOutCubic", 6},   {"EaseInQuart", 7},
    {"EaseOutQuart", 8},    {"EaseInOutQuart", 9}, {"EaseInQuint", 10},     {"EaseOutQuint", 11},
    {"EaseInOutQuint", 12}, {"EaseInSine", 13},    {"EaseOutSine", 14},     {"EaseInOutSine", 15},
    {"EaseInExpo", 16},     {"EaseOutExpo", 17},   {"EaseInOutExpo", 18},   {"EaseInCirc", 19},
    {"EaseOutCirc", 20},    {"EaseInOutCirc", 21}, {"EaseInBack", 22},      {"EaseOutBack", 23},
    {"EaseInOutBack", 24},  {"EaseInElastic", 25}, {"EaseOutElastic", 26},  {"EaseInOutElastic", 27},
    {"EaseInBounce", 28},   {"EaseOutBounce", 29}, {"EaseInOutBounce", 30},
});
[[maybe_unused]] static const bool ftLoopNames =
    registerEnum<LoopKind>({{"None", 0}, {"Loop", 1}, {"PingPong", 2}});
[[maybe_unused]] static const bool ftTweenKindNames = registerEnum<TweenKind>({
    {"Move", 0},
    {"MoveLocal", 1},
    {"MoveLocalX", 2},
    {"MoveLocalY", 3},
    {"MoveLocalZ", 4},
    {"Rotate", 5},
    {"RotateLocal", 6},
    {"RotateBy", 7},
    {"Scale", 8},
    {"Value", 9},
});

// The strings are the names by which fields and methods are looked up, as hasMethod() does for
// completion messages, so they must stay the same when a C++ member is renamed.
FT_COMPONENT(Tweener) {
  t.field("kind", &Tweener::kind);
  t.field("to", &Tweener::to);
  t.field("time", &Tweener::time);
  t.field("delay", &Tweener::delay);
  t.field("ease", &Tweener::ease);
  t.field("loop", &Tweener::loop);
  t.field("loopCount", &Tweener::loopCount);
  t.field("ignoreTimeScale", &Tweener::ignoreTimeScale);
  t.field("playOnEnable", &Tweener::playOnEnable);
  t.field("onComplete", &Tweener::onComplete);
  t.method("play", &Tweener::play);
  t.method("pause", &Tweener::pause);
  t.method("resume", &Tweener::resume);
  t.method("cancel", &Tweener::cancel);
  t.method("isPlaying", &Tweener::isPlaying);
}

}  // namespace ft
