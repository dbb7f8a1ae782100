// Frame time at 1280 x 720 on the software renderer (Mesa llvmpipe, SDL's offscreen driver where
// there is no display): the farm pack's gameplay scene, a busy graybox street, and a frame that
// only clears the screen, all in the same run so the figures compare.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

ft::render::Window* window() {
  static std::string error;
  static std::unique_ptr<ft::render::Window> w = [] {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ft::log::setQuiet(true);
    ft::render::WindowOptions o;
    o.hidden = true;
    return ft::render::Window::open(o, error);
  }();
  return w.get();
}

struct Scene {
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::render::Renderer> renderer;
};

// A world of `pack` at scene `index`, drawing at 1280 x 720; `error` says why when it cannot.
Scene open(const std::filesystem::path& pack, int index, std::string& error) {
  Scene s;
  if (!window()) {
    error = "no GL context can be made";
    return s;
  }
  try {
    s.world = std::make_unique<ft::World>(ft::Pack::load(pack));
    ft::installUI(*s.world);
    s.renderer = std::make_shared<ft::render::Renderer>();
    s.world->addSystem(s.renderer);
    s.world->loadSceneImmediately(index);
    ft::Screen::set(*s.world, 1280, 720);
  } catch (const std::exception& e) {
    error = e.what();
    if (s.renderer) s.renderer->releaseGl();
    s = {};
  }
  return s;
}

void run(benchmark::State& state, Scene& s) {
  for (int i = 0; i < 3; ++i) s.world->frame(1.0 / 60);  // uploads happen here, not in the timing
  glFinish();
  for (auto _ : state) {
    s.world->frame(1.0 / 60);
    glFinish();
  }
  state.counters["draw_calls"] = s.renderer->stats().drawCalls + s.renderer->uiDrawCalls();
  state.counters["triangles"] = s.renderer->stats().triangles;
  s.renderer->releaseGl();
}

std::filesystem::path farm() {
  return std::filesystem::path(FT_SOURCE_CONTENT_DIR) / "farm";
}
std::filesystem::path fixture() {
  return std::filesystem::path(FT_SOURCE_CONTENT_DIR) / ".." / "tests" / "fixtures" / "packs" / "render";
}

void BM_ClearOnlyFrame(benchmark::State& state) {
  std::string error;
  Scene s = open(fixture(), 0, error);
  if (!s.world) return state.SkipWithError(error.c_str());
  s.renderer->setClearOnly(true);
  run(state, s);
}

void BM_GameplayFrame(benchmark::State& state) {
  std::string error;
  Scene s = open(farm(), 3, error);
  if (!s.world) return state.SkipWithError(("the farm gameplay scene: " + error).c_str());
  run(state, s);
}

// The fixture street with 300 more props in view (cars, trees, characters) and its HUD.
void BM_BusyStreetFrame(benchmark::State& state) {
  std::string error;
  Scene s = open(fixture(), 0, error);
  if (!s.world) return state.SkipWithError(error.c_str());
  const char* models[] = {"car", "tree", "character", "truck", "house", "taxi"};
  for (int i = 0; i < 300; ++i) {
    ft::GameObject& o = s.world->createObject("Prop");
    o.transform().setPosition({float((i % 20) - 10) * 6.0f, 0, float(i / 20) * 8.0f});
    auto& f = o.addComponent<ft::MeshFilter>();
    f.shape = ft::MeshShape::Model;
    f.model = models[i % 6];
    o.addComponent<ft::MeshRenderer>();
  }
  run(state, s);
}

BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyStreetFrame)->Unit(benchmark::kMillisecond);

}  // namespace
