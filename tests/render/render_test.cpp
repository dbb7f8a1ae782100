// Frames drawn offscreen and read back: UI widgets where their rects are, the 3D scene's rules
// (inactive objects and switched-off renderers are not drawn, cameras draw in depth order into
// their viewports).
#include "gl_fixture.h"

#include "platform/render.h"

namespace fttest {
namespace {

using ft::Rect;

glm::vec2 at(const Rect& r, float fx, float fy) {
  return {r.x + r.width * fx, r.y + r.height * fy};
}

// Background (0.16, 0.42, 0.62) of the fixture's ui scene.
const glm::ivec3 kBackground{41, 107, 158};

TEST_F(RenderWorld, MenuWidgetsAreDrawnInsideTheirRects) {
  load(1);
  auto px = frame();
  Rect play = rectOf("/Canvas/Play");
  EXPECT_EQ(play, (Rect{480, 345, 320, 110}));
  // The Play button's orange panel, away from its label, and the background just outside it.
  EXPECT_TRUE(near(pixel(px, at(play, 0.08f, 0.5f)), {255, 158, 26}));
  EXPECT_TRUE(near(pixel(px, {play.x - 6, play.y + play.height * 0.5f}), kBackground));
  // Its corners are round (the corner pixel is the background) and its inside, drawn apart from
  // the band along its edges, meets that band without a seam.
  EXPECT_TRUE(near(pixel(px, {play.x + 1.5f, play.y + 1.5f}), kBackground));
  for (float x = play.x + 1.5f; x < play.x + 60; x += 1)
    ASSERT_TRUE(near(pixel(px, {x, play.y + play.height * 0.3f}), {255, 158, 26})) << "at x " << x - play.x;
  for (float y = play.y + 1.5f; y < play.y + 40; y += 1)
    ASSERT_TRUE(near(pixel(px, {play.x + play.width * 0.3f, y}), {255, 158, 26})) << "at y " << y - play.y;
  // The label is white text on orange: some pixels across the middle are near white.
  int white = 0;
  for (float fx = 0.25f; fx < 0.75f; fx += 0.01f) white += pixel(px, at(play, fx, 0.5f)).z > 200;
  EXPECT_GT(white, 3);

  // The locked level: a grey panel dimmed by the disabled tint (half transparent over the
  // background) with the dark lock symbol in its middle.
  Rect locked = rectOf("/Canvas/Locked");
  glm::vec3 panel = glm::vec3(0.55f, 0.55f, 0.6f) * 0.78f;
  glm::vec3 want = panel * 0.5f + glm::vec3(0.16f, 0.42f, 0.62f) * 0.5f;
  EXPECT_TRUE(near(pixel(px, at(locked, 0.12f, 0.5f)), glm::ivec3(want * 255.0f + 0.5f)));
  glm::ivec4 lock = pixel(px, at(locked, 0.5f, 0.62f));
  EXPECT_LT(lock.x, 80) << "the lock symbol is dark";
}

TEST_F(RenderWorld, FilledImagesShowOnlyTheirFilledPart) {
  load(1);
  auto px = frame();
  // Horizontal, half filled: the left part green, the right part background.
  Rect bar = rectOf("/Canvas/Bar");
  EXPECT_TRUE(near(pixel(px, at(bar, 0.25f, 0.5f)), {51, 217, 77}));
  EXPECT_TRUE(near(pixel(px, at(bar, 0.75f, 0.5f)), kBackground));
  // Radial, a quarter from the top clockwise: the top-right quarter of the star only.
  Rect radial = rectOf("/Canvas/Radial");
  EXPECT_TRUE(near(pixel(px, at(radial, 0.58f, 0.42f)), {255, 217, 26}));
  EXPECT_TRUE(near(pixel(px, at(radial, 0.42f, 0.58f)), kBackground));
  EXPECT_TRUE(near(pixel(px, at(radial, 0.42f, 0.42f)), kBackground));

  // Filling it further in code shows more on the next frame.
  world->findByPath("/Canvas/Radial")->getComponent<ft::Image>()->setFillAmount(1.0f);
  px = frame();
  EXPECT_TRUE(near(pixel(px, at(radial, 0.42f, 0.58f)), {255, 217, 26}));
}

TEST_F(RenderWorld, PressedButtonIsDrawnWithItsPressedTint) {
  load(1);
  Rect play = rectOf("/Canvas/Play");
  world->system<ft::InputSystem>()->pushPointer(ft::kMousePointer, ft::PointerPhase::Down, play.center());
  auto px = frame();
  // Orange times the pressed colour 0.78.
  EXPECT_TRUE(near(pixel(px, at(play, 0.08f, 0.5f)), {199, 123, 20}));
}

// The fixture's hidden boxes are unlit cyan, a colour nothing else in the scene has.
bool anyCyan(const std::vector<uint8_t>& px) {
  for (std::size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i] < 8 && px[i + 1] > 247 && px[i + 2] > 247) return true;
  return false;
}

TEST_F(RenderWorld, InactiveObjectsAndDisabledRenderersAreNotDrawn) {
  load(0);
  EXPECT_FALSE(anyCyan(frame()));

  // The same box switched on shows at the point the main camera projects it to.
  ft::GameObject* hidden = world->findByPath("/Hidden");
  hidden->setActive(true);
  auto px = frame();
  ft::Camera* cam = ft::Camera::mainOf(*world);
  ASSERT_NE(cam, nullptr);
  glm::vec3 p = cam->worldToScreenPoint(hidden->transform().position(), glm::vec2(size));
  EXPECT_GT(p.z, 0);
  EXPECT_TRUE(near(pixel(px, {p.x, p.y}), {0, 255, 255}));

  hidden->setActive(false);
  world->findByPath("/Off")->getComponent<ft::MeshRenderer>()->setEnabled(true);
  EXPECT_TRUE(anyCyan(frame())) << "a renderer switched back on draws again";
}

TEST_F(RenderWorld, LaterCamerasDrawOverEarlierOnesInTheirViewport) {
  load(0);
  ft::GameObject& o = world->createObject("Rear view");
  o.transform().setPosition({0, 50, 0});
  o.transform().setEulerAngles({-80, 0, 0});  // looking at the sky
  auto& cam = o.addComponent<ft::Camera>();
  cam.depth = 5;
  cam.clearFlags = ft::CameraClear::SolidColor;
  cam.backgroundColor = {1, 0, 0, 1};
  cam.viewport = {0.75f, 0.75f, 0.25f, 0.25f};  // the top-right corner
  auto px = frame();
  EXPECT_TRUE(near(pixel(px, {1100, 150}), {255, 0, 0}));
  EXPECT_FALSE(near(pixel(px, {640, 60}), {255, 0, 0})) << "the main camera keeps the rest";
  EXPECT_EQ(renderer->stats().cameras, 2);

  cam.depth = -5;  // now drawn first, then covered by the main camera
  px = frame();
  EXPECT_FALSE(near(pixel(px, {1100, 150}), {255, 0, 0}));
}

TEST_F(RenderWorld, LabelsTheColourOfTheirPanelAreDrawnInContrast) {
  load(1);
  // White text on a white panel, and a dark label on a dark panel.
  auto label = [&](const char* name, glm::vec4 panelColour, glm::vec4 textColour, glm::vec2 at) {
    ft::GameObject& panel = world->createObject(name, &world->findByPath("/Canvas")->transform());
    auto& rt = panel.addComponent<ft::RectTransform>();
    rt.anchoredPosition = at;
    rt.sizeDelta = {300, 120};
    panel.addComponent<ft::Image>().color = panelColour;
    ft::GameObject& t = world->createObject("Label", &panel.transform());
    t.addComponent<ft::RectTransform>().stretch();
    auto& text = t.addComponent<ft::Text>();
    text.setText("MMMM");
    text.fontSize = 80;
    text.alignment = ft::TextAnchor::MiddleCenter;
    text.color = textColour;
    return panel.getComponent<ft::RectTransform>()->screenRect();
  };
  Rect light = label("Light", {1, 1, 1, 1}, {1, 1, 1, 1}, {-300, 200});
  Rect dark = label("Dark", {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.12f, 1}, {300, 200});
  auto px = frame();
  auto extremes = [&](const Rect& r, bool wantDark) {
    int n = 0;
    for (float fx = 0.2f; fx < 0.8f; fx += 0.01f) {
      glm::ivec4 c = pixel(px, at(r, fx, 0.5f));
      n += wantDark ? (c.x < 70) : (c.x > 200);
    }
    return n;
  };
  EXPECT_GT(extremes(light, true), 5) << "dark strokes on the white panel";
  EXPECT_GT(extremes(dark, false), 5) << "light strokes on the dark panel";
}

TEST_F(RenderWorld, ScreenshotFileIsAPngOfTheFrame) {
  load(1);
  auto px = frame();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "ft_render_test" / "shot.png";
  std::filesystem::remove(file);
  ft::render::writePng(file, size, px);
  auto back = ft::Texture::load(file);
  EXPECT_EQ(back->width, 1280);
  EXPECT_EQ(back->height, 720);
  Rect play = rectOf("/Canvas/Play");
  glm::vec2 p = at(play, 0.08f, 0.5f);
  std::size_t i = (std::size_t(p.y) * 1280 + std::size_t(p.x)) * 4;
  EXPECT_TRUE(near({back->pixels[i], back->pixels[i + 1], back->pixels[i + 2], 255}, {255, 158, 26}));
  EXPECT_THROW(ft::render::writePng("/proc/no/such/dir/x.png", size, px), std::runtime_error);
}

}  // namespace
}  // namespace fttest
