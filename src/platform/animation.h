// Animation controllers: states by name on layers, parameters, transitions, limb targets.
//
// An Animator carries its controller as data in the scene file:
//   {"type": "Animator", "speed": 1, "controller": {
//      "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Jump", "type": "Trigger"},
//                     {"name": "Grounded", "type": "Bool", "value": 1}],
//      "layers": [{"name": "Base", "defaultState": "idle",
//                  "states": [{"name": "idle"}, {"name": "run", "speedParameter": "Speed"},
//                             {"name": "jump", "length": 0.8, "loop": false}],
//                  "transitions": [
//                    {"from": "idle", "to": "run", "conditions": [{"parameter": "Speed", "mode": "Greater",
//                    "threshold": 0.1}]},
//                    {"from": "*", "to": "jump", "conditions": [{"parameter": "Jump", "mode": "If"}]},
//                    {"from": "jump", "to": "idle", "exitTime": 1}]}]}}
// A controller that names an unknown state or parameter, repeats a name, or has a transition that
// could fire every frame (no condition and no exit time) is refused when the scene loads.
//
// Time: states advance with game time in the frame's late phase (after the updates), by
// deltaTime x animator speed x state speed (x the state's speed parameter, if it names one); at time
// scale 0 nothing moves. A disabled animator (or one on an inactive object) holds its pose and time.
// Normalised time counts whole passes: 0.5 is half way through the first pass, 2.25 a quarter into
// the third. Non-looping states hold their last pose from 1 on while the count goes on.
//
// Transitions are looked at once per frame per layer, after the layer advanced: the first one (in
// the listed order) from the current state or from any state ("*") whose conditions all hold and
// whose exit time (if any) is reached fires. A trigger is used up when a transition that tests it
// fires; an unused trigger stays set until it is used or reset. A transition never re-enters the
// state it starts from unless it says so ("canTransitionToSelf").
//
// Graybox motion: a state's motion ("walk", "run", "hit", "fall", "dead", "attack", "jump", "idle", or
// none; by default the state's name, "attack2" counting as "attack", "move" as "run") moves named
// children of the object
// procedurally: "Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg" (found anywhere below
// the object). Their rest poses are taken when the animator first runs. Layers above 0 lay their
// motion over the lower ones by the layer's weight; a state without motion leaves the lower layers'
// pose alone. A change of state blends over the transition's duration.
//
// Poses as data: a state's "pose" lists parts below the object by relative path and their offsets
// from rest, held while the state runs: {"name": "down", "pose": [{"target": "Frame", "position":
// [0, -0.3, 0], "rotation": [0, 0, 0]}]} lowers a tool's frame, and the transition's duration makes
// it a movement. Parts a state does not list go back to rest. Rest poses are taken when the animator
// first runs; a target that is not there is reported once with an error line. Poses are laid on
// after the graybox motion, so a part both name keeps the pose's offset.
//
// Limb targets: after the motion, components of the object that implement AnimatorIKHandler get
// onAnimatorIK(animator, 0); there they set goals and weights. Goals are then applied to the
// children "LeftHand", "RightHand", "LeftFoot", "RightFoot" (position and rotation, by weight) and
// "Head" (turned toward the look-at position by the look-at weight). Goals and weights stay as set
// until changed.
//
// Parameters by an unknown name, or of another type, are reported once per animator and name with
// an error line and otherwise ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ft {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class GrayboxMotion { Auto, None, Idle, Run, Hit, Fall, Dead, Attack, Jump, Walk };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float value = 0;  // the default: a number, or 0/1 for Bool
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

// An offset from rest of one part, held by a state (see "Poses as data" above).
struct AnimatorPartPose {
  std::string target;        // a path below the animator's object ("Frame", "Arm/Hand")
  glm::vec3 position{0.0f};  // added to the rest position, local axes of the parent
  glm::vec3 rotation{0.0f};  // Euler degrees after the rest rotation
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds of one pass at speed 1
  float speed = 1.0f;
  bool loop = true;
  std::string speedParameter;  // a Float parameter that multiplies the speed (empty: none)
  GrayboxMotion motion = GrayboxMotion::Auto;
  std::vector<AnimatorPartPose> pose;
};

struct AnimatorTransition {
  std::string from;  // a state of the layer, or "*" for any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;    // normalised time of `from` after which it may fire; < 0: none
  float duration = 0.1f;  // seconds over which the motion blends
  bool canTransitionToSelf = false;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1.0f;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  // Throws DecodeError naming the first problem (see the top of this file).
  void validate() const;
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;
  float length = 0;
  bool loop = true;
  bool is(std::string_view n) const { return name == n; }
};

class Animator;

// Components that want the limb-target pass of their object's animator implement this beside
// Component: class rider : public ft::Component, public ft::AnimatorIKHandler {...}.
class AnimatorIKHandler {
 public:
  virtual ~AnimatorIKHandler() = default;
  virtual void onAnimatorIK(Animator& animator, int layerIndex) = 0;
};

class Animator final : public Component {
 public:
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool ikPass = true;         // run the limb-target pass
  bool grayboxMotion = true;  // drive the named children procedurally

  const AnimatorController& controller() const { return controller_; }
  // Replaces the controller (throws DecodeError if it does not validate) and starts every layer
  // in its default state.
  void setController(AnimatorController c);

  // ---- parameters
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int v);
  int getInteger(std::string_view name) const;
  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool hasParameter(std::string_view name) const { return findParameter(name) >= 0; }

  // ---- states
  // Starts `state` at `normalizedTime` on `layer` (-1: the first layer that has it), at once and
  // without a blend. An unknown state is reported with an error line and changes nothing.
  void play(std::string_view state, int layer = -1, float normalizedTime = 0);
  // The same with a blend of `seconds`.
  void crossFade(std::string_view state, float seconds, int layer = -1);
  AnimatorStateInfo currentState(int layer) const;
  std::string currentStateName(int layer) const { return currentState(layer).name; }
  float normalizedTime(int layer) const { return currentState(layer).normalizedTime; }
  bool isInState(int layer, std::string_view state) const;
  bool isInTransition(int layer) const;
  int layerCount() const { return int(layers_.size()); }
  int layerIndex(std::string_view name) const;  // -1 if none
  float layerWeight(int layer) const;
  void setLayerWeight(int layer, float w);

  // ---- limb targets (set inside onAnimatorIK)
  void setIKPosition(AvatarIKGoal g, glm::vec3 worldPosition);
  void setIKRotation(AvatarIKGoal g, glm::quat worldRotation);
  void setIKPositionWeight(AvatarIKGoal g, float w);
  void setIKRotationWeight(AvatarIKGoal g, float w);
  glm::vec3 ikPosition(AvatarIKGoal g) const { return goals_[int(g)].position; }
  glm::quat ikRotation(AvatarIKGoal g) const { return goals_[int(g)].rotation; }
  float ikPositionWeight(AvatarIKGoal g) const { return goals_[int(g)].positionWeight; }
  float ikRotationWeight(AvatarIKGoal g) const { return goals_[int(g)].rotationWeight; }
  void setLookAtPosition(glm::vec3 worldPosition);
  void setLookAtWeight(float w);
  float lookAtWeight() const { return lookAtWeight_; }
  glm::vec3 lookAtPosition() const { return lookAtPosition_; }

  // Forms for calls by name (scene event lists, messages, scripts).
  void playByName(std::string state) { play(state); }
  void setTriggerByName(std::string name) { setTrigger(name); }
  void resetTriggerByName(std::string name) { resetTrigger(name); }

  // Advances by `seconds` of animation time now (the animation system calls it every frame).
  void step(float seconds);

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AnimationSystem;
  struct Layer {
    int state = -1;
    float time = 0;     // seconds into the state, scaled
    int previous = -1;  // the state blended from
    float previousTime = 0;
    float fade = 1;  // 0..1 of the blend done
    float fadeSeconds = 0;
  };
  struct Goal {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  struct Bone {
    Ref<Transform> t;
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1, 0, 0, 0};
  };
  enum BoneId {
    Body,
    Head,
    LeftArm,
    RightArm,
    LeftLeg,
    RightLeg,
    LeftHand,
    RightHand,
    LeftFoot,
    RightFoot,
    BoneCount
  };

  int findParameter(std::string_view name) const;
  int checkedParameter(std::string_view name, AnimatorParameterType type, const char* what) const;
  int findState(int layer, std::string_view name) const;
  void resetLayers();
  void evaluateTransitions(int layer);
  bool conditionHolds(const AnimatorCondition& c) const;
  float stateSpeed(const AnimatorState& s) const;
  float normalized(int layer, int state, float time) const;
  void findBones();
  void pose();
  void poseParts();
  void applyIK();
  void reportOnce(std::string key, const std::string& text) const;

  AnimatorController controller_;
  std::vector<float> values_;  // per parameter
  std::vector<Layer> layers_;
  std::array<Goal, 4> goals_{};
  glm::vec3 lookAtPosition_{0.0f};
  float lookAtWeight_ = 0;
  std::array<Bone, BoneCount> bones_{};
  bool bonesFound_ = false;
  std::vector<std::string> partNames_;  // every pose target of the controller, once
  std::vector<Bone> parts_;             // found for partNames_ when first posed
  bool partsFound_ = false;
  int listSlot_ = -1;
  mutable std::unordered_set<std::string> reported_;
};

// Steps every enabled animator of a world in its late phase. Made on first use.
class AnimationSystem final : public System, public std::enable_shared_from_this<AnimationSystem> {
 public:
  int order() const override { return SystemOrder::Animation; }
  void lateFrame(World& w) override;
  std::size_t animatorCount() const;
  static AnimationSystem& of(World& w);

 private:
  friend class Animator;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace ft
