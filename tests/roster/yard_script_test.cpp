// Plays the yard scenario of the small "roster" pack headless (tests/roster/yard.ft): the farmer
// walked into the tractor by the joystick, then the roster called by name.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

TEST(RosterYardScript, PassesHeadless) {
  const std::filesystem::path here = std::filesystem::path(FT_TEST_FIXTURES).parent_path() / "roster";
  fttest::ProgramRun r = fttest::runScript("roster", here / "yard.ft", here / "pack");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
