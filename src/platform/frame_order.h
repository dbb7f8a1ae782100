// The frame in one place: its phases in the order World::frame runs them, the per-frame hook lists
// of components, and the order of the engine's systems within each system hook.
//
// A frame:
//   BeginFrame   time advances; systems' beginFrame:        Input, Ui, Controls
//   Starts       pending starts (start() before the first update)
//   FixedSteps   per step: the FixedUpdate list, systems' fixedStep (Physics: step and contact
//                reports), sequences waiting for the next fixed step
//   Updates      starts of what appeared in the fixed steps, then the Update list
//   Sequences    timed sequences, delayed calls, delayed destroys whose time has come
//   LateUpdates  the LateUpdate list
//   LateFrame    systems' lateFrame:                        Navigation, Physics (debug view),
//                                                           Tweens, Particles, Animation, Audio
//   Render       systems' render:                           Renderer
//   Flush        queued destroys until none are left, then a requested scene load
// Systems run by ascending SystemOrder inside each hook; equal orders keep the order of adding.
// docs/architecture.md ("The frame") states the rules that go with each phase.
#pragma once

#include <cstddef>

namespace ft {

enum class FramePhase {
  Idle,  // between frames (scene loads at start-up, tests, tools)
  BeginFrame,
  Starts,
  FixedSteps,
  Updates,
  Sequences,
  LateUpdates,
  LateFrame,
  Render,
  Flush,
};

// The per-frame hook lists of components, in the order of their bits in ComponentType::hooks
// (HookUpdate, HookFixedUpdate, HookLateUpdate). A component is on a list while it is enabled, its
// object is active and its type overrides that hook.
enum class HookList : int { Update = 0, FixedUpdate = 1, LateUpdate = 2 };
inline constexpr std::size_t kHookListCount = 3;
inline constexpr HookList kHookLists[kHookListCount] = {HookList::Update, HookList::FixedUpdate,
                                                        HookList::LateUpdate};
constexpr unsigned hookBit(HookList l) {
  return 1u << int(l);
}

// The place of each engine system in its hooks (System::order(): lower runs first).
struct SystemOrder {
  // beginFrame: raw keys and pointers of the frame first,
  static constexpr int Input = -300;
  // then presses, drags and clicks of UI controls from those pointers,
  static constexpr int Ui = -200;
  // then the virtual buttons and axes (keys and the on-screen controls that the UI just pressed).
  static constexpr int Controls = -100;
  // lateFrame: agents move first, so that everything after reads the poses they leave.
  static constexpr int Navigation = -20;
  // fixedStep: the physics step and its contact reports; lateFrame: the debug outlines. Also the
  // order of a system that does not say.
  static constexpr int Physics = 0;
  static constexpr int Default = 0;
  // lateFrame: tweens move transforms before particles and animation read them,
  static constexpr int Tweens = 40;
  static constexpr int Particles = 45;
  static constexpr int Animation = 50;
  // then audio sends the settled poses of sources and listener.
  static constexpr int Audio = 100;
  // render: after every system that changes what is drawn.
  static constexpr int Renderer = 1000;
};

}  // namespace ft
