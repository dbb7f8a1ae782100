// Frame time at 1280 x 720 on the software renderer (Mesa llvmpipe, SDL's offscreen driver where
// there is no display): the farm pack's gameplay scene, a busy graybox street, and a frame that
// only clears the screen, all in the same run so the figures compare. The gameplay and street frames
// run at each render quality (the argument: 0 low, 1 medium, 2 high).
#include "render_scene.h"

namespace {

using ftbench::RenderScene;

// state.range(0): the render quality (0 low, 1 medium, 2 high), or -1 for the default.
void run(benchmark::State& state, RenderScene& s) {
  if (state.range(0) >= 0) ft::RenderQuality::set(*s.world, ft::QualityLevel(state.range(0)));
  ftbench::timeRenderFrames(
      state, s, state.range(0) >= 0 ? ft::RenderQuality::name(ft::QualityLevel(state.range(0))) : "");
}

std::filesystem::path farm() {
  return std::filesystem::path(FT_SOURCE_CONTENT_DIR) / "farm";
}
std::filesystem::path fixture() {
  return std::filesystem::path(FT_SOURCE_CONTENT_DIR) / ".." / "tests" / "fixtures" / "packs" / "render";
}

void BM_ClearOnlyFrame(benchmark::State& state) {
  std::string error;
  RenderScene s = ftbench::openRenderScene(fixture(), 0, error);
  if (!s.world) return state.SkipWithError(error.c_str());
  s.renderer->setClearOnly(true);
  run(state, s);
}

void BM_GameplayFrame(benchmark::State& state) {
  std::string error;
  RenderScene s = ftbench::openRenderScene(farm(), 3, error);
  if (!s.world) return state.SkipWithError(("the farm gameplay scene: " + error).c_str());
  run(state, s);
}

// The fixture street with 300 more props in view (cars, trees, characters) and its HUD.
void BM_BusyStreetFrame(benchmark::State& state) {
  std::string error;
  RenderScene s = ftbench::openRenderScene(fixture(), 0, error);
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
