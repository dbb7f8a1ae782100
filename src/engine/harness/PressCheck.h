// The check a tap makes before it presses: a press at the centre of an object's rect must reach
// that object (or a control of it), not something drawn over it. Shared by the `tap` command and by
// checks that look at every control of a screen at once.
#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace ft {
class GameObject;
class World;
}  // namespace ft

namespace ft::harness {

struct PressCheck {
  glm::vec2 point{0.0f};  // the centre of the object's rect, in screen pixels (y down)
  std::string problem;    // empty when a press there reaches the object
  explicit operator bool() const { return problem.empty(); }
};

// Looks at a press at the centre of `o`'s rect: the object must be active, have a RectTransform,
// no switched-off control (interactable false), and be the top-most thing taking presses there.
PressCheck checkPress(const World& w, const GameObject& o);

}  // namespace ft::harness
