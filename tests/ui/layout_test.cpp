// Canvas scaling and RectTransform layout.
#include <cmath>

#include "ui_fixture.h"

namespace fttest {
namespace {

using ft::Rect;

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1280, 720}, 0.5f, 1.0f},
      {{2560, 1440}, 0.3f, 2.0f},
      {{1600, 720}, 0.0f, 1.25f},
      {{1600, 720}, 1.0f, 1.0f},
      {{1600, 720}, 0.5f, std::sqrt(1.25f)},
      {{640, 1440}, 0.5f, 1.0f},  // half as wide, twice as tall: the logs cancel
      {{1600, 720}, 7.0f, 1.0f},  // the match is clamped to 0..1
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ft::canvasScaleFor(c.screen, {1280, 720}, c.match), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScale, FitInsideTakesTheSmallerRatio) {
  struct Case {
    glm::vec2 screen;
    float scale;
  };
  const Case cases[] = {
      {{1280, 720}, 1.0f},       // the reference itself
      {{1920, 1080}, 1.5f},      // the same shape
      {{720, 1280}, 0.5625f},    // portrait: the width decides
      {{1080, 2340}, 0.84375f},  // a tall phone
      {{2340, 1080}, 1.5f},      // a wide phone: the height decides
  };
  for (const Case& c : cases) {
    float s = ft::canvasScaleFor(c.screen, {1280, 720}, 0.5f, ft::CanvasScaleMode::FitInside);
    EXPECT_NEAR(s, c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
    // The reference layout fits in both directions, touching the screen in one of them.
    EXPECT_LE(1280 * s, c.screen.x + 1e-3f);
    EXPECT_LE(720 * s, c.screen.y + 1e-3f);
    EXPECT_TRUE(std::abs(1280 * s - c.screen.x) < 1e-3f || std::abs(720 * s - c.screen.y) < 1e-3f);
  }
  // The match setting is not used, and degenerate sizes scale by 1 as in the other mode.
  EXPECT_EQ(ft::canvasScaleFor({720, 1280}, {1280, 720}, 0.0f, ft::CanvasScaleMode::FitInside),
            ft::canvasScaleFor({720, 1280}, {1280, 720}, 1.0f, ft::CanvasScaleMode::FitInside));
  EXPECT_EQ(ft::canvasScaleFor({720, 1280}, {0, 720}, 0.5f, ft::CanvasScaleMode::FitInside), 1.0f);
}

class Layout : public UiWorld {
 protected:
  ft::GameObject* root = nullptr;
  void SetUp() override {
    UiWorld::SetUp();
    ft::Screen::set(*world, 1600, 720);
    root = &canvas("Canvas");
    root->getComponent<ft::Canvas>()->matchWidthOrHeight = 0.0f;  // scale 1.25: a 1280x576 canvas
  }
  ft::RectTransform& rt(ft::GameObject& parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                        glm::vec2 pos, glm::vec2 sizeDelta) {
    ft::GameObject& o = element("E", parent, aMin, pos, sizeDelta);
    auto& r = *o.getComponent<ft::RectTransform>();
    r.anchorMax = aMax;
    r.pivot = pivot;
    return r;
  }
};

TEST_F(Layout, AnchorsPivotsAndStretchUnderAScaledCanvas) {
  auto* c = root->getComponent<ft::Canvas>();
  EXPECT_NEAR(c->scaleFactor(), 1.25f, 1e-6f);
  EXPECT_NEAR(c->size().y, 576.0f, 1e-3f);
  struct Case {
    const char* what;
    glm::vec2 aMin, aMax, pivot, pos, sizeDelta;
    Rect expected;
  };
  const Case cases[] = {
      {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}, {600, 283, 100, 50}},
      {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 30}, {5, 5, 40, 30}},
      {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 526, 100, 40}},
      {"stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 1260, 536}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {-100, 60}, {50, 511, 1180, 60}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto& r = rt(*root, k.aMin, k.aMax, k.pivot, k.pos, k.sizeDelta);
    Rect got = r.rect();
    expectRect(got, k.expected.x, k.expected.y, k.expected.width, k.expected.height);
    // Screen pixels: scaled by 1.25 and flipped so that y grows downward from the top.
    expectRect(r.screenRect(), got.x * 1.25f, 720 - (got.y + got.height) * 1.25f, got.width * 1.25f,
               got.height * 1.25f);
  }
}

TEST_F(Layout, ChildrenLayOutInTheirParentAndFollowItsScale) {
  auto& panel = rt(*root, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {300, 200});
  auto& inner = rt(panel.gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
  expectRect(inner.rect(), 110, 60, 280, 180);
  expectRect(inner.localRect(), -140, -90, 280, 180);

  // A scaled parent scales its children about its pivot.
  auto& big = rt(*root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200});
  big.gameObject().transform().setLocalScale({2, 2, 1});
  auto& corner = rt(big.gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
  expectRect(big.rect(), 240, 88, 800, 400);
  expectRect(corner.rect(), 940, 388, 100, 100);

  // An object without a RectTransform passes its parent's rect through.
  ft::GameObject& group = world->createObject("Group", &panel.gameObject().transform());
  auto& leaf = rt(group, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  expectRect(leaf.rect(), 100, 50, 300, 200);

  // The screen size is read on demand: a resize moves everything.
  ft::Screen::set(*world, 3200, 1440);
  expectRect(inner.rect(), 110, 60, 280, 180);
  expectRect(inner.screenRect(), 275, 840, 700, 450);
}

TEST_F(Layout, FitInsideKeepsCornersInTheCornersOfAPortraitScreen) {
  ft::Screen::set(*world, 720, 1280);
  auto* c = root->getComponent<ft::Canvas>();
  c->scaleMode = ft::CanvasScaleMode::FitInside;
  // The canvas is the reference's width and taller than the reference; it covers the whole screen.
  EXPECT_NEAR(c->size().x, 1280.0f, 1e-3f);
  EXPECT_NEAR(c->size().y, 1280.0f / 0.5625f, 1e-2f);
  auto& topRight = rt(*root, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {180, 70});
  auto& bottomLeft = rt(*root, {0, 0}, {0, 0}, {0, 0}, {24, 24}, {160, 70});
  auto& middle = rt(*root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {640, 400});
  expectRect(topRight.screenRect(), 720 - 204 * 0.5625f, 24 * 0.5625f, 180 * 0.5625f, 70 * 0.5625f);
  expectRect(bottomLeft.screenRect(), 24 * 0.5625f, 1280 - 94 * 0.5625f, 160 * 0.5625f, 70 * 0.5625f);
  expectRect(middle.screenRect(), 360 - 320 * 0.5625f, 640 - 200 * 0.5625f, 640 * 0.5625f, 400 * 0.5625f);
  // The default mode on the same screen makes a canvas narrower than the reference.
  c->scaleMode = ft::CanvasScaleMode::MatchWidthOrHeight;
  c->matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(c->size().x, 720.0f, 1e-3f);
}

TEST_F(Layout, ANestedCanvasWithOwnScaleFitsItsReferenceToItsRect) {
  // A portrait phone: the root fits its 1280x720 reference at 0.5625.
  ft::Screen::set(*world, 720, 1280);
  root->getComponent<ft::Canvas>()->scaleMode = ft::CanvasScaleMode::FitInside;
  // The right half of the screen, 360x1280 px, scaled on its own: 840x720 fits it at 360/840.
  auto& padRect = rt(*root, {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  auto& pad = padRect.gameObject().addComponent<ft::Canvas>();
  pad.ownScale = true;
  pad.scaleMode = ft::CanvasScaleMode::FitInside;
  pad.referenceResolution = {840, 720};
  const float k = 360.0f / 840.0f;
  EXPECT_NEAR(pad.scaleFactor(), k, 1e-6f);
  EXPECT_NEAR(pad.size().x, 840.0f, 1e-2f);
  EXPECT_NEAR(pad.size().y, 1280.0f / k, 1e-2f);
  expectRect(padRect.screenRect(), 360, 0, 360, 1280);

  // Its children lay out in its units, from its own corners.
  auto& corner = rt(padRect.gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {130, 130});
  auto& topRight = rt(padRect.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
  expectRect(corner.screenRect(), 360 + 10 * k, 1280 - 140 * k, 130 * k, 130 * k);
  expectRect(topRight.screenRect(), 720 - 110 * k, 10 * k, 100 * k, 50 * k);
  EXPECT_NEAR(corner.canvasScale(), k, 1e-6f);
  // A screen point reads in the same units as the child's rect (a joystick's drag, a scrollbar).
  Rect px = corner.screenRect();
  glm::vec2 centre = corner.screenToCanvas({px.x + px.width / 2, px.y + px.height / 2});
  EXPECT_NEAR(centre.x, corner.rect().center().x, 1e-3f);
  EXPECT_NEAR(centre.y, corner.rect().center().y, 1e-3f);
  // Presses find the child where it is drawn.
  ft::Image& img = corner.gameObject().addComponent<ft::Image>();
  EXPECT_EQ(ft::raycastUi(*world, {px.x + 2, px.y + 2}).graphic, &img);
  EXPECT_FALSE(ft::raycastUi(*world, {px.x + px.width + 2, px.y + 2}));

  // Without ownScale a nested canvas lays out with its root.
  pad.ownScale = false;
  EXPECT_NEAR(pad.scaleFactor(), 0.5625f, 1e-6f);
  expectRect(corner.screenRect(), 360 + 10 * 0.5625f, 1280 - 140 * 0.5625f, 130 * 0.5625f, 130 * 0.5625f);
}

TEST_F(Layout, WithoutACanvasScreenPixelsAreTheUnits) {
  ft::GameObject& loose = world->createObject("Loose");
  auto& r = loose.addComponent<ft::RectTransform>();
  r.anchorMin = r.anchorMax = {0, 1};
  r.pivot = {0, 1};
  r.sizeDelta = {200, 100};
  expectRect(r.rect(), 0, 620, 200, 100);
  expectRect(r.screenRect(), 0, 0, 200, 100);
  EXPECT_EQ(r.screenToCanvas({10, 10}), glm::vec2(10, 710));
}

TEST_F(Layout, ScreenBelongsToEachWorld) {
  EXPECT_EQ(ft::Screen::width(), 1600);
  {
    ft::World other(ft::Pack::empty());
    EXPECT_EQ(ft::Screen::width(), 1280);  // the new world is current and was never set
    EXPECT_EQ(ft::Screen::height(), 720);
  }
  EXPECT_EQ(ft::Screen::width(), 1600);
  EXPECT_THROW(ft::Screen::set(*world, 0, 720), std::invalid_argument);
  EXPECT_EQ(ft::Screen::width(), 1600);
}

}  // namespace
}  // namespace fttest
