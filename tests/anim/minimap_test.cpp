// The minimap radar: which markers it shows around the player and where they sit on the HUD.
#include <gtest/gtest.h>

#include "platform/minimap.h"
#include "platform/render.h"
#include "platform/world.h"

using namespace ft;

namespace {

struct Rig {
  World w;
  MinimapRadar* radar = nullptr;
  Rig() {
    w.loadSceneFromText(R"({"objects": [
      {"name": "Player", "position": [10, 0, 10]},
      {"name": "Radar", "components": [{"type": "MinimapRadar", "player": "/Player", "radius": 50,
        "rotateWithPlayer": false, "hudCenter": [200, 150], "hudRadius": 100}]},
      {"name": "Bin", "components": [{"type": "MinimapMarker"}]}]})");
    radar = w.findByPath("/Radar")->getComponent<MinimapRadar>();
  }
  GameObject& bin() { return *w.findByPath("/Bin"); }
};

TEST(Minimap, MarkersInsideTheRadiusAreShownWhereTheyLie) {
  struct Case {
    glm::vec3 at;
    bool clamp;
    bool shown;
    glm::vec2 screen;  // pixels, y down
  };
  const Case cases[] = {
      {{10, 0, 10}, false, true, {200, 150}},  // on the player: the centre
      {{35, 0, 10}, false, true, {250, 150}},  // 25 m east: half way to the right rim
      {{10, 30, 60}, false, true, {200, 50}},  // 50 m north (height does not count): the top rim
      {{10, 0, 60.5f}, false, false, {0, 0}},  // just beyond the radius
      {{-90, 0, 10}, true, true, {100, 150}},  // far west, clamped to the left rim
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    Rig r;
    r.bin().transform().setPosition(c.at);
    r.bin().getComponent<MinimapMarker>()->clampToEdge = c.clamp;
    r.w.frame(1.0 / 60);
    EXPECT_EQ(r.radar->shows(r.bin()), c.shown);
    if (!c.shown) continue;
    ASSERT_EQ(r.radar->blips().size(), 1u);
    const MinimapBlip& b = r.radar->blips()[0];
    EXPECT_NEAR(b.screen.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(b.screen.y, c.screen.y, 1e-3f);
    EXPECT_EQ(b.atEdge, c.clamp);
  }
}

TEST(Minimap, TheActiveFlagAndTheObjectHideAMarker) {
  Rig r;
  r.w.frame(1.0 / 60);
  ASSERT_TRUE(r.radar->shows(r.bin()));
  std::size_t quads = DrawList::of(r.w).hudQuads().size();
  EXPECT_EQ(quads, 3u) << "the disc, the marker and the player";

  r.bin().sendMessage("setMarkerActive", false);
  r.w.frame(1.0 / 60);
  EXPECT_FALSE(r.radar->shows(r.bin()));
  EXPECT_EQ(DrawList::of(r.w).hudQuads().size(), 2u);
  r.bin().sendMessage("setMarkerActive", true);
  r.bin().setActive(false);
  r.w.frame(1.0 / 60);
  EXPECT_FALSE(r.radar->shows(r.bin()));
  r.bin().setActive(true);
  r.w.frame(1.0 / 60);
  EXPECT_TRUE(r.radar->shows(r.bin()));

  // A radar set to no range shows nothing rather than piling every marker on the centre.
  r.radar->radius = 0;
  r.w.frame(1.0 / 60);
  EXPECT_TRUE(r.radar->blips().empty());
}

TEST(Minimap, TurningWithThePlayerPutsWhatIsAheadAtTheTop) {
  Rig r;
  r.radar->rotateWithPlayer = true;
  Transform& p = r.w.findByPath("/Player")->transform();
  p.setEulerAngles({0, 90, 0});                  // facing east
  r.bin().transform().setPosition({30, 0, 10});  // 20 m ahead
  r.w.frame(1.0 / 60);
  ASSERT_EQ(r.radar->blips().size(), 1u);
  EXPECT_NEAR(r.radar->blips()[0].screen.x, 200, 1e-3f);
  EXPECT_NEAR(r.radar->blips()[0].screen.y, 150 - 40, 1e-3f);
  EXPECT_NEAR(r.radar->blips()[0].distance, 20, 1e-3f);
}

}  // namespace
