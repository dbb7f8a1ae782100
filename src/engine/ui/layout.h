// Engine-private helpers of the UI layout: frames of elements and the canvas registry.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace ft::uidetail {

// Where an element lies: its local rectangle (relative to its pivot point) and the map from its
// local coordinates to canvas units, canvas = origin + scale * local.
struct Frame {
  glm::vec2 origin{0.0f};
  glm::vec2 scale{1.0f};
  Rect local;
  float canvasScale = 1.0f;  // screen pixels per canvas unit
  float screenHeight = 720.0f;

  Rect canvasRect() const;
  Rect screenRect() const;
};

// The frame of a root canvas (or, with canvas == nullptr, of the bare screen at scale 1).
Frame rootFrame(const World& w, const Canvas* canvas);
// The frame of an element laid out in its parent's frame.
Frame childFrame(const Frame& parent, const RectTransform& rt, glm::vec2 localScale);
// The frame of a nested canvas with ownScale whose rect was laid out as `laidOut`: the same rect in
// the canvas's own units.
Frame ownScaleFrame(const Frame& laidOut, glm::vec2 pivot, const Canvas& canvas);
// The frame of an object below its parent's frame: its RectTransform, then its own scale when it
// is a nested canvas with ownScale.
Frame enter(const Frame& parent, const GameObject& o);
// The frame of any object: from its root canvas (or the screen) down through the RectTransforms.
Frame frameOf(const GameObject& o);
// The root canvas above (or on) an object; nullptr when it lies on no canvas.
const Canvas* rootCanvasOf(const GameObject& o);
// The parent object, or nullptr for a root.
GameObject* parentOf(const GameObject& o);

// Every enabled canvas of every world, in the order they were enabled.
std::vector<Canvas*>& canvasRegistry();

}  // namespace ft::uidetail
