// Animator: parameters, states on layers, transitions, graybox motion and limb targets.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/animation.h"
#include "platform/log.h"

namespace ft {

namespace {

// The order is a contract: findBones() uses the bone number as the index here, and the first six
// must also match the enum inside motionPose().
constexpr const char* kBoneNames[] = {"Body",     "Head",     "LeftArm",   "RightArm", "LeftLeg",
                                      "RightLeg", "LeftHand", "RightHand", "LeftFoot", "RightFoot"};
constexpr int kMotionBones = 6;  // Body .. RightLeg are driven by states; the rest by limb targets

// Depth first: a child is tested before its own subtree, and that subtree before the next sibling,
// so with two equal names the first one met in that order wins. The starting transform's own name
// is not tested.
Transform* findBelow(const Transform& t, std::string_view name) {
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    Transform* c = t.child(i);
    if (c->gameObject().name() == name) return c;
    if (Transform* d = findBelow(*c, name)) return d;
  }
  return nullptr;
}

// The types that If and IfNot accept; the others are compared as numbers.
bool isBoolish(AnimatorParameterType t) {
  return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

const char* typeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "Float";
    case AnimatorParameterType::Int:
      return "Int";
    case AnimatorParameterType::Bool:
      return "Bool";
    case AnimatorParameterType::Trigger:
      return "Trigger";
  }
  return "?";
}

// A motion set on the state wins. With Auto the lower-cased name is matched by its beginning only,
// so "Walk_Slow" gives Walk and "moveFast" gives Run, while "Sidewalk" matches nothing and gives
// None, which leaves the motion bones at rest.
GrayboxMotion motionOf(const AnimatorState& s) {
  if (s.motion != GrayboxMotion::Auto) return s.motion;
  std::string n = s.name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto starts = [&](std::string_view p) { return n.rfind(p, 0) == 0; };
  if (starts("walk")) return GrayboxMotion::Walk;
  if (starts("run") || starts("move")) return GrayboxMotion::Run;
  if (starts("attack")) return GrayboxMotion::Attack;
  if (starts("hit")) return GrayboxMotion::Hit;
  if (starts("fall")) return GrayboxMotion::Fall;
  if (starts("dead") || starts("death") || starts("die")) return GrayboxMotion::Dead;
  if (starts("jump")) return GrayboxMotion::Jump;
  if (starts("idle")) return GrayboxMotion::Idle;
  return GrayboxMotion::None;
}

// Offsets from the rest pose for the six motion bones.
struct Pose {
  std::array<glm::quat, kMotionBones> r;
  std::array<glm::vec3, kMotionBones> p;
  // Bit b is set once bone b has been given a rotation or an offset. An upper layer uses it to
  // override just the bones its motion drives.
  uint32_t mask = 0;
  Pose() {
    r.fill(glm::quat(1, 0, 0, 0));
    p.fill(glm::vec3(0.0f));
  }
  // Angles are in degrees. A second call for the same bone replaces the first rather than adding
  // to it.
  void rot(int b, float degX, float degY = 0, float degZ = 0) {
    r[b] = quatFromEuler({degX, degY, degZ});
    mask |= 1u << b;
  }
  void move(int b, glm::vec3 d) {
    p[b] = d;
    mask |= 1u << b;
  }
};

// Eases in and out with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. The clamp
// makes inputs past the end hold the end value, which Dead relies on when it passes f * 2.
float smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// The pose of motion `m` at `f`, the fraction of the current pass (0..1); `passes` is the whole
// count of passes played (f plus the passes before), for the motions that take longer than a pass.
Pose motionPose(GrayboxMotion m, float f, float passes) {
  constexpr float tau = glm::two_pi<float>();
  constexpr float pi = glm::pi<float>();
  enum { Body, Head, LeftArm, RightArm, LeftLeg, RightLeg };
  Pose q;
  switch (m) {
    case GrayboxMotion::Auto:
    case GrayboxMotion::None:
      break;
    case GrayboxMotion::Idle: {
      // Standing: a breath each pass (the chest rises, the arms ease out), the weight going from
      // one foot to the other over two passes (the body sways and tilts a little over the legs,
      // which stay still) and a slow look round over three, the head turning to one side, then
      // across to the other.
      const float breath = std::sin(tau * f);
      // These two use passes and not f, because their periods span two and three passes; with f
      // they would jump back at the end of each pass.
      const float shift = std::sin(pi * passes);
      const float look = std::sin(tau * passes / 3.0f);
      // The curve is flat where look is 1 or -1 and gives exactly 1 or -1 there, so the head turns
      // at most 16 degrees. Halfway, look = 0.5 gives 0.6875, already 11 degrees.
      const float turn = look * (1.5f - 0.5f * look * look);  // lingers at either side
      q.move(Body, {0.022f * shift, 0.008f * breath, 0});
      q.rot(Body, -1.2f * breath, 0, 2.2f * shift);
      q.rot(Head, 2 * breath, 16 * turn, -1.5f * shift);
      q.rot(LeftArm, 0, 0, 4 + 2 * breath - 1.5f * shift);
      q.rot(RightArm, 0, 0, -4 - 2 * breath - 1.5f * shift);
      break;
    }
    case GrayboxMotion::Run: {
      float s = std::sin(tau * f);
      q.rot(Body, 10);
      // The absolute cosine gives two bobs a pass, one for each step: highest as the legs pass
      // each other (s = 0), back to zero at full stride.
      q.move(Body, {0, 0.06f * std::abs(std::cos(tau * f)), 0});
      q.rot(LeftLeg, 40 * s);
      q.rot(RightLeg, -40 * s);
      q.rot(LeftArm, -35 * s);
      q.rot(RightArm, 35 * s);
      break;
    }
    case GrayboxMotion::Walk: {
      // A calmer stride than the run: no lean, a small bob at each step.
      float s = std::sin(tau * f);
      q.move(Body, {0, 0.025f * std::abs(std::cos(tau * f)), 0});
      q.rot(LeftLeg, 25 * s);
      q.rot(RightLeg, -25 * s);
      q.rot(LeftArm, -20 * s);
      q.rot(RightArm, 20 * s);
      q.rot(Head, 0, 3 * s);
      break;
    }
    case GrayboxMotion::Attack: {
      // Wind up, strike, recover.
      float a = f < 0.4f   ? -120 * smooth(f / 0.4f)
                : f < 0.7f ? -120 + 150 * smooth((f - 0.4f) / 0.3f)
                           : 30 * (1 - smooth((f - 0.7f) / 0.3f));
      // The three pieces meet at their joints: 0 to -120 degrees by f = 0.4, up to 30 by 0.7, back
      // to 0 at 1. At f = 0.55 the strike is half done, so the arm is at -45.
      q.rot(RightArm, a);
      q.rot(LeftArm, -30 * std::sin(pi * f));
      q.rot(Body, 0, 20 * std::sin(pi * f));
      break;
    }
    case GrayboxMotion::Hit: {
      // The half sine is 0 at both ends and 1 in the middle, so the motion leaves from rest and
      // comes back to it within one pass.
      float k = std::sin(pi * std::min(f, 1.0f));
      q.rot(Body, -25 * k);
      q.rot(Head, -15 * k);
      break;
    }
    case GrayboxMotion::Fall: {
      // There is no way back in this curve: in a state that does not loop, f stays at 1 and the
      // body remains down.
      float k = smooth(f);
      q.rot(Body, 90 * k);
      q.move(Body, {0, -0.5f * k, 0});
      q.rot(LeftArm, -90 * k);
      q.rot(RightArm, -90 * k);
      break;
    }
    case GrayboxMotion::Dead: {
      // Twice the speed of the pass, so the body is fully down at half the state's length and then
      // stays there. At f = 0.25 it is half way, tilted 45 degrees.
      float k = smooth(f * 2);
      q.rot(Body, -90 * k);
      q.move(Body, {0, -0.6f * k, 0});
      q.rot(Head, 0, 30 * k);
      q.rot(LeftArm, 0, 0, 60 * k);
      q.rot(RightArm, 0, 0, -60 * k);
      break;
    }
    case GrayboxMotion::Jump: {
      float k = std::sin(pi * std::min(f, 1.0f));
      q.move(Body, {0, 0.5f * k, 0});
      q.rot(LeftLeg, -35 * k);
      q.rot(RightLeg, -35 * k);
      q.rot(LeftArm, -150 * k);
      q.rot(RightArm, -150 * k);
      break;
    }
  }
  return q;
}

// a blended toward b by w, bone by bone; bones in neither mask stay at rest.
Pose blend(const Pose& a, const Pose& b, float w) {
  Pose out;
  // A bone driven by one pose alone still blends, since the other pose holds no rotation and no
  // offset for it: it eases from or to rest.
  out.mask = a.mask | b.mask;
  for (int i = 0; i < kMotionBones; ++i) {
    glm::quat qb = b.r[i];
    // A quaternion and its negative are the same rotation; matching the signs makes slerp turn the
    // short way.
    if (glm::dot(a.r[i], qb) < 0) qb = -qb;
    out.r[i] = glm::slerp(a.r[i], qb, w);
    out.p[i] = a.p[i] + (b.p[i] - a.p[i]) * w;
  }
  return out;
}

}  // namespace

// ---- the controller ----------------------------------------------------------------------------

void AnimatorController::validate() const {
  // Throws at the first fault found, with the place in front, such as "layers[0].states[2]: ...".
  // Nothing is changed here, so setController() can call it before it touches the animator.
  auto fail = [](const std::string& where, const std::string& what) {
    throw DecodeError(where + ": " + what);
  };
  // Gives the first match. The duplicate tests below build on that: if the name at index 3 is
  // found at index 1, it is listed twice.
  auto paramIndex = [&](std::string_view n) {
    for (std::size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i].name == n) return int(i);
    return -1;
  };
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    std::string where = "parameters[" + std::to_string(i) + "]";
    if (parameters[i].name.empty()) fail(where, "a parameter needs a name");
    if (paramIndex(parameters[i].name) != int(i))
      fail(where, "parameter '" + parameters[i].name + "' is listed twice");
  }
  if (layers.empty()) fail("layers", "a controller needs at least one layer");
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const AnimatorLayer& L = layers[l];
    std::string lw = "layers[" + std::to_string(l) + "]";
    if (L.states.empty()) fail(lw, "layer '" + L.name + "' has no states");
    auto stateIndex = [&](std::string_view n) {
      for (std::size_t i = 0; i < L.states.size(); ++i)
        if (L.states[i].name == n) return int(i);
      return -1;
    };
    for (std::size_t s = 0; s < L.states.size(); ++s) {
      const AnimatorState& S = L.states[s];
      std::string sw = lw + ".states[" + std::to_string(s) + "]";
      // "*" is reserved because a transition uses it in 'from' to mean any state.
      if (S.name.empty() || S.name == "*") fail(sw, "a state needs a name (not '*')");
      if (stateIndex(S.name) != int(s)) fail(sw, "state '" + S.name + "' is listed twice");
      // Written as a negated test so that NaN is refused too. normalized() and pose() divide by
      // the length, so zero must not get through.
      if (!(S.length > 0) || !std::isfinite(S.length)) fail(sw, "length must be above 0");
      for (std::size_t k = 0; k < S.pose.size(); ++k) {
        std::string pw = sw + ".pose[" + std::to_string(k) + "]";
        if (S.pose[k].target.empty()) fail(pw, "a pose needs a target (a path below the object)");
        // Only the poses before this one are compared, which is enough to find each pair.
        // Different states may pose the same part.
        for (std::size_t j = 0; j < k; ++j)
          if (S.pose[j].target == S.pose[k].target)
            fail(pw, "state '" + S.name + "' poses '" + S.pose[k].target + "' twice");
      }
      // An empty name means the state runs at its own speed alone.
      if (!S.speedParameter.empty()) {
        int p = paramIndex(S.speedParameter);
        if (p < 0) fail(sw, "unknown parameter '" + S.speedParameter + "'");
        if (parameters[p].type != AnimatorParameterType::Float)
          fail(sw, "speed parameter '" + S.speedParameter + "' must be a Float");
      }
    }
    // An empty default is allowed and means the first state; see resetLayers().
    if (!L.defaultState.empty() && stateIndex(L.defaultState) < 0)
      fail(lw + ".defaultState", "unknown state '" + L.defaultState + "'");
    for (std::size_t t = 0; t < L.transitions.size(); ++t) {
      const AnimatorTransition& T = L.transitions[t];
      std::string tw = lw + ".transitions[" + std::to_string(t) + "]";
      if (T.from != "*" && stateIndex(T.from) < 0) fail(tw, "unknown state '" + T.from + "' in 'from'");
      if (stateIndex(T.to) < 0) fail(tw, "unknown state '" + T.to + "' in 'to'");
      // A negative exit time means there is none. With no conditions either, the transition would
      // be taken as soon as its 'from' state is current.
      if (T.conditions.empty() && T.exitTime < 0)
        fail(tw, "a transition without conditions needs an exit time");
      for (std::size_t c = 0; c < T.conditions.size(); ++c) {
        const AnimatorCondition& C = T.conditions[c];
        std::string cw = tw + ".conditions[" + std::to_string(c) + "]";
        int p = paramIndex(C.parameter);
        if (p < 0) fail(cw, "unknown parameter '" + C.parameter + "'");
        AnimatorParameterType pt = parameters[p].type;
        bool ok = false;
        // Float and Int can be ordered, but equality is for Int alone, since conditionHolds()
        // compares whole numbers and would drop a Float's fraction.
        switch (C.mode) {
          case AnimatorConditionMode::If:
          case AnimatorConditionMode::IfNot:
            ok = isBoolish(pt);
            break;
          case AnimatorConditionMode::Greater:
          case AnimatorConditionMode::Less:
            ok = !isBoolish(pt);
            break;
          case AnimatorConditionMode::Equals:
          case AnimatorConditionMode::NotEqual:
            ok = pt == AnimatorParameterType::Int;
            break;
        }
        if (!ok)
          fail(cw, std::string("this mode does not apply to the ") + typeName(pt) + " parameter '" +
                       C.parameter + "'");
      }
    }
  }
}

// ---- the animator --------------------------------------------------------------------------------

void Animator::setController(AnimatorController c) {
  // Validation comes first, so a refused controller throws with the old one, its values and its
  // layers still in place. After this point the code can rely on unique names, known states and
  // positive lengths.
  c.validate();
  controller_ = std::move(c);
  partNames_.clear();
  // Collects each posed path once over all layers and states. The position in partNames_ is then
  // the index of that part in parts_ and in the offset arrays of poseParts().
  for (auto& L : controller_.layers)
    for (auto& S : L.states)
      for (auto& P : S.pose)
        if (std::find(partNames_.begin(), partNames_.end(), P.target) == partNames_.end())
          partNames_.push_back(P.target);
  // Dropping the found parts makes the next poseParts() look up the new paths and record their
  // rest placement.
  parts_.clear();
  partsFound_ = false;
  values_.clear();
  // values_ runs parallel to the controller's parameters and holds all four types as floats.
  // Triggers start unset whatever the data says, a Bool becomes 0 or 1, and an Int is rounded, so
  // 2.6 starts as 3.
  for (auto& p : controller_.parameters)
    values_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f
                      : p.type == AnimatorParameterType::Bool  ? (p.value != 0 ? 1.0f : 0.0f)
                      : p.type == AnimatorParameterType::Int   ? std::round(p.value)
                                                               : p.value);
  resetLayers();
}

void Animator::resetLayers() {
  // Assigning fresh layers also discards any running fade and puts each state's time back to its
  // start value.
  layers_.assign(controller_.layers.size(), Layer{});
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const AnimatorLayer& L = controller_.layers[l];
    layers_[l].state = L.defaultState.empty() ? 0 : findState(int(l), L.defaultState);
  }
}

void Animator::reportOnce(std::string key, const std::string& text) const {
  // The key is remembered, so a wrong call repeated on every frame writes a single line. Callers
  // choose the key to decide what counts as the same mistake.
  if (reported_.insert(std::move(key)).second) log::error("Animator on '{}': {}", gameObject().path(), text);
}

int Animator::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < controller_.parameters.size(); ++i)
    if (controller_.parameters[i].name == name) return int(i);
  return -1;
}

// Turns a name into an index into values_, or -1 after reporting, so a caller needs only the sign
// test. An unknown name is keyed by the name alone, while a wrong type is also keyed by the
// calling method, so setFloat and setBool on the same Int each get a line.
int Animator::checkedParameter(std::string_view name, AnimatorParameterType type, const char* what) const {
  int i = findParameter(name);
  if (i < 0) {
    reportOnce(std::string(name), fmt::format("{}: no parameter '{}'", what, name));
    return -1;
  }
  AnimatorParameterType actual = controller_.parameters[i].type;
  // A trigger may be read as a Bool but not written as one: the exception applies only when the
  // caller's name begins with "get".
  bool ok =
      actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger &&
                         std::string_view(what).rfind("get", 0) == 0);
  if (!ok) {
    reportOnce(std::string(name) + "/" + what,
               fmt::format("{}: parameter '{}' is a {}", what, name, typeName(actual)));
    return -1;
  }
  return i;
}

// An unknown name or another type is reported and nothing is stored; the other setters do the
// same, and the getters answer 0 or false.
void Animator::setFloat(std::string_view n, float v) {
  if (int i = checkedParameter(n, AnimatorParameterType::Float, "setFloat"); i >= 0) values_[i] = v;
}
float Animator::getFloat(std::string_view n) const {
  int i = checkedParameter(n, AnimatorParameterType::Float, "getFloat");
  return i >= 0 ? values_[i] : 0.0f;
}
void Animator::setInteger(std::string_view n, int v) {
  // Stored as a float like the rest, which holds whole numbers exactly up to 16777216.
  if (int i = checkedParameter(n, AnimatorParameterType::Int, "setInteger"); i >= 0) values_[i] = float(v);
}
int Animator::getInteger(std::string_view n) const {
  int i = checkedParameter(n, AnimatorParameterType::Int, "getInteger");
  return i >= 0 ? int(values_[i]) : 0;
}
void Animator::setBool(std::string_view n, bool v) {
  if (int i = checkedParameter(n, AnimatorParameterType::Bool, "setBool"); i >= 0)
    values_[i] = v ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view n) const {
  int i = checkedParameter(n, AnimatorParameterType::Bool, "getBool");
  return i >= 0 && values_[i] != 0;
}
// The trigger stays set, over many steps if need be, until a transition that tests it is taken or
// resetTrigger() clears it.
void Animator::setTrigger(std::string_view n) {
  if (int i = checkedParameter(n, AnimatorParameterType::Trigger, "setTrigger"); i >= 0) values_[i] = 1.0f;
}
void Animator::resetTrigger(std::string_view n) {
  if (int i = checkedParameter(n, AnimatorParameterType::Trigger, "resetTrigger"); i >= 0) values_[i] = 0.0f;
}

// A layer out of range gives -1 just like an unknown name, so crossFade() can test a single result
// for both.
int Animator::findState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= int(controller_.layers.size())) return -1;
  auto& states = controller_.layers[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

int Animator::layerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < controller_.layers.size(); ++i)
    if (controller_.layers[i].name == name) return int(i);
  return -1;
}

float Animator::layerWeight(int layer) const {
  if (layer < 0 || layer >= int(controller_.layers.size())) return 0;
  // The base layer counts in full whatever weight is stored for it; a layer that does not exist
  // counts for nothing.
  return layer == 0 ? 1.0f : controller_.layers[layer].weight;
}

void Animator::setLayerWeight(int layer, float w) {
  if (layer < 0 || layer >= int(controller_.layers.size())) {
    reportOnce("layer/" + std::to_string(layer), fmt::format("setLayerWeight: no layer {}", layer));
    return;
  }
  // The weight is written into this animator's own controller data. For layer 0 it is stored but
  // has no effect, as layerWeight() ignores it.
  controller_.layers[layer].weight = std::clamp(w, 0.0f, 1.0f);
}

// A cut is a cross-fade of zero seconds, which sets the time to 0; the start point is then applied
// on top. For a state 2 seconds long, a normalizedTime of 0.25 starts it at 0.5 seconds.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
  crossFade(state, 0, layer);
  int l = layer;
  // Repeats the search of crossFade(), first layer that has the state, so both act on the same
  // layer. If no layer has it, crossFade() has already logged the error and nothing was changed.
  if (l < 0)
    for (int i = 0; i < layerCount(); ++i)
      if (findState(i, state) >= 0) {
        l = i;
        break;
      }
  if (l >= 0 && l < layerCount() && findState(l, state) >= 0) {
    Layer& L = layers_[l];
    L.time = std::max(0.0f, normalizedTime) * controller_.layers[l].states[L.state].length;
  }
}

void Animator::crossFade(std::string_view state, float seconds, int layer) {
  int l = layer, s = -1;
  // A negative layer means the first layer, in order, that has a state of this name.
  if (l < 0) {
    for (int i = 0; i < layerCount() && s < 0; ++i)
      if ((s = findState(i, state)) >= 0) l = i;
  } else {
    s = findState(l, state);
  }
  if (s < 0) {
    log::error("Animator on '{}': no state '{}'{}", gameObject().path(), state,
               layer >= 0 ? fmt::format(" on layer {}", layer) : std::string());
    return;
  }
  Layer& L = layers_[l];
  // The old state and its time must be saved before they are overwritten below. With zero seconds
  // there is no previous state and the fade counts as finished. One previous state is kept, so a
  // fade begun during another starts from the state that was current, and the older one drops out.
  L.previous = seconds > 0 ? L.state : -1;
  L.previousTime = L.time;
  L.fade = seconds > 0 ? 0.0f : 1.0f;
  L.fadeSeconds = seconds;
  L.state = s;
  L.time = 0;
}

// Counts passes and is not wrapped: a 2 second state that has run for 5 seconds gives 2.5. Exit
// times are compared with this number.
float Animator::normalized(int layer, int state, float time) const {
  if (state < 0) return 0;
  return time / controller_.layers[layer].states[state].length;
}

AnimatorStateInfo Animator::currentState(int layer) const {
  AnimatorStateInfo info;
  // A bad layer, or one without a state, gives a default-constructed info.
  if (layer < 0 || layer >= layerCount() || layers_[layer].state < 0) return info;
  const Layer& L = layers_[layer];
  const AnimatorState& S = controller_.layers[layer].states[L.state];
  info.name = S.name;
  info.length = S.length;
  info.loop = S.loop;
  info.normalizedTime = normalized(layer, L.state, L.time);
  return info;
}

bool Animator::isInState(int layer, std::string_view state) const {
  return currentState(layer).name == state;
}

bool Animator::isInTransition(int layer) const {
  // Both tests matter: a negative previous state means that no fade was started or that it has
  // ended.
  return layer >= 0 && layer < layerCount() && layers_[layer].previous >= 0 && layers_[layer].fade < 1;
}

float Animator::stateSpeed(const AnimatorState& s) const {
  // The parameter multiplies the state's own speed: 1.5 with a parameter at 2 gives 3. A negative
  // product runs the state backwards, and step() stops it at time 0.
  float k = s.speed;
  if (!s.speedParameter.empty())
    if (int i = findParameter(s.speedParameter); i >= 0) k *= values_[i];
  return k;
}

bool Animator::conditionHolds(const AnimatorCondition& c) const {
  int i = findParameter(c.parameter);
  if (i < 0) return false;
  float v = values_[i];
  switch (c.mode) {
    case AnimatorConditionMode::If:
      return v != 0;
    case AnimatorConditionMode::IfNot:
      return v == 0;
    case AnimatorConditionMode::Greater:
      return v > c.threshold;
    case AnimatorConditionMode::Less:
      return v < c.threshold;
    case AnimatorConditionMode::Equals:
      // The value is already whole, as Int parameters are rounded when set up; only the threshold
      // needs rounding, so 1.6 compares as 2.
      return int(v) == int(std::round(c.threshold));
    case AnimatorConditionMode::NotEqual:
      return int(v) != int(std::round(c.threshold));
  }
  return false;
}

// The order of the list is the priority: the first transition that fits is taken and the rest are
// not looked at, so a layer changes state at most once in a step.
void Animator::evaluateTransitions(int layer) {
  Layer& L = layers_[layer];
  const AnimatorLayer& C = controller_.layers[layer];
  if (L.state < 0) return;
  const std::string& current = C.states[L.state].name;
  for (const AnimatorTransition& t : C.transitions) {
    if (t.from != "*" && t.from != current) continue;
    // Matters most for "*" transitions, which match their own target as well and would restart it
    // on each step while their conditions hold.
    if (t.to == current && !t.canTransitionToSelf) continue;
    // The exit time is in passes, so 1 is the end of the first pass and 2.5 is the middle of the
    // third. The small margin lets a time through that rounding left just short.
    if (t.exitTime >= 0 && normalized(layer, L.state, L.time) + 1e-6f < t.exitTime) continue;
    bool all = true;
    for (auto& c : t.conditions) all = all && conditionHolds(c);
    if (!all) continue;
    // Triggers are used up only now that the whole transition is taken, so one whose other
    // conditions fail keeps them. Layers are evaluated in order, so a later layer testing the same
    // trigger in this step finds it cleared.
    for (auto& c : t.conditions)
      if (int i = findParameter(c.parameter);
          i >= 0 && controller_.parameters[i].type == AnimatorParameterType::Trigger)
        values_[i] = 0;
    crossFade(t.to, t.duration, layer);
    return;
  }
}

void Animator::step(float seconds) {
  if (layers_.size() != controller_.layers.size()) resetLayers();
  // A time that is not finite counts as no time at all, so it cannot spoil the stored state times.
  const float dt = std::isfinite(seconds) ? seconds * speed : 0.0f;
  for (int l = 0; l < layerCount(); ++l) {
    Layer& L = layers_[l];
    if (L.state < 0) continue;
    const auto& states = controller_.layers[l].states;
    // Time never goes below 0, but it may run past the length; pose() wraps or holds it.
    L.time = std::max(0.0f, L.time + dt * stateSpeed(states[L.state]));
    if (L.previous >= 0) {
      L.previousTime = std::max(0.0f, L.previousTime + dt * stateSpeed(states[L.previous]));
      // The fade runs on the animator's speed but not on the state's, and forwards even when dt is
      // negative. With a 0.2 second fade and steps of 0.05 it grows by 0.25 each time and is done
      // after four.
      L.fade = L.fadeSeconds > 0 ? std::min(1.0f, L.fade + std::abs(dt) / L.fadeSeconds) : 1.0f;
      if (L.fade >= 1) L.previous = -1;
    }
    // Runs after the time has moved on, so an exit time reached in this step counts at once. A
    // fade begun here still shows the old state in this step's pose, as its progress is 0.
    evaluateTransitions(l);
  }
  // The order matters: bones are set from rest first, then named parts, which win where both touch
  // the same transform, and last the limb targets, which start from the finished pose.
  if (grayboxMotion) pose();
  if (!partNames_.empty()) poseParts();
  if (ikPass) {
    // The handlers are collected before any is called, because a callback may add or remove
    // components and disturb the list being walked. Each is checked again just before its turn.
    std::vector<Ref<Component>> handlers;
    for (auto& c : gameObject().components())
      if (dynamic_cast<AnimatorIKHandler*>(c.get())) handlers.emplace_back(c.get());
    for (auto& h : handlers)
      if (Component* c = h.get(); c && c->enabled())
        dynamic_cast<AnimatorIKHandler*>(c)->onAnimatorIK(*this, 0);
    // Must follow the handlers, since they set the goals and weights that it applies.
    applyIK();
  }
}

// Records the placement found now as rest, so it has to run before the first pose is written;
// pose() and applyIK() both see to that. A bone that is missing keeps an empty reference and is
// skipped later.
void Animator::findBones() {
  bonesFound_ = true;
  for (int b = 0; b < BoneCount; ++b) {
    Transform* t = findBelow(transform(), kBoneNames[b]);
    bones_[b].t = t;
    if (t) {
      bones_[b].restPosition = t->localPosition();
      bones_[b].restRotation = t->localRotation();
    }
  }
}

void Animator::pose() {
  if (!bonesFound_) findBones();
  Pose total;
  for (int l = 0; l < layerCount(); ++l) {
    const Layer& L = layers_[l];
    if (L.state < 0) continue;
    // For a 2 second state at 5 seconds, u is 2.5. A looping state then shows f = 0.5 with 2.5
    // passes; one that does not loop holds its last moment, f = 1.
    auto at = [&](int state, float time) {
      const AnimatorState& S = controller_.layers[l].states[state];
      float u = time / S.length;
      float f = S.loop ? u - std::floor(u) : std::min(u, 1.0f);
      return motionPose(motionOf(S), f, S.loop ? u : f);
    };
    Pose layerPose = at(L.state, L.time);
    if (L.previous >= 0 && L.fade < 1) layerPose = blend(at(L.previous, L.previousTime), layerPose, L.fade);
    // The base layer is taken whole, whatever its mask. Later layers are laid over the result so
    // far, by their weight and on the bones they drive.
    if (l == 0) {
      total = layerPose;
      continue;
    }
    float w = layerWeight(l);
    for (int b = 0; b < kMotionBones; ++b) {
      if (!(layerPose.mask >> b & 1u)) continue;
      glm::quat q = layerPose.r[b];
      if (glm::dot(total.r[b], q) < 0) q = -q;
      total.r[b] = glm::slerp(total.r[b], q, w);
      total.p[b] = total.p[b] + (layerPose.p[b] - total.p[b]) * w;
    }
  }
  for (int b = 0; b < BoneCount; ++b) {
    Transform* t = bones_[b].t.get();
    if (!t) continue;
    if (b < kMotionBones) {
      // Offsets are applied to the recorded rest and not to the current placement, so they do not
      // build up over frames. A bone that nothing drives returns to rest.
      t->setLocalRotation(bones_[b].restRotation * total.r[b]);
      t->setLocalPosition(bones_[b].restPosition + total.p[b]);
    } else {
      // Hands and feet start every pass from rest, so limb targets do not pile up frame on frame.
      t->setLocalRotation(bones_[b].restRotation);
      t->setLocalPosition(bones_[b].restPosition);
    }
  }
}

void Animator::poseParts() {
  // The lookup waits for the first pass after setController(), and the placement found then
  // becomes the rest. A path that is not found keeps its slot empty, so the indices still match
  // partNames_.
  if (!partsFound_) {
    partsFound_ = true;
    parts_.assign(partNames_.size(), Bone{});
    for (std::size_t i = 0; i < partNames_.size(); ++i) {
      Transform* t = transform().find(partNames_[i]);
      if (!t) {
        reportOnce("part:" + partNames_[i],
                   "no part '" + partNames_[i] + "' below the object for a state's pose");
        continue;
      }
      parts_[i].t = t;
      parts_[i].restPosition = t->localPosition();
      parts_[i].restRotation = t->localRotation();
    }
  }
  // The combined offsets of the layers so far, starting from rest.
  std::vector<glm::vec3> pos(parts_.size(), glm::vec3(0.0f));
  std::vector<glm::quat> rot(parts_.size(), glm::quat(1, 0, 0, 0));
  for (int l = 0; l < layerCount(); ++l) {
    const Layer& L = layers_[std::size_t(l)];
    if (L.state < 0) continue;
    const auto& states = controller_.layers[std::size_t(l)].states;
    // This layer's offsets: the state's, blended from the previous state's while the change runs.
    std::vector<glm::vec3> lp(parts_.size(), glm::vec3(0.0f));
    std::vector<glm::quat> lr(parts_.size(), glm::quat(1, 0, 0, 0));
    std::vector<bool> named(parts_.size(), false);
    // Lays one state's pose over this layer's offsets with weight w, and marks its parts as posed
    // by the layer.
    auto add = [&](int state, float w) {
      for (const AnimatorPartPose& P : states[std::size_t(state)].pose) {
        std::size_t i =
            std::size_t(std::find(partNames_.begin(), partNames_.end(), P.target) - partNames_.begin());
        lp[i] += P.position * w;
        glm::quat q = quatFromEuler(P.rotation);
        lr[i] = glm::slerp(lr[i], glm::dot(lr[i], q) < 0 ? -q : q, w);
        named[i] = true;
      }
    };
    const bool fading = L.previous >= 0 && L.fade < 1;
    // The previous state comes first at what is left of the fade, then the current one on top. At
    // fade 0.25, an x offset of 4 going to 8 gives 4 * 0.75 + 8 * 0.25 = 5. A part posed only by
    // the previous state eases back to rest.
    if (fading) add(L.previous, 1 - L.fade);
    // The state's own share: its pose laid over what the previous state left by the blend's progress.
    for (const AnimatorPartPose& P : states[std::size_t(L.state)].pose) {
      std::size_t i =
          std::size_t(std::find(partNames_.begin(), partNames_.end(), P.target) - partNames_.begin());
      float w = fading ? L.fade : 1.0f;
      lp[i] += P.position * w;
      glm::quat q = quatFromEuler(P.rotation);
      lr[i] = glm::slerp(lr[i], glm::dot(lr[i], q) < 0 ? -q : q, fading ? L.fade : 1.0f);
      named[i] = true;
    }
    const float lw = l == 0 ? 1.0f : layerWeight(l);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (l > 0 && !named[i]) continue;  // an upper layer leaves the parts it does not pose alone
      // Moves the result toward this layer's offset by its weight. For the base layer the weight
      // is 1, so it simply replaces the starting values.
      pos[i] = pos[i] + (lp[i] - pos[i]) * lw;
      rot[i] = glm::slerp(rot[i], glm::dot(rot[i], lr[i]) < 0 ? -lr[i] : lr[i], lw);
    }
  }
  // Each part that was found is written, including those that no current state poses; those go
  // back to rest.
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (Transform* t = parts_[i].t.get()) {
      t->setLocalPosition(parts_[i].restPosition + pos[i]);
      t->setLocalRotation(parts_[i].restRotation * rot[i]);
    }
}

void Animator::applyIK() {
  if (!bonesFound_) findBones();
  // goals_ is indexed by the number of the AvatarIKGoal, so this list must keep the order of that
  // enum.
  static constexpr int goalBone[4] = {LeftFoot, RightFoot, LeftHand, RightHand};
  for (int g = 0; g < 4; ++g) {
    const Goal& G = goals_[g];
    Transform* t = bones_[goalBone[g]].t.get();
    if (!t) continue;
    // Works in world space and moves the hand or foot itself; the arm or leg above it is not bent
    // to follow. A weight of 0.25 goes a quarter of the way from the posed place to the goal.
    if (G.positionWeight > 0) {
      glm::vec3 p = t->position();
      t->setPosition(p + (G.position - p) * G.positionWeight);
    }
    if (G.rotationWeight > 0) {
      glm::quat a = t->rotation(), b = G.rotation;
      if (glm::dot(a, b) < 0) b = -b;
      t->setRotation(glm::slerp(a, b, G.rotationWeight));
    }
  }
  if (lookAtWeight_ > 0)
    if (Transform* head = bones_[Head].t.get()) {
      // lookAt() overwrites the rotation, so the posed one is saved first and then blended toward
      // the result by the weight.
      glm::quat before = head->rotation();
      // With the target at the head itself there is no direction to look in, so the head keeps its
      // pose.
      if (glm::length(lookAtPosition_ - head->position()) > 1e-5f) {
        head->lookAt(lookAtPosition_);
        glm::quat want = head->rotation();
        if (glm::dot(before, want) < 0) want = -want;
        head->setRotation(glm::slerp(before, want, lookAtWeight_));
      }
    }
}

void Animator::setIKPosition(AvatarIKGoal g, glm::vec3 p) {
  // Goals and weights stay as set from step to step; nothing in step() clears them, so a handler
  // that wants to let go must set the weight to 0.
  goals_[int(g)].position = p;
}
void Animator::setIKRotation(AvatarIKGoal g, glm::quat q) {
  // The blend in applyIK() needs a unit quaternion, so the length is taken out here.
  goals_[int(g)].rotation = glm::normalize(q);
}
void Animator::setIKPositionWeight(AvatarIKGoal g, float w) {
  goals_[int(g)].positionWeight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::setIKRotationWeight(AvatarIKGoal g, float w) {
  goals_[int(g)].rotationWeight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::setLookAtPosition(glm::vec3 p) {
  lookAtPosition_ = p;
}
void Animator::setLookAtWeight(float w) {
  lookAtWeight_ = std::clamp(w, 0.0f, 1.0f);
}

void Animator::awake() {
  // Only when the layers do not match the controller yet, so a state chosen before awake() is
  // kept.
  if (layers_.size() != controller_.layers.size()) resetLayers();
}

void Animator::onEnable() {
  AnimationSystem& s = AnimationSystem::of(world());
  // The slot is remembered so that onDisable() can find its entry without a search; lateFrame()
  // updates it when entries move.
  listSlot_ = int(s.animators_.size());
  s.animators_.emplace_back(this);
}

void Animator::onDisable() {
  // Asks for the service and not for of(), which would create a system just to leave it.
  if (auto* s = world().service<AnimationSystem>())
    if (listSlot_ >= 0 && listSlot_ < int(s->animators_.size()) && s->animators_[listSlot_] == this)
      s->animators_[listSlot_].reset();
  listSlot_ = -1;
}

// ---- the system ------------------------------------------------------------------------------------

AnimationSystem& AnimationSystem::of(World& w) {
  // One system per world, made on first use. It is both provided, so that later calls find it, and
  // added as a system, so that the world runs it.
  if (auto* s = w.service<AnimationSystem>()) return *s;
  auto s = std::make_shared<AnimationSystem>();
  w.provide<AnimationSystem>(s);
  w.addSystem(s);
  return *s;
}

std::size_t AnimationSystem::animatorCount() const {
  std::size_t n = 0;
  // Emptied slots stay in the list until the end of lateFrame(), so the size of the list would
  // count too many.
  for (auto& a : animators_) n += bool(a);
  return n;
}

void AnimationSystem::lateFrame(World& w) {
  const float game = w.time().deltaTime, real = w.time().unscaledDeltaTime;
  // The count is fixed before the loop: an animator enabled during a step is appended and gets its
  // first step in the next frame. Indices are used because appending may move the list's storage.
  const std::size_t n = animators_.size();
  for (std::size_t i = 0; i < n && i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a || !a->isActiveAndEnabled()) continue;
    a->step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? real : game);
  }
  // Drop the slots of disabled and destroyed animators.
  std::size_t out = 0;
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    // Keeps an entry only if the animator still claims this slot.
    if (!a || a->listSlot_ != int(i)) continue;
    // The slot number must move with the entry, or onDisable() would miss it. From A, empty, B the
    // list becomes A, B, and B's slot goes from 2 to 1.
    a->listSlot_ = int(out);
    animators_[out++] = animators_[i];
  }
  animators_.resize(out);
}

// ---- registration -----------------------------------------------------------------------------------

[[maybe_unused]] static const bool ftParamTypes =
    registerEnum<AnimatorParameterType>({{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}});
[[maybe_unused]] static const bool ftConditionModes = registerEnum<AnimatorConditionMode>(
    {{"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3}, {"Equals", 4}, {"NotEqual", 5}});
[[maybe_unused]] static const bool ftUpdateModes =
    registerEnum<AnimatorUpdateMode>({{"Normal", 0}, {"UnscaledTime", 1}});
[[maybe_unused]] static const bool ftMotions = registerEnum<GrayboxMotion>({{"Auto", 0},
                                                                            {"None", 1},
                                                                            {"Idle", 2},
                                                                            {"Run", 3},
                                                                            {"Hit", 4},
                                                                            {"Fall", 5},
                                                                            {"Dead", 6},
                                                                            {"Attack", 7},
                                                                            {"Jump", 8},
                                                                            {"Walk", 9}});

FT_RECORD(AnimatorParameter) {
  t.field("name", &AnimatorParameter::name);
  t.field("type", &AnimatorParameter::type);
  t.field("value", &AnimatorParameter::value);
}
FT_RECORD(AnimatorCondition) {
  t.field("parameter", &AnimatorCondition::parameter);
  t.field("mode", &AnimatorCondition::mode);
  t.field("threshold", &AnimatorCondition::threshold);
}
FT_RECORD(AnimatorState) {
  t.field("name", &AnimatorState::name);
  t.field("length", &AnimatorState::length);
  t.field("speed", &AnimatorState::speed);
  t.field("loop", &AnimatorState::loop);
  t.field("speedParameter", &AnimatorState::speedParameter);
  t.field("motion", &AnimatorState::motion);
  t.field("pose", &AnimatorState::pose);
}
FT_RECORD(AnimatorPartPose) {
  t.field("target", &AnimatorPartPose::target);
  t.field("position", &AnimatorPartPose::position);
  t.field("rotation", &AnimatorPartPose::rotation);
}
FT_RECORD(AnimatorTransition) {
  t.field("from", &AnimatorTransition::from);
  t.field("to", &AnimatorTransition::to);
  t.field("conditions", &AnimatorTransition::conditions);
  // Counted in passes of the 'from' state, with a negative value for none, whereas the duration
  // below is in seconds.
  t.field("exitTime", &AnimatorTransition::exitTime);
  t.field("duration", &AnimatorTransition::duration);
  t.field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}
FT_RECORD(AnimatorLayer) {
  t.field("name", &AnimatorLayer::name);
  // Has no effect on the first layer, which layerWeight() always counts as 1.
  t.field("weight", &AnimatorLayer::weight);
  t.field("defaultState", &AnimatorLayer::defaultState);
  t.field("states", &AnimatorLayer::states);
  t.field("transitions", &AnimatorLayer::transitions);
}
FT_RECORD(AnimatorController) {
  t.field("parameters", &AnimatorController::parameters);
  t.field("layers", &AnimatorController::layers);
}

FT_COMPONENT(Animator) {
  t.onePerObject();
  t.field("speed", &Animator::speed);
  t.field("updateMode", &Animator::updateMode);
  t.field("ikPass", &Animator::ikPass);
  t.field("grayboxMotion", &Animator::grayboxMotion);
  // Setting goes through setController(), so assigned data is validated, and the parameter values
  // and layers start afresh.
  t.template property<AnimatorController>(
      "controller", [](const Animator& a) { return a.controller(); },
      [](Animator& a, const AnimatorController& c) { a.setController(c); });
  // No setter is given here or for normalizedTime below: both only report the base layer, and
  // play() is the way to change the state.
  t.template property<std::string>(
      "state", [](const Animator& a) { return a.currentStateName(0); }, nullptr);
  t.template property<float>(
      "normalizedTime", [](const Animator& a) { return a.normalizedTime(0); }, nullptr);
  t.method("play", &Animator::playByName);
  t.method("setTrigger", &Animator::setTriggerByName);
  t.method("resetTrigger", &Animator::resetTriggerByName);
}

}  // namespace ft
