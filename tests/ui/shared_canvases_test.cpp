// Every canvas of every scene of the farm and the city (the common pack's menu, selection, shop,
// gameplay HUD, panels, on-screen controls, loading and ad screens, as each scene copies them),
// laid out on a landscape and a portrait window and on a tall and a wide phone:
//   - every control (button, on-screen control, scrollbar) lies inside the screen;
//   - no two controls shown together overlap. Controls are shown together when the same panel shows
//     them: a panel is an object switched off in the scene (the game switches it on), or the canvas;
//     two controls of one panel with exactly the same rect are alternatives the game shows in turn
//     (Buy or Select);
//   - every text with something to show lies inside the screen and fits its box, at the player's
//     largest text size as well as the normal one, measured with the font the game draws with;
//   - the on-screen driving and walking controls stay clear of the buttons the canvas always shows
//     (pause, objective) and of the tool buttons shown with them (Attach, Work), whichever of their
//     groups is on, at every touch size and for either hand the player may set, and keep a thumb's size
//     upright: on a portrait screen at least 85% of their size on the same screen turned to landscape.
// Scenes are built without running any hook, so what is checked is the layout the files give.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "engine/ui/text_layout.h"
#include "game/frontend/touchControls.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace {

struct Size {
  int width, height;
};
const Size kSizes[] = {{1280, 720}, {720, 1280}, {1080, 2340}, {2340, 1080}};

// The text size setting's range (platform/settings.h).
const float kTextScales[] = {1.0f, 2.0f};

struct Control {
  const ft::GameObject* object;
  const ft::GameObject* panel;
};

bool isOnScreenControl(const ft::GameObject& o) {
  return o.getComponent<ft::OnScreenControl>() != nullptr;
}

// The group of the on-screen control layer (the touchControls of ui/Controls) an object lies in:
// Walk, Car, Tractor; nullptr outside the layer.
const ft::GameObject* layerGroup(const ft::GameObject& o) {
  const ft::GameObject* below = &o;
  for (ft::Transform* p = o.transform().parent(); p; below = &p->gameObject(), p = p->parent())
    if (p->gameObject().getComponent<game::touchControls>()) return below;
  return nullptr;
}

// Two on-screen controls of which one lies in the layer and one outside it (a tool's Attach and
// Work) are shown together when the layer's one is of a vehicle's group: those are switched off in
// the file, the walking group is on.
bool shownWithTheLayer(const ft::GameObject& a, const ft::GameObject& b) {
  const ft::GameObject *ga = layerGroup(a), *gb = layerGroup(b);
  if (!ga == !gb) return false;
  return !(ga ? ga : gb)->activeSelf();
}

bool isControl(const ft::GameObject& o) {
  for (auto& c : o.components())
    if (dynamic_cast<const ft::Selectable*>(c.get())) return true;
  return false;
}

// The controls and texts under a root canvas, each with the panel that shows it.
void collect(const ft::GameObject& o, const ft::GameObject* panel, bool root, std::vector<Control>& controls,
             std::vector<const ft::Text*>& texts) {
  if (!root && !o.activeSelf()) panel = &o;
  if (isControl(o)) controls.push_back({&o, panel});
  if (auto* t = o.getComponent<ft::Text>()) texts.push_back(t);
  for (auto& ch : o.children()) collect(*ch, panel, false, controls, texts);
}

void rootCanvases(const ft::GameObject& o, std::vector<const ft::GameObject*>& out) {
  if (o.getComponent<ft::Canvas>()) {
    out.push_back(&o);
    return;
  }
  for (auto& ch : o.children()) rootCanvases(*ch, out);
}

std::string str(const ft::Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
  return s.str();
}

bool inside(const ft::Rect& r, const Size& s) {
  const float slack = 0.5f;
  return r.x >= -slack && r.y >= -slack && r.x + r.width <= float(s.width) + slack &&
         r.y + r.height <= float(s.height) + slack;
}

// Overlapping by more than half a pixel both ways (touching edges is fine).
bool overlap(const ft::Rect& a, const ft::Rect& b) {
  float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

bool same(const ft::Rect& a, const ft::Rect& b) {
  return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.width - b.width) < 0.01f &&
         std::abs(a.height - b.height) < 0.01f;
}

bool isAncestor(const ft::GameObject* a, const ft::GameObject* b) {
  for (ft::Transform* p = b->transform().parent(); p; p = p->parent())
    if (&p->gameObject() == a) return true;
  return false;
}

void checkCanvas(const ft::GameObject& canvas, const Size& size, const ft::FontMetrics* font) {
  std::vector<Control> controls;
  std::vector<const ft::Text*> texts;
  collect(canvas, &canvas, true, controls, texts);
  for (const Control& c : controls) {
    ft::Rect r = c.object->getComponent<ft::RectTransform>()->screenRect();
    EXPECT_TRUE(inside(r, size)) << c.object->path() << " " << str(r) << " leaves the screen";
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control &a = controls[i], &b = controls[j];
      // Each group of the on-screen control layer (walking, the car, the tractor) is shown with the
      // canvas's own buttons.
      const bool oa = isOnScreenControl(*a.object), ob = isOnScreenControl(*b.object);
      const bool together = a.panel == b.panel || (oa && !ob && b.panel == &canvas) ||
                            (ob && !oa && a.panel == &canvas) ||
                            (oa && ob && shownWithTheLayer(*a.object, *b.object));
      if (!together || isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
      ft::Rect ra = a.object->getComponent<ft::RectTransform>()->screenRect();
      ft::Rect rb = b.object->getComponent<ft::RectTransform>()->screenRect();
      EXPECT_FALSE(overlap(ra, rb) && !same(ra, rb))
          << a.object->path() << " " << str(ra) << " overlaps " << b.object->path() << " " << str(rb);
    }
  for (const ft::Text* t : texts) {
    auto* rt = t->rectTransform();
    if (!rt || ft::shownText(t->text()).empty()) continue;
    ft::Rect r = rt->screenRect();
    EXPECT_TRUE(inside(r, size)) << t->gameObject().path() << " " << str(r) << " leaves the screen";
    if (!font) continue;
    for (float textScale : kTextScales) {
      float px = ft::textPixelSize(*t, *font, textScale);
      EXPECT_TRUE(ft::textFits(ft::shownText(t->text()), {r.width, r.height}, px, *font, t->wrap))
          << t->gameObject().path() << " \"" << t->text() << "\" at " << px << " px (text size " << textScale
          << ") does not fit its box " << str(r) << (t->bestFit ? " even at its smallest" : "");
    }
  }
}

class SharedCanvases : public testing::TestWithParam<const char*> {};

TEST_P(SharedCanvases, ControlsStayOnScreenApartAndTextsFitAtEveryWindowShape) {
  ft::log::setQuiet(true);
  std::shared_ptr<const ft::FontMetrics> font;
  if (auto file = ft::FontMetrics::defaultFile(); !file.empty()) font = ft::FontMetrics::load(file);
  auto pack = ft::Pack::load(ft::contentRoot() / GetParam());
  ASSERT_FALSE(pack->settings.scenes.empty());
  int canvases = 0, onScreenControls = 0;
  for (const ft::SceneEntry& entry : pack->settings.scenes) {
    ft::World scratch(pack);
    scratch.internals().loading = true;  // built as the file says: no hook runs
    ft::ParsedJson src = ft::parseJsonFile(pack->settings.root / entry.file);
    ft::Scene scene;
    ft::buildScene(scratch, scene, src);
    std::vector<const ft::GameObject*> roots;
    for (auto& r : scene.roots) rootCanvases(*r, roots);
    canvases += int(roots.size());
    std::vector<const ft::GameObject*> sticks;
    for (const ft::GameObject* canvas : roots)
      for (ft::OnScreenControl* c : canvas->getComponentsInChildren<ft::OnScreenControl>(true))
        sticks.push_back(&c->gameObject());
    onScreenControls += int(sticks.size());
    std::vector<std::vector<ft::Rect>> stickRects(std::size(kSizes));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      const Size& size = kSizes[i];
      ft::Screen::set(scratch, size.width, size.height);
      for (const ft::GameObject* canvas : roots) {
        SCOPED_TRACE(entry.name + " " + canvas->path() + " at " + std::to_string(size.width) + "x" +
                     std::to_string(size.height));
        checkCanvas(*canvas, size, font.get());
      }
      for (const ft::GameObject* s : sticks)
        stickRects[i].push_back(s->getComponent<ft::RectTransform>()->screenRect());
    }
    // The player's touch sizes and hands, laid over the controls as a level starts.
    for (const ft::GameObject* canvas : roots)
      for (game::touchControls* tc : canvas->getComponentsInChildren<game::touchControls>(true)) {
        tc->awake();
        for (const char* touchSize : {"small", "medium", "large"})
          for (bool leftHanded : {false, true}) {
            ft::Settings::get().touchSize = touchSize;
            ft::Settings::get().leftHanded = leftHanded;
            tc->apply();
            for (const Size& size : kSizes) {
              ft::Screen::set(scratch, size.width, size.height);
              SCOPED_TRACE(entry.name + " " + canvas->path() + " at " + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + ", " + touchSize +
                           (leftHanded ? " left" : " right"));
              checkCanvas(*canvas, size, nullptr);
            }
          }
        ft::Settings::get() = ft::PlayerSettings{};
        tc->apply();
      }
    // Each portrait size against the landscape one of the same two sides.
    for (std::size_t up = 0; up < std::size(kSizes); ++up)
      for (std::size_t flat = 0; flat < std::size(kSizes); ++flat) {
        const Size &u = kSizes[up], &f = kSizes[flat];
        if (u.height <= u.width || f.width != u.height || f.height != u.width) continue;
        for (std::size_t k = 0; k < sticks.size(); ++k) {
          const ft::Rect &a = stickRects[up][k], &b = stickRects[flat][k];
          EXPECT_GE(std::min(a.width / b.width, a.height / b.height), 0.85f)
              << entry.name << " " << sticks[k]->path() << " is " << str(a) << " at " << u.width << "x"
              << u.height << " against " << str(b) << " at " << f.width << "x" << f.height;
        }
      }
  }
  EXPECT_GT(onScreenControls, 0) << "the gameplay canvas's steering, pedals and stick";
  EXPECT_GE(canvases, 4) << "the menu, selection, gameplay and start-up canvases at least";
  if (!font) GTEST_SKIP() << "no font installed (fonts-dejavu-core): the texts' fit was not checked";
}

INSTANTIATE_TEST_SUITE_P(Packs, SharedCanvases, testing::Values("farm", "city"));

}  // namespace
