// Frame time of the menus with their 3D backdrops at 1280 x 720 on the software renderer (Mesa
// llvmpipe, SDL's offscreen driver where there is no display), at the default render quality: the
// main menu (scene 1) and the selection's mode choice (scene 2) of the farm and the city. A menu
// should cost well under a gameplay frame (bench_render_frame): the backdrops are a few thousand
// triangles.
#include "render_scene.h"

namespace {

// state.range(0): 0 the farm, 1 the city; state.range(1): the scene's build index.
void BM_MenuFrame(benchmark::State& state) {
  const char* pack = state.range(0) == 0 ? "farm" : "city";
  std::string error;
  ftbench::RenderScene s = ftbench::openRenderScene(std::filesystem::path(FT_SOURCE_CONTENT_DIR) / pack,
                                                    int(state.range(1)), error);
  if (!s.world) return state.SkipWithError(error.c_str());
  ftbench::timeRenderFrames(state, s, std::string(pack) + (state.range(1) == 1 ? " menu" : " selection"));
}

BENCHMARK(BM_MenuFrame)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
