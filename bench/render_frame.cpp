// Frame time at 1280 x 720 on the software renderer (Mesa llvmpipe, SDL's offscreen driver where
// there is no display): the farm pack's gameplay scene, a busy graybox street, and a frame that
// only clears the screen, all in the same run so the figures compare. The gameplay and street frames
// run at each render quality (the argument: 0 low, 1 medium, 2 high).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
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
  if (state.range(0) >= 0) ft::RenderQuality::set(*s.world, ft::QualityLevel(state.range(0)));
  for (int i = 0; i < 3; ++i) s.world->frame(1.0 / 60);  // uploads happen here, not in the timing
  glFinish();
  // The work of every thread (the software renderer draws on several): on a busy machine it varies
  // less than the wall time, and over the cores it runs on it gives the frame time they allow.
  auto processSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  double cpu0 = processSeconds();
  for (auto _ : state) {
    s.world->frame(1.0 / 60);
    glFinish();
  }
  state.counters["all_threads_ms"] =
      state.iterations() ? (processSeconds() - cpu0) * 1000.0 / double(state.iterations()) : 0.0;
  state.counters["draw_calls"] = s.renderer->stats().drawCalls + s.renderer->uiDrawCalls();
  state.counters["triangles"] = s.renderer->stats().triangles;
  state.counters["shadow_casters"] = s.renderer->stats().shadowCasters;
  state.SetLabel(state.range(0) >= 0 ? ft::RenderQuality::name(ft::QualityLevel(state.range(0))) : "");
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

BENCHMARK(BM_ClearOnlyFrame)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameplayFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyStreetFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
