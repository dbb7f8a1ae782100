// A pack's scene drawn in a hidden window at 1280 x 720 on the software renderer (Mesa llvmpipe,
// SDL's offscreen driver where there is no display), for the render benchmarks: open a scene, then
// time its frames with the work of every thread and the renderer's counts beside the wall time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ftbench {

inline ft::render::Window* renderWindow() {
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

struct RenderScene {
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::render::Renderer> renderer;
};

// A world of `pack` at scene `index`, drawing at 1280 x 720; `error` says why when it cannot.
inline RenderScene openRenderScene(const std::filesystem::path& pack, int index, std::string& error) {
  RenderScene s;
  if (!renderWindow()) {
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

// Times the scene's frames after three untimed ones (the uploads happen there) and reports the work
// of every thread: the software renderer draws on several, and on a busy machine that work varies
// less than the wall time. Releases the scene's GL objects at the end.
inline void timeRenderFrames(benchmark::State& state, RenderScene& s, const std::string& label) {
  for (int i = 0; i < 3; ++i) s.world->frame(1.0 / 60);
  glFinish();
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
  state.SetLabel(label);
  s.renderer->releaseGl();
}

}  // namespace ftbench
