// Frame time of the menus with their 3D backdrops at 1280 x 720 on the software renderer (Mesa
// llvmpipe, SDL's offscreen driver where there is no display), at the default render quality: the
// main menu (scene 1) and the selection's mode choice (scene 2) of the farm and the city. A menu
// should cost well under a gameplay frame (bench_render_frame): the backdrops are a few thousand
// triangles.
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

// state.range(0): 0 the farm, 1 the city; state.range(1): the scene's build index.
void BM_MenuFrame(benchmark::State& state) {
  const char* pack = state.range(0) == 0 ? "farm" : "city";
  if (!window()) return state.SkipWithError("no GL context can be made");
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::render::Renderer> renderer;
  try {
    world = std::make_unique<ft::World>(ft::Pack::load(std::filesystem::path(FT_SOURCE_CONTENT_DIR) / pack));
    ft::installUI(*world);
    renderer = std::make_shared<ft::render::Renderer>();
    world->addSystem(renderer);
    world->loadSceneImmediately(int(state.range(1)));
    ft::Screen::set(*world, 1280, 720);
  } catch (const std::exception& e) {
    if (renderer) renderer->releaseGl();
    return state.SkipWithError(e.what());
  }
  for (int i = 0; i < 3; ++i) world->frame(1.0 / 60);  // uploads happen here, not in the timing
  glFinish();
  auto processSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  double cpu0 = processSeconds();
  for (auto _ : state) {
    world->frame(1.0 / 60);
    glFinish();
  }
  state.counters["all_threads_ms"] =
      state.iterations() ? (processSeconds() - cpu0) * 1000.0 / double(state.iterations()) : 0.0;
  state.counters["draw_calls"] = renderer->stats().drawCalls + renderer->uiDrawCalls();
  state.counters["triangles"] = renderer->stats().triangles;
  state.counters["shadow_casters"] = renderer->stats().shadowCasters;
  state.SetLabel(std::string(pack) + (state.range(1) == 1 ? " menu" : " selection"));
  renderer->releaseGl();
}

BENCHMARK(BM_MenuFrame)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
