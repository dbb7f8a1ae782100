// The farm pack's menu and level grid drawn offscreen: the Play button and a locked level button
// show their own colours inside their rects. Each picture is also written to the temp folder
// (ft_render_farm_*.png) for a look.
#include "gl_fixture.h"

#include "engine/device/RecordingDevice.h"
#include "engine/store/MemoryStore.h"
#include "game/presentation/backdropCamera.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/store.h"

namespace fttest {
namespace {

class FarmScenes : public RenderWorld {
 protected:
  void SetUp() override {
    ft::log::setQuiet(true);
    FT_REQUIRE_GL();
    world = std::make_unique<ft::World>(ft::Pack::load(ft::contentRoot() / "farm"));
    world->provide<ft::Store>(std::make_shared<ft::MemoryStore>());
    world->provide<ft::Device>(std::make_shared<ft::RecordingDevice>());
    ft::installUI(*world);
    ft::installAudio(*world);
    renderer = std::make_shared<ft::render::Renderer>();
    world->addSystem(renderer);
    ft::Screen::set(*world, size.x, size.y);
  }

  // What a pixel inside `path`'s rect away from its label must be: its image's colour (tint
  // included) over the screen's background image.
  glm::ivec3 expectedColour(const std::string& path) {
    glm::vec4 c = world->findByPath(path)->getComponent<ft::Image>()->finalColor();
    glm::vec4 bg = world->findByPath("/Canvas/Background")->getComponent<ft::Image>()->finalColor();
    glm::vec3 rgb = glm::vec3(c) * c.w + glm::vec3(bg) * (1 - c.w);
    return glm::ivec3(rgb * 255.0f + 0.5f);
  }
  void save(const std::vector<uint8_t>& px, const char* name) {
    ft::render::writePng(std::filesystem::temp_directory_path() / name, size, px);
  }
};

TEST_F(FarmScenes, MainMenuPlayButtonIsDrawnInItsRect) {
  load(1);
  frame();
  auto px = frame();
  save(px, "ft_render_farm_menu.png");
  ft::Rect play = rectOf("/Canvas/Play");
  ASSERT_GT(play.width, 0);
  // The button's skin is a light grey face that the image's colour tints: the pixel is that colour,
  // a little darkened by the face's shading, whatever the backdrop behind the menu shows.
  glm::vec4 c = world->findByPath("/Canvas/Play")->getComponent<ft::Image>()->finalColor();
  glm::ivec4 p = pixel(px, {play.x + play.width * 0.08f, play.y + play.height * 0.5f});
  float shade = float(p.x) / (c.x * 255.0f);
  EXPECT_GT(shade, 0.8f);
  EXPECT_LT(shade, 1.02f);
  EXPECT_TRUE(near(p, glm::ivec3(glm::vec3(c) * 255.0f * shade + 0.5f), 6));
}

TEST_F(FarmScenes, LevelGridShowsLocksOnLockedLevels) {
  world->store().setInt("OPENLEVELS", 3);
  load(2);
  frame();
  ft::GameObject* levelMode = world->findByPath("/Canvas/ModePanel/LevelMode");
  ASSERT_NE(levelMode, nullptr);
  levelMode->getComponent<ft::Button>()->click();
  frame();
  frame();
  auto px = frame();
  save(px, "ft_render_farm_levels.png");
  ft::GameObject* grid = world->findByPath("/Canvas/Levels/Grid");
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->activeInHierarchy()) << "the level grid shows after choosing level mode";
  // A locked level shows the lock picture: its body in the image's colour, the space around the
  // symbol (the picture's top corner) showing what lies below.
  std::string locked;
  for (auto& child : grid->children()) {
    auto* img = child->getComponent<ft::Image>();
    if (img && child->activeInHierarchy() && img->activeSprite() && img->activeSprite()->name == "lock") {
      locked = child->path();
      break;
    }
  }
  ASSERT_FALSE(locked.empty()) << "no level button shows the lock";
  ft::Rect r = rectOf(locked);
  EXPECT_TRUE(near(pixel(px, {r.x + r.width * 0.5f, r.y + r.height * 0.85f}), expectedColour(locked), 10));
  // The corner is what the screen shows there with the lock taken away (the backdrop held still).
  const glm::ivec4 corner = pixel(px, {r.x + 2, r.y + 2});
  world->findByPath("/Backdrop/BackdropCamera")->getComponent<game::backdropCamera>()->setEnabled(false);
  world->findByPath(locked)->getComponent<ft::Image>()->setEnabled(false);
  frame();
  auto under = frame();
  EXPECT_TRUE(near(corner, glm::ivec3(pixel(under, {r.x + 2, r.y + 2})), 10));
}

}  // namespace
}  // namespace fttest

namespace fttest {
namespace {

// The skin's panel stretched over a large simple image keeps its thin outline at the edges (nine
// slices): stretched whole, the outline would widen with the image and darken its inside.
TEST_F(FarmScenes, ASkinPanelKeepsItsCornersInASimpleImage) {
  load(1);
  ft::GameObject& box = world->createObject("Box", &world->findByPath("/Canvas")->transform());
  auto& rt = box.addComponent<ft::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
  rt.sizeDelta = {640, 320};
  auto& img = box.addComponent<ft::Image>();
  img.sprite = world->pack().asset<ft::Sprite>("panel");
  ASSERT_NE(img.sprite, nullptr);
  ASSERT_EQ(img.imageType, ft::ImageType::Simple);
  frame();
  auto px = frame();
  ft::Rect r = rectOf(box.path());
  glm::ivec4 edge = pixel(px, {r.x + 2, r.y + r.height * 0.5f});
  glm::ivec4 inside = pixel(px, {r.x + 24, r.y + r.height * 0.5f});
  EXPECT_LT(edge.x, 90) << "the outline at the edge";
  EXPECT_GT(inside.x, 200) << "the face just inside it";
}

}  // namespace
}  // namespace fttest
