// The field rules of the farm levels on a small farm: the controller, the tool hand-over, the
// mounted tools and a field of tiles, driven by calling the tools' trigger reports directly.
#include <gtest/gtest.h>

#include <string>

#include "game/missions/FGLevel.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/farmingToolsSelection.h"
#include "game/missions/fieldTrigger.h"
#include "game/missions/shaderOffsetExcavator.h"
#include "game/utils/matrixMaker.h"
#include "game/utils/snapTScript.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace game::test {
namespace {

// The order matters: tool number n, counted from 1, is entry n - 1 here, in the yard and among the
// truck's mounts. Type 3 is thus the Water Tanker.
const char* kToolNames[] = {"Cultivator", "Seed Drill", "Water Tanker", "Sprayer",
                            "Harvester",  "Rotavator",  "Trailer"};

// The level table's scene with a farm added: a field of `tiles` tiles (eight stage sub-objects each),
// the seven yard tools, a truck with the seven mounts, and level 1's record.
std::string farmScene(int tiles, int typeId, const char* startingField, bool corn) {
  std::string s(kLevelScene);
  // Cuts the base scene at its last closing "]}" so that more objects can join its list; the same
  // brackets are put back at the end. A base scene without them would make erase throw.
  s.erase(s.rfind("]}"));
  s += R"(,
  {"name": "Hub", "components": [{"type": "bridgeUtils", "farmMatsScr": "/Farm@farmMaterials",
                                  "farmingContScr": "/Farm@FarmingGameController"}]},
  {"name": "Farm", "components": [
     {"type": "FarmingGameController", "levels_transform": "/FarmLevels", "arrowInstance": "/Farm/Arrow",
      "vehicles": ["/Truck"],
      "mainElements": {"farmLand": "/Field", "toolButton": "/Ui/Attach", "toolPlayButton": "/Ui/Work",
                       "taskText": "/Ui/Task@Text"}},
     {"type": "farmMaterials", "arrayMaterials": [{"color": [1, 0, 0, 1]}, {"color": [0, 1, 0, 1]},
                                                  {"color": [0, 0, 1, 1]}, {"color": [1, 1, 0, 1]}]},
     {"type": "farmingToolsSelection", "tools": "/Yard", "allTruckTools": ["/Truck/Tools"],
      "truck_pos": "/Hitch", "particleEffects": "/Marker", "NewToolsPosition": "/MarkerHeight"}],
   "children": [{"name": "Arrow", "active": false, "children": [{"name": "Bounce", "position": [0, 500, 0]}]}]},
  {"name": "FarmLevels", "children": [{"name": "Level1", "components": [{"type": "FGLevel",
     "lData": {"typeId": )" +
       std::to_string(typeId) + R"(, "startingField": ")" + startingField + R"(", "cornOpt": )" +
       (corn ? "true" : "false") + R"(}}]}]},
  {"name": "Ui", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
     {"name": "Attach", "active": false}, {"name": "Work", "active": false, "components": [{"type": "Image"}]},
     {"name": "Task", "components": [{"type": "Text"}]}]},
  {"name": "Hitch", "position": [0, 0, -5]},
  {"name": "Marker"}, {"name": "MarkerHeight", "position": [0, 3, -9]},
  {"name": "Yard", "children": [)";
  // The tools stand 5 apart along x, so a test can tell from the marker's position which one it
  // points at: index 2 gives x = 10.
  for (int i = 0; i < 7; ++i)
    s += std::string(i ? "," : "") + R"({"name": ")" + kToolNames[i] + R"(", "position": [)" +
         std::to_string(i * 5) + ", 0, -9]}";
  s += R"(]},
  {"name": "Truck", "components": [{"type": "Rigidbody", "isKinematic": true}], "children": [{"name": "Tools", "children": [)";
  // What each of the first six tools turns a tile into. The array has no entry for the seventh,
  // hence the check for i below 6 in the loop.
  const char* stages[] = {"afterHarvest", "afterSeeding", "afterWateringReady",
                          "afterSpray",   "afterHarvest", "afterHarvest"};
  // The mounts start hidden under the same names as the yard tools. The Trailer gets no collider
  // and no fieldTrigger. Texture number 4 is the fourth material of the list, the colour (1, 1, 0,
  // 1).
  for (int i = 0; i < 7; ++i) {
    s += std::string(i ? "," : "") + R"({"name": ")" + kToolNames[i] + R"(", "active": false)";
    if (i < 6)
      s += std::string(R"(, "components": [{"type": "BoxCollider", "isTrigger": true},
           {"type": "fieldTrigger", "useMat": true, "textureNum_": 4, "childTypeToEnable": ")") +
           stages[i] + R"("}])";
    s += "}";
  }
  s += R"(]}]},
  {"name": "Field", "children": [)";
  // Tiles are 2 apart on layer 24 and named tile0, the name of a tile still to be worked. Their
  // eight children S0 to S7 are the stages that shownStages reports by index.
  for (int t = 0; t < tiles; ++t) {
    s += std::string(t ? "," : "") + R"({"name": "tile0", "layer": 24, "position": [)" +
         std::to_string(t * 2) +
         R"(, 0, 0], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"},
         {"type": "BoxCollider", "isTrigger": true}], "children": [)";
    for (int k = 0; k < 8; ++k) s += std::string(k ? "," : "") + R"({"name": "S)" + std::to_string(k) + "\"}";
    s += "]}";
  }
  // Closes the field's children and the field, then the list and the scene that were cut open at
  // the start.
  s += "]}\n]}";
  return s;
}

// Drives a whole farm scene through its real controls but reports tile contacts by hand. A test
// calls load first, since the accessors below dereference the controller instances, then attach to
// hitch and lower the tool, then work for each tile.
class FarmField : public ::testing::Test {
 protected:
  void SetUp() override { ft::installPhysics(*w.world); }
  // The button states are static and outlive the test, so a test that stops on a failed ASSERT
  // between press and release would leave a button held for the next one.
  void TearDown() override {
    ft::Controls::setButton("action1", false);
    ft::Controls::setButton("action2", false);
  }

  void load(int tiles = 80, int typeId = 1, const char* start = "decay", bool corn = false) {
    w.load(farmScene(tiles, typeId, start, corn));
  }
  // Looked up at each call rather than stored, so after a second load in the same test it gives
  // the instance that is current then.
  FarmingGameController& fc() { return *FarmingGameController::instance; }
  farmingToolsSelection& hand() { return *farmingToolsSelection::instance; }
  ft::Transform& tile(int i) { return *w.at("/Field").transform().child(static_cast<std::size_t>(i)); }
  // The sub-objects a tile shows, as their indexes ("5", "" for none).
  std::string shownStages(int i) {
    // Lists the shown stages in rising order, so a tile that wrongly showed stages 1 and 5
    // together would read "15" and fail a comparison with "1".
    std::string out;
    for (int k = 0; k < 8; ++k)
      if (tile(i).child(static_cast<std::size_t>(k))->gameObject().activeSelf()) out += std::to_string(k);
    return out;
  }
  glm::vec4 tileColor(int i) { return tile(i).gameObject().getComponent<ft::MeshRenderer>()->material.color; }

  // Into the hitching area, attach the tool, and lower it when `lower`.
  fieldTrigger& attach(bool lower = true) {
    // AllSet picks the tool for the level's type and must come first. The attach button counts
    // only while shown, so it is enabled before the press.
    hand().AllSet();
    fc().buttonEnable_tool(true);
    ft::Controls::setButton("action1", true);
    w.frames(1);
    // Released for a frame of its own, so that a later press of the same button is seen as a new
    // one.
    ft::Controls::setButton("action1", false);
    w.frames(1);
    if (lower) {
      ft::Controls::setButton("action2", true);
      w.frames(1);
      ft::Controls::setButton("action2", false);
      w.frames(1);
    }
    // The number counts from 1, the children from 0. Works for types 1 to 6; the seventh mount has
    // no fieldTrigger to return.
    const int n = hand().currentToolNumber;
    return *w.at("/Truck/Tools")
                .transform()
                .child(static_cast<std::size_t>(n - 1))
                ->gameObject()
                .getComponent<fieldTrigger>();
  }
  // Hands the tile's collider straight to the tool, so neither the truck nor the tool has to be
  // anywhere near the tile.
  void work(fieldTrigger& tool, int i) {
    tool.onTriggerEnter(*tile(i).gameObject().getComponent<ft::BoxCollider>());
  }

  LevelWorld w;
};

TEST_F(FarmField, TheLevelRecordLaysTheFieldOutAndNamesTheToolToFetch) {
  load(4, 3, "afterSeeding");
  EXPECT_EQ(fc().getCurrentType(), 3);
  for (int i = 0; i < 4; ++i) {
    // The starting state "afterSeeding" is stage 5 without corn.
    EXPECT_EQ(shownStages(i), "5");
    EXPECT_EQ(tileColor(i), glm::vec4(0, 1, 0, 1)) << "the water tanker's tiles take material 2";
  }
  hand().AllSet();
  EXPECT_EQ(hand().currentTool->gameObject().name(), "Water Tanker");
  EXPECT_EQ(w.textAt("/Ui/Task"), "Go and attach the Water Tanker with tractor!");
  EXPECT_FLOAT_EQ(w.at("/Marker").transform().position().x, 10.0f);
}

TEST_F(FarmField, ArrowsMarkTheLastNineTilesAndTheLastTilePassesTheLevelASecondLater) {
  load(80);
  fieldTrigger& tool = attach();
  // Tiles 0 to 69 are 70 of the 80; with ten left there are still no arrows.
  for (int i = 0; i < 70; ++i) work(tool, i);
  EXPECT_TRUE(fc().animatedArrows.empty());
  work(tool, 70);
  // Every tile still to do carries a shown arrow; the tile just worked hides the one it got.
  int shown = 0;
  for (const auto& a : fc().animatedArrows) {
    ASSERT_TRUE(a);
    if (a->gameObject().activeSelf()) {
      ++shown;
      EXPECT_EQ(a->parent()->gameObject().name(), "tile0");
    }
  }
  EXPECT_EQ(shown, 9);
  // The arrows are placed as tile 70 is worked, while it still counts among the ten, 70 to 79. Its
  // own is then hidden, which leaves nine shown.
  EXPECT_EQ(fc().animatedArrows.size(), 10u);
  // Arrows are placed once only.
  work(tool, 71);
  EXPECT_EQ(fc().animatedArrows.size(), 10u);
  // They bounce.
  const float y0 = fc().animatedArrows[1]->child(0)->localPosition().y;
  w.frames(3);
  EXPECT_NE(fc().animatedArrows[1]->child(0)->localPosition().y, y0);

  // Works tiles 72 to 78, so that tile 79 is the only one left and the level must not end yet.
  for (int i = 72; i < 79; ++i) work(tool, i);
  w.frames(1);
  EXPECT_FALSE(gameController::GamePlayOver);
  work(tool, 79);
  // 0.8 and then 0.4 more seconds put the two checks before and after the one-second delay.
  w.seconds(0.8);
  EXPECT_FALSE(gameController::GamePlayOver);
  w.seconds(0.4);
  EXPECT_TRUE(gameController::GamePlayOver);
}

TEST_F(FarmField, ATileIsWorkedOnceAndOnlyWithTheToolLowered) {
  load(3);
  // The tool is hitched but not lowered, so a contact must leave the count, name, stage and colour
  // of the tile as they were.
  fieldTrigger& tool = attach(false);
  ASSERT_FALSE(FarmingGameController::State_Tool_Play);
  const glm::vec4 before = tileColor(0);
  work(tool, 0);
  EXPECT_EQ(tool.currentPieces, 0);
  EXPECT_EQ(tile(0).gameObject().name(), "tile0");
  EXPECT_EQ(shownStages(0), "0");
  EXPECT_EQ(tileColor(0), before);

  ft::Controls::setButton("action2", true);
  w.frames(1);
  ft::Controls::setButton("action2", false);
  ASSERT_TRUE(FarmingGameController::State_Tool_Play);
  work(tool, 0);
  // The first contact renamed the tile to tile1, so the repeat no longer finds a tile to work and
  // the count stays at 1.
  work(tool, 0);
  EXPECT_EQ(tool.currentPieces, 1);
  EXPECT_EQ(tile(0).gameObject().name(), "tile1");
  EXPECT_EQ(shownStages(0), "1");
  EXPECT_EQ(tileColor(0), glm::vec4(1, 1, 0, 1));
  EXPECT_EQ(shownStages(1), "0");

  // Something that is not a field tile (another layer, or a tile already worked) never counts.
  tile(1).gameObject().setLayer(0);
  // This tile still has its unworked name, so the layer alone is what rules it out.
  work(tool, 1);
  EXPECT_EQ(tool.currentPieces, 1);
}

TEST_F(FarmField, AMaterialNumberOutsideTheListLeavesTheTileAsItLooks) {
  load(2);
  auto* mount = w.at("/Truck/Tools/Cultivator").getComponent<fieldTrigger>();
  // Material numbers count from 1, so 5 is one past the end. The tile is still counted and moves
  // to its next stage; just the colour stays.
  mount->textureNum_ = 5;  // the farm has four
  fieldTrigger& tool = attach();
  const glm::vec4 before = tileColor(0);
  work(tool, 0);
  EXPECT_EQ(tool.currentPieces, 1);
  EXPECT_EQ(shownStages(0), "1");
  EXPECT_EQ(tileColor(0), before);
}

TEST_F(FarmField, CornLevelsGrowTheCornStages) {
  struct Case {
    int typeId;
    bool corn;
    const char* produced;
  };
  // The corn flag changes the result for types 3 and 4, from stage 4 to 6 and from 3 to 7. Type 5
  // gives stage 1 even on a corn level.
  for (Case c : {Case{4, true, "7"}, Case{3, true, "6"}, Case{4, false, "3"}, Case{3, false, "4"},
                 Case{5, true, "1"}}) {
    SCOPED_TRACE(std::to_string(c.typeId) + (c.corn ? " corn" : ""));
    load(2, c.typeId, "decay", c.corn);
    fieldTrigger& tool = attach();
    work(tool, 0);
    EXPECT_EQ(shownStages(0), c.produced);
  }
}

TEST_F(FarmField, TheAttachButtonNeverComesBackOnceTheToolIsOn) {
  load(2);
  hand().AllSet();
  // The button counts only while it is shown.
  ft::Controls::setButton("action1", true);
  w.frames(1);
  ft::Controls::setButton("action1", false);
  w.frames(1);
  EXPECT_FALSE(fc().bEnable_useOnce);
  EXPECT_FALSE(w.shown("/Ui/Work"));

  fc().buttonEnable_tool(true);
  EXPECT_TRUE(w.shown("/Ui/Attach"));
  ft::Controls::setButton("action1", true);
  w.frames(1);
  ft::Controls::setButton("action1", false);
  w.frames(1);
  EXPECT_TRUE(fc().bEnable_useOnce);
  EXPECT_FALSE(w.shown("/Ui/Attach"));
  EXPECT_TRUE(w.shown("/Ui/Work"));
  // The yard tool disappears as the mount of the same name appears on the truck.
  EXPECT_FALSE(w.shown("/Yard/Cultivator"));
  EXPECT_TRUE(w.shown("/Truck/Tools/Cultivator"));
  // Attaching moves the truck to the Hitch object, which stands at z = -5.
  EXPECT_FLOAT_EQ(w.at("/Truck").transform().position().z, -5.0f);
  EXPECT_EQ(w.textAt("/Ui/Task"), "Go and work on the field!");

  // Leaving and entering the hitching area again.
  fc().buttonEnable_tool(false);
  fc().buttonEnable_tool(true);
  // bEnable_useOnce stays set after the attachment, so entering the area again does not offer the
  // button a second time.
  EXPECT_FALSE(w.shown("/Ui/Attach"));
}

TEST(FieldTools, AGridOfThreeByThreeTilesRestsOnTheGround) {
  LevelWorld w;
  ft::installPhysics(*w.world);
  w.load(R"({"objects": [
    {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [100, 2, 100]}]},
    {"name": "Field", "layer": 24, "components": [{"type": "matrixMaker", "width": 3}], "children": [
      {"name": "first", "layer": 24, "position": [1, 5, 2], "scale": [2, 0.5, 2], "components": [
         {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "BoxCollider", "isTrigger": true}]},
      {"name": "old"}]}]})");
  ft::GameObject& field = w.at("/Field");
  field.getComponent<matrixMaker>()->buttonG();
  // The grid is counted after a frame has passed. Width 3 must give 3 x 3 = 9 tiles, so the child
  // named "old" may not remain as a tenth.
  w.frames(1);
  ASSERT_EQ(field.transform().childCount(), 9u);
  for (auto& t : field.children()) {
    EXPECT_EQ(t->name(), "tile0");
    EXPECT_EQ(t->layer(), 24);
  }
  // Rows along x, columns along z, one tile width apart.
  EXPECT_EQ(field.transform().child(5)->localPosition(), glm::vec3(1 + 2 * 1, 5, 2 + 2 * 2));
  EXPECT_EQ(snapTScript::snapMeshes(field.transform()), 9);
  // The ground box is 2 high around y = -1, so its top is at 0; a tile 0.5 high rests on it with
  // its centre at 0.25.
  for (auto& t : field.children()) EXPECT_NEAR(t->transform().position().y, 0.25f, 1e-3f);
}

TEST(FieldTools, TheTextureScrollFollowsItsAxisEveryFrame) {
  LevelWorld w;
  w.load(R"({"objects": [{"name": "Reel", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"},
    {"type": "shaderOffsetExcavator", "mat": "/Reel@MeshRenderer", "spdX": 0.04, "offset": 2, "axis_": [0, 1]}]}]})");
  // The load ran one frame: speed 0.02, the offset (v_old, v_old + speed) each frame.
  w.frames(2);
  // Three frames have run in total. At 0.02 a frame y goes 0.02, 0.04, 0.06, and x holds the y of
  // the frame before, which gives 0.04.
  const glm::vec2 o = w.at("/Reel").getComponent<ft::MeshRenderer>()->material.offset;
  EXPECT_NEAR(o.y, 0.06f, 1e-5f);
  EXPECT_NEAR(o.x, 0.04f, 1e-5f);
}

}  // namespace
}  // namespace game::test
