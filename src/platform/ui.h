// The UI widget model: the screen, canvases, rect layout, graphics, sprites, buttons, scrollbars,
// hit testing and the UI system that turns pointer presses into button presses. Nothing is drawn
// here; a renderer reads the same components.
//
// Coordinates
//   Screen pixels: origin at the top-left corner of the window, x to the right, y DOWN. Pointer
//   positions (input.h) and RectTransform::screenRect() use them.
//   Canvas units: origin at the bottom-left corner of the canvas, x to the right, y UP, scaled by the
//   canvas (Canvas::scaleFactor() pixels per unit). Anchors, pivots, anchoredPosition, sizeDelta and
//   RectTransform::rect() use them.
//
// Layout (RectTransform, done on demand, nothing is cached)
//   The parent's rect is the rect of the nearest ancestor's RectTransform; an ancestor without one
//   passes its parent's rect through unchanged. A root Canvas (one with no Canvas above it) spans the
//   whole screen and ignores its own RectTransform fields. A RectTransform with no Canvas above it is
//   laid out in a screen-sized space at scale 1.
//     anchor box  = parent rect at anchorMin .. anchorMax
//     size        = anchor box size + sizeDelta
//     pivot point = anchor box lerped by pivot + anchoredPosition
//   The Transform's local scale (x, y) scales the element and its children about the pivot point;
//   the Transform's position and rotation are not used by UI layout.
//   A nested Canvas lays out with the canvas above it, unless it has ownScale: then its rect is laid
//   out in its parent like any element, and its subtree in its own canvas units, its own
//   referenceResolution fitted to that rect (in pixels) by its own scaleMode and
//   matchWidthOrHeight. Its units have their origin at the bottom-left corner of the screen like a
//   root canvas's, so rect(), screenToCanvas() and canvasScale() of an element under it speak them.
//
// Draw and hit order
//   Root canvases by sortingOrder (higher on top; equal orders: later in the hierarchy on top, the
//   persistent scene above the active one). Within a canvas, hierarchy order: a parent draws before
//   its children and earlier siblings before later ones, so later siblings and children are on top.
//   A nested Canvas draws as a part of its root canvas (its sortingOrder is not used). A disabled
//   Canvas hides its whole subtree.
//
// Presses (UISystem, in beginFrame after the input system applied the frame's events)
//   A press goes to the top-most raycast-target Graphic under the pointer. The control that takes it
//   is the first enabled Selectable on that graphic's object or its ancestors; when that Selectable is
//   not interactable the press is swallowed (it still blocks whatever lies below). A click is a
//   release over the same control that took the press.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ft {

// ---- screen ------------------------------------------------------------------------------------

// The size of the window (or of the headless harness's virtual screen) of one World.
struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
};

// Static accessors on World::current(); set by the window or the harness. A world that was never
// set reads 1280x720 at 96 dpi.
struct Screen {
  static int width();
  static int height();
  static float dpi();
  static ScreenState of(const World& w);
  // Throws std::invalid_argument for a size or dpi that is not positive.
  static void set(World& w, int width, int height, float dpi = 96.0f);
};

// ---- rectangles ------------------------------------------------------------------------------

// An axis-aligned rectangle: (x, y) is its corner with the smallest coordinates.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Min edges inclusive, max edges exclusive.
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

// ---- canvas and layout -------------------------------------------------------------------------

// How a canvas scales its reference layout to the screen.
//   MatchWidthOrHeight: the width and height ratios blended by matchWidthOrHeight (a screen of
//     another shape than the reference gets a canvas narrower or shorter than the reference, so a
//     layout that spreads across the reference may overlap or leave the screen).
//   FitInside: the smaller of the two ratios, so the whole reference layout fits in the screen in
//     both directions; the canvas is then at least the reference in width and height, the extra
//     room going between what is anchored to opposite edges (corner controls stay in the corners).
enum class CanvasScaleMode { MatchWidthOrHeight, FitInside };

// The root of a UI tree; scales its UI to the screen. Only screen-space overlay canvases exist.
class Canvas final : public Component {
 public:
  glm::vec2 referenceResolution{1280.0f, 720.0f};
  CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  // 0: scale with the width, 1: with the height; in between the two scales are blended in log space.
  // Only MatchWidthOrHeight uses it.
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  // A nested canvas only: scale its subtree on its own (see Layout at the top of this file), for
  // example to keep touch controls at a thumb's size on a screen the parent canvas shrinks for.
  bool ownScale = false;

  // Screen pixels per canvas unit of this canvas's subtree: for a root canvas from the current
  // screen of its world, for a nested one with ownScale from its rect, for any other nested one the
  // scale of the canvas it lays out with.
  float scaleFactor() const;
  // True when no Canvas sits above this one (a nested canvas lays out and draws with its root).
  bool isRootCanvas() const;
  // The canvas's own size in its canvas units (a root canvas: the screen divided by the scale).
  glm::vec2 size() const;

  void onEnable() override;
  void onDisable() override;
  ~Canvas() override;
};

// The scale a canvas with these settings gets on a screen of `screenSize` pixels (1 for a size or
// reference that is not positive).
float canvasScaleFor(glm::vec2 screenSize, glm::vec2 referenceResolution, float matchWidthOrHeight,
                     CanvasScaleMode mode = CanvasScaleMode::MatchWidthOrHeight);

class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The element's rectangle in canvas units (see the top of this file), scales included.
  Rect rect() const;
  // The same in screen pixels, y growing downward from the top-left corner of the screen.
  Rect screenRect() const;
  // The element's own rectangle before any scale, relative to its pivot point (x = -pivot.x * width).
  Rect localRect() const;
  // Screen pixels per canvas unit of the canvas this element lies on (1 without a canvas).
  float canvasScale() const;
  // A screen point (pixels, y down) in the canvas units of this element's canvas (y up).
  glm::vec2 screenToCanvas(glm::vec2 screenPoint) const;
  // Sets the anchors to a stretch over the parent's box [min, max] with no margins.
  void stretch(glm::vec2 min = {0, 0}, glm::vec2 max = {1, 1});
};

// ---- graphics --------------------------------------------------------------------------------

// A sprite: a named picture (or part of one) for images. Asset kind "sprite" in assets.json:
//   "sprite": {"button": {"width": 64, "height": 32, "file": "ui/button.png", "border": [8, 8, 8, 8]}}
// width and height are whole pixels (> 0); file is optional, an existing file relative to the pack
// folder that may not leave it; border (left, bottom, right, top, pixels) is optional and used by sliced
// images.
struct Sprite {
  static constexpr const char* assetKind = "sprite";
  std::string name;
  int width = 0;
  int height = 0;
  std::filesystem::path file;  // as written in assets.json (empty: none)
  std::filesystem::path path;  // the file inside the pack folder (empty: none)
  glm::vec4 border{0.0f};      // left, bottom, right, top

  // A sprite made in code; throws std::invalid_argument for a size that is not positive.
  static std::shared_ptr<Sprite> make(std::string name, int width, int height,
                                      glm::vec4 border = glm::vec4(0));
  // Builds a sprite from its assets.json entry; throws DecodeError naming the field (the pack loader
  // adds the file, line and sprite name).
  static std::shared_ptr<Sprite> fromJson(const std::string& name, const json& entry,
                                          const std::filesystem::path& packRoot);
};

// The base of everything drawn on a canvas. A plain rectangle of `color` by itself (an Image
// without a sprite looks the same); raycastTarget decides whether it takes presses.
class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // The multiplier a Selectable's colour transition applies (white when none does).
  glm::vec4 tint() const { return tint_; }
  void setTint(glm::vec4 t) { tint_ = t; }
  // What a renderer draws with: color times tint.
  glm::vec4 finalColor() const { return color * tint_; }
  RectTransform* rectTransform() const { return getComponent<RectTransform>(); }
  // True when this graphic can take a press now (active, enabled, raycastTarget).
  bool takesRaycasts() const { return raycastTarget && isActiveAndEnabled(); }

  ~Graphic() override = 0;

 private:
  glm::vec4 tint_{1.0f};
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A label. It is drawn at fontSize canvas units times the player's text size setting; `wrap` breaks
// its lines at the box's width (between words; a word is never cut). With `bestFit` the size shrinks
// (it never grows) to the largest at which the text fits its box, wrapped when `wrap` is on, but
// not below minFontSize; a text that does not fit even then is drawn at minFontSize and overflows
// its box rather than being cut. The window build works the size out with its font's metrics.
class Text final : public Graphic {
 public:
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool bestFit = false;
  int minFontSize = 12;

  const std::string& text() const { return text_; }
  void setText(std::string t);
  // Grows by one on every change of the text (a renderer rebuilds its glyphs when it changed).
  uint64_t revision() const { return revision_; }

 private:
  std::string text_;
  uint64_t revision_ = 0;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// An image; the component's own enabled switch shows or hides it.
class Image final : public Graphic {
 public:
  const Sprite* sprite = nullptr;
  const Sprite* overrideSprite = nullptr;  // set by code, not by scenes; wins over sprite
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;

  const Sprite* activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void setFillAmount(float f);

 private:
  float fillAmount_ = 1.0f;
};

// ---- controls --------------------------------------------------------------------------------

// What a pointer event hands to a control. Positions are screen pixels (y down).
struct PointerEventData {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class Transition { None, ColorTint };

// The base of every control that takes presses: buttons, scrollbars and the on-screen game controls.
// Its colour transition tints targetGraphic (when unset at awake: the Graphic on the same object) with
// the colour of the current state: Disabled when not interactable, Pressed while a pointer that
// pressed it is held over it, Highlighted while the mouse hovers it, else Normal.
class Selectable : public Component {
 public:
  Ref<Graphic> targetGraphic;
  Transition transition = Transition::ColorTint;
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  // Turning it off also lets go of every pointer holding it (no click follows).
  void setInteractable(bool on);
  // Interactable, active and enabled.
  bool acceptsPresses() const { return interactable_ && isActiveAndEnabled(); }
  SelectionState state() const;
  // True while some pointer that pressed this control has not been released.
  bool held() const;
  bool heldBy(int pointerId) const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  ~Selectable() override = 0;

  // Called by the UI system (see UISystem); they keep the pointer contacts and call the hooks below.
  void pointerPressed(const PointerEventData& e);
  void pointerMoved(const PointerEventData& e, bool over);
  // Returns true when it was a click (released over this control while it accepted presses).
  bool pointerReleased(const PointerEventData& e, bool over, bool cancelled);
  void pointerHover(int pointerId, bool over);

 protected:
  // Hooks for derived controls.
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onPointerDrag(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
  virtual void onPointerClick(const PointerEventData&) {}
  // Called when every pointer let go because the control was disabled or made non-interactable.
  virtual void onPressesCancelled() {}
  void refreshVisual();

 private:
  struct Contact {
    int pointer;
    bool held;
    bool over;
  };
  Contact* contact(int pointerId);
  void dropContact(int pointerId);
  void cancelPresses();

  bool interactable_ = true;
  std::vector<Contact> contacts_;
};

// A push button: click() runs onClick (the calls wired in the scene, then the listeners added in code).
class Button final : public Selectable {
 public:
  EventList onClick;

  // Runs onClick when the button accepts presses (interactable, active, enabled); returns whether it ran.
  bool click();

 protected:
  void onPointerClick(const PointerEventData&) override { click(); }
};

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A scrollbar: value 0..1 places the handle, size 0..1 is the handle's share of its sliding area
// (the handle's parent RectTransform, else the scrollbar's own). Pressing on the handle drags it
// keeping the grab point; pressing on the track elsewhere moves the handle's centre under the pointer.
class Scrollbar final : public Selectable {
 public:
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  Ref<RectTransform> handleRect;
  // Runs after every change of the value by a drag or by setValue while active and enabled.
  EventList onValueChanged;

  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float size() const { return size_; }
  void setSize(float s);
  // Places the handle's anchors for the current value and size.
  void updateHandle();

  void onEnable() override;

 protected:
  void onPointerDown(const PointerEventData& e) override;
  void onPointerDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onPressesCancelled() override { dragPointer_.reset(); }

 private:
  bool axisIsVertical() const;
  bool reversed() const;
  void dragTo(glm::vec2 screenPoint);
  Rect slidingArea() const;
  float value_ = 0.0f;
  float size_ = 0.2f;
  std::optional<int> dragPointer_;
  glm::vec2 grabOffset_{0.0f};  // canvas units from the handle's centre
};

// ---- hit testing and the UI system -------------------------------------------------------------

struct UiHit {
  Graphic* graphic = nullptr;     // the top-most raycast target under the point (nullptr: none)
  Selectable* control = nullptr;  // the control that takes the press (nullptr: none or swallowed)
  explicit operator bool() const { return graphic != nullptr; }
};

// The top-most raycast-target graphic under a screen point in the world's canvases.
UiHit raycastUi(const World& w, glm::vec2 screenPoint);
// The root canvases of a world that draw now, bottom first.
std::vector<Canvas*> canvasesInDrawOrder(const World& w);

// Turns the frame's pointer events (from InputSystem) into presses, drags, releases and clicks of
// controls, hover highlights for the mouse. Runs in beginFrame after the input system and before
// the on-screen controls are sampled.
class UISystem final : public System {
 public:
  static constexpr int kOrder = SystemOrder::Ui;
  int order() const override { return kOrder; }
  void beginFrame(World& w) override;
  void sceneUnloading(World& w) override;

  // The control a pointer is pressing (nullptr: none).
  Selectable* pressedBy(int pointerId) const;
  // True when the pointer's current press began on a UI graphic (so the game can ignore it).
  bool pressIsOverUi(int pointerId) const;

 private:
  struct Press {
    Ref<Selectable> target;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    bool overUi = false;
  };
  void setHover(Selectable* s);
  std::vector<std::pair<int, Press>> presses_;
  Ref<Selectable> hovered_;
  Press* press(int pointerId);
  void dropPress(int pointerId);
};

// Installs the UI system and the input systems it reads (input.h) into a world; idempotent.
// Also links the UI component types into the program so scenes can name them.
UISystem& installUI(World& w);

}  // namespace ft
