// One hidden window with a GL context for the render tests of this binary. The tests choose their
// own environment: SDL's offscreen driver when no display was asked for, Mesa's software renderer,
// and OpenAL Soft's null device. Where no GL context can be made at all, the tests that need one
// are skipped with the reason.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fttest {

inline void renderTestEnvironment() {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
}

// The binary's window (made on first use, kept until exit).
inline ft::render::Window* testWindow(std::string* why = nullptr) {
  static std::string error;
  static std::unique_ptr<ft::render::Window> window = [] {
    renderTestEnvironment();
    ft::render::WindowOptions o;
    o.hidden = true;
    return ft::render::Window::open(o, error);
  }();
  if (why) *why = error;
  return window.get();
}

#define FT_REQUIRE_GL()                                                                    \
  do {                                                                                     \
    std::string why_;                                                                      \
    if (!fttest::testWindow(&why_)) GTEST_SKIP() << "no GL context can be made: " << why_; \
  } while (0)

inline std::shared_ptr<ft::Pack> renderPack() {
  return ft::Pack::load(std::string(FT_TEST_FIXTURES) + "/packs/render");
}

// A world of the render fixture pack, drawn into the test window at 1280 x 720.
class RenderWorld : public ::testing::Test {
 protected:
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::render::Renderer> renderer;
  glm::ivec2 size{1280, 720};

  void SetUp() override {
    ft::log::setQuiet(true);
    FT_REQUIRE_GL();
    world = std::make_unique<ft::World>(renderPack());
    ft::installUI(*world);
    renderer = std::make_shared<ft::render::Renderer>();
    world->addSystem(renderer);
    ft::Screen::set(*world, size.x, size.y);
  }
  void TearDown() override {
    if (renderer) renderer->releaseGl();
    world.reset();
  }

  void load(int scene) {
    world->loadSceneImmediately(scene);
    ft::Screen::set(*world, size.x, size.y);
  }
  // Runs a frame (which draws) and reads the picture back.
  std::vector<uint8_t> frame() {
    world->frame(1.0 / 60);
    return ft::render::Renderer::readPixels(size);
  }
  glm::ivec4 pixel(const std::vector<uint8_t>& px, glm::vec2 p) const {
    int x = std::clamp(int(p.x), 0, size.x - 1), y = std::clamp(int(p.y), 0, size.y - 1);
    std::size_t i = (std::size_t(y) * std::size_t(size.x) + std::size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  ft::Rect rectOf(const std::string& path) const {
    ft::GameObject* o = world->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<ft::RectTransform>()->screenRect() : ft::Rect{};
  }
};

// A linear colour value as the screen shows it (0..255, the renderer's sRGB encoding).
inline int srgb(float linear) {
  return int(std::lround(std::pow(std::clamp(linear, 0.0f, 1.0f), 1.0f / 2.2f) * 255.0f));
}

// An on-screen (sRGB) colour value, as the palette of the models is written, in 0..255.
inline int shown(float value) {
  return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Colours compare within a few steps of 255 (blending and filtering round differently per driver).
inline ::testing::AssertionResult near(glm::ivec4 got, glm::ivec3 want, int tolerance = 6) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
             << want.y << ", " << want.z << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace fttest
