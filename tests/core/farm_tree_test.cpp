// The farm pack's scenes build into the same object trees as the committed record of them.
//
// The farm pack is built from shared prefabs (content/common), its own prefabs and its scene files;
// support/built_trees.h says how the trees are compared with tests/fixtures/packs/farm_built/.
//
// A deliberate change of the farm's content re-records the trees:
//   FT_RECORD_BUILT_TREES=1 build/release/tests/test_core --gtest_filter='FarmPack.*'
#include <gtest/gtest.h>

#include "support/built_trees.h"

TEST(FarmPack, ScenesBuildTheRecordedTrees) {
  fttest::expectRecordedTrees("farm");
}
