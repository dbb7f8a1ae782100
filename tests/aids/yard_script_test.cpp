// Plays the yard scenario of the small "aids" pack headless (tests/aids/yard.ft): the farmer walked
// to the tractor by the joystick with the arrow and the read-out, then the chase camera's sight
// line and viewpoints.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

TEST(YardScript, PassesHeadless) {
  const std::filesystem::path here = std::filesystem::path(FT_TEST_FIXTURES).parent_path() / "aids";
  fttest::ProgramRun r = fttest::runScript("aids", here / "yard.ft", here / "pack");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("passed"), std::string::npos) << r.output;
}

}  // namespace
