// A scene that overrides the click list of a prefab copy gets the list it wrote: the prefab's own
// calls are replaced. The references of the prefab's list are still looked up when the scene is
// built, after the override replaced the calls they were read for (under the sanitizers of CI a
// write into the replaced calls is an error).
#include <gtest/gtest.h>

#include "platform/pack.h"
#include "platform/ui.h"
#include "test_components.h"

using namespace ft;
using ft::test::Recorder;

TEST(PackBase, AnOverriddenClickListOfACopyIsTheOneThatIsResolved) {
  auto pack = Pack::load(std::filesystem::path(FT_TEST_FIXTURES) / "packs" / "compose_game");
  World w(pack);
  // ui/Panel's own button calls /Controller@Recorder.
  w.loadSceneFromText(R"({"objects": [
    {"name": "Controller", "components": [{"type": "Recorder"}]},
    {"name": "Here", "components": [{"type": "Recorder"}]},
    {"name": "Menu", "prefab": "ui/Panel", "overrides": {"Box/Ok@Button": {"onClick": [
       {"target": "/Here@Recorder", "method": "add", "arg": 2},
       {"target": "/Here", "method": "hit"},
       {"target": "/Here@Recorder", "method": "add", "arg": 4}]}}}
  ]})",
                      "override.json");
  auto* button = w.findByPath("/Menu/Box/Ok")->getComponent<Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->onClick.calls().size(), 3u);
  EXPECT_TRUE(button->click());
  EXPECT_EQ(w.findByPath("/Here")->getComponent<Recorder>()->hits, 7);
  EXPECT_EQ(w.findByPath("/Controller")->getComponent<Recorder>()->hits, 0);
}
