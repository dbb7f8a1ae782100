// The headless game on the "nav" test pack: the mesh is built at scene load, a scripted dog walks
// round the shed to its kennel and a tractor laps its lane.
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

TEST(NavHeadless, YardScriptPasses) {
  fttest::ProgramRun r = fttest::runScript("nav", std::string(FT_TEST_FIXTURES) + "/scripts/nav_yard.ft",
                                           std::string(FT_TEST_FIXTURES) + "/packs");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("nav_yard.ft passed"), std::string::npos) << r.output;
}

}  // namespace
