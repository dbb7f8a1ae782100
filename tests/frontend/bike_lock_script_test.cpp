// Plays the motorbike lock scenario of the small "bikelock" pack headless (tests/frontend/bike_lock.ft).
#include <filesystem>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

TEST(BikeLockScript, PassesHeadless) {
  const std::filesystem::path here = std::filesystem::path(FT_TEST_FIXTURES).parent_path() / "frontend";
  fttest::ProgramRun r = fttest::runScript("bikelock", here / "bike_lock.ft", here / "bikelock");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
