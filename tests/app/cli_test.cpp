// The fieldtown program as a user and CI run it: flags, refused packs and scripts.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

namespace fs = std::filesystem;

using fttest::ProgramRun;

// The program with the fixture packs as its content root and a fresh data folder.
ProgramRun runFieldtown(const std::string& args) {
  return fttest::runFieldtown(args, std::string(FT_TEST_FIXTURES) + "/packs");
}

// Callers put the path in single quotes inside the argument string, so that a space in it does not
// split it.
std::string script(const std::string& name) {
  return std::string(FT_TEST_FIXTURES) + "/scripts/" + name;
}

TEST(Cli, HelpAndVersion) {
  ProgramRun help = runFieldtown("--help");
  EXPECT_EQ(help.exitCode, 0);
  // Only the flag names are looked for, so the wording of the help can change freely as long as
  // these flags stay listed.
  for (const char* flag : {"--headless", "--pack", "--level", "--windowed", "--fullscreen", "--size"})
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag << "\n" << help.output;
  ProgramRun version = runFieldtown("--version");
  EXPECT_EQ(version.exitCode, 0);
  // Compares the whole output, newline included: a further line printed at start-up would fail
  // this.
  EXPECT_EQ(version.output, std::string("fieldtown ") + FT_VERSION + "\n");
}

// Exit code 2 means that the request itself was refused; a script that runs and fails gives 1
// instead. The tests below rely on this difference.
TEST(Cli, BadCommandLinesAreRefused) {
  // Pack 'ok' has two scenes counted from 0, so --scene 2 is the first index past the end. The
  // sizes fail in turn on a missing height, a zero width, a trailing 'x' and a width that is too
  // large.
  for (const char* args :
       {"--frames -3", "--headless --windowed", "--pack ../ok --headless --frames 1",
        "--pack nowhere --headless --frames 1", "--headless --script /no/such/file.ft",
        "--pack ok --headless --frames 1 --scene 2", "--pack ok --headless --frames 1 --scene third",
        "--headless --frames 1 --level 0", "--headless --frames 1 --level 2 --scene 1",
        "--pack ok --headless --frames 1 --size 720", "--pack ok --headless --frames 1 --size 0x720",
        "--pack ok --headless --frames 1 --size 720x1280x",
        "--pack ok --headless --frames 1 --size 9000x720"}) {
    ProgramRun r = runFieldtown(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
  }
}

// Each malformed file refuses the pack with exit code 2 and one line naming file, line, object and field.
struct Refusal {
  // Folder under the fixture packs. It also becomes the test's name suffix, so it must be unique
  // and hold only letters, digits and underscores.
  const char* pack;
  const char* line;  // what the error line holds
};

// Carries no state of its own; it only hands each Refusal to the test through GetParam().
class RefusedPack : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedPack, ExitsWithTheLineThatNamesTheFault) {
  const Refusal& c = GetParam();
  // Running and validating must refuse a pack alike, so each fixture goes through both modes and
  // has to give the same text.
  for (const char* mode : {"--headless --frames 5", "--validate"}) {
    ProgramRun r = runFieldtown(std::string("--pack ") + c.pack + " " + mode);
    EXPECT_EQ(r.exitCode, 2) << mode << "\n" << r.output;
    EXPECT_NE(r.output.find(c.line), std::string::npos) << mode << "\n" << r.output;
    // The C++ runtime usually prints "terminate" for an uncaught exception, so its absence shows
    // that the fault was reported and not left to crash the program.
    EXPECT_EQ(r.output.find("terminate"), std::string::npos) << r.output;
  }
}

// To cover another fault, add a fixture pack and a line here. The expected text holds the line
// number inside the fixture file, so an edit that shifts its lines must be matched here.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPack,
    testing::Values(
        Refusal{"broken_json", "broken_json/scenes/main.json:3: broken JSON"},
        Refusal{"unknown_component",
                "unknown_component/scenes/main.json:5: /Canvas/Gear: field 'type': unknown "
                "component type 'Sprocket'"},
        Refusal{"unknown_field", "unknown_field/scenes/main.json:7: /Canvas/Title@Text: field 'colour'"},
        Refusal{"wrong_type",
                "wrong_type/scenes/main.json:7: /Canvas/Title@Text: field 'fontSize': expected a whole "
                "number"},
        Refusal{"unresolved_ref",
                "unresolved_ref/scenes/main.json:7: /Canvas/Play@Button: field 'targetGraphic': "
                "unresolved reference '/Canvas/Missing@Image'"},
        Refusal{"bad_prefab", "bad_prefab/prefabs/Crate.json:4: /Crate/Label@Text: field 'txet'"},
        Refusal{"bad_settings",
                "bad_settings/project.json:4: field 'collisionIgnore': unknown layer \"boat\""},
        Refusal{"missing_scene", "missing_scene/project.json:5: field 'scenes': build index 1: no file"},
        Refusal{"no_scenes", "no_scenes/project.json:3: field 'scenes'"}),
    [](const auto& info) { return std::string(info.param.pack); });

TEST(Cli, AValidPackRunsFramesAndValidates) {
  // No script is given, so the run ends by itself after 120 frames and must report success.
  ProgramRun frames = runFieldtown("--pack ok --headless --frames 120");
  EXPECT_EQ(frames.exitCode, 0) << frames.output;
  ProgramRun valid = runFieldtown("--pack ok --validate");
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
  // The scene count is part of the message: adding a scene to the 'ok' fixture changes this text,
  // and it also makes --scene 2 valid in the test of bad command lines.
  EXPECT_NE(valid.output.find("pack 'ok' is valid (2 scenes)"), std::string::npos) << valid.output;
}

TEST(Cli, StartsInTheSceneAskedForByIndexOrName) {
  // Index 1 and the name "second" must lead to the same scene, so the same script has to pass for
  // both.
  for (const char* scene : {"1", "second"}) {
    ProgramRun r = runFieldtown(std::string("--pack ok --headless --scene ") + scene + " --script '" +
                                script("second_scene.ft") + "'");
    EXPECT_EQ(r.exitCode, 0) << scene << "\n" << r.output;
  }
}

TEST(Cli, SizeSetsTheScreenOfAHeadlessRun) {
  // The tap lands on the button in the middle of a portrait screen, on nothing at 1280 x 720.
  ProgramRun portrait =
      runFieldtown("--pack ok --headless --size 720x1280 --script '" + script("portrait_tap.ft") + "'");
  EXPECT_EQ(portrait.exitCode, 0) << portrait.output;
  ProgramRun landscape = runFieldtown("--pack ok --headless --script '" + script("portrait_tap.ft") + "'");
  // 1 and not 2: the command line is accepted and the script runs, but the tap misses and the
  // script fails.
  EXPECT_EQ(landscape.exitCode, 1) << landscape.output;
  // The exit code of a malformed size is checked with the other bad command lines; this checks
  // that the message quotes the value and names the expected form.
  ProgramRun bad = runFieldtown("--pack ok --headless --frames 1 --size 720by1280");
  EXPECT_NE(bad.output.find("--size '720by1280': expected WIDTHxHEIGHT"), std::string::npos) << bad.output;
}

TEST(Cli, StartsALevelDirectlyAndRefusesOneThePackLacks) {
  // Calls the shared helper directly, because the farm pack lies in the shipped content and not
  // among the fixture packs.
  ProgramRun r = fttest::runFieldtown(
      "--pack farm --headless --level 4 --script '" + script("farm_level_start.ft") + "'",
      FT_SOURCE_CONTENT_DIR);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ProgramRun beyond =
      fttest::runFieldtown("--pack farm --headless --frames 1 --level 99", FT_SOURCE_CONTENT_DIR);
  EXPECT_EQ(beyond.exitCode, 2) << beyond.output;
  // The 25 is read from the shipped pack, so adding or removing farm levels means changing this
  // text too.
  EXPECT_NE(beyond.output.find("--level 99: the pack's gameplay scene has 25 levels"), std::string::npos)
      << beyond.output;
}

TEST(Cli, ScriptsPassWithZeroAndFailNamingTheirLine) {
  ProgramRun pass = runFieldtown("--pack ok --headless --script '" + script("example.ft") + "'");
  EXPECT_EQ(pass.exitCode, 0) << pass.output;

  ProgramRun fail = runFieldtown("--pack ok --headless --script '" + script("failing.ft") + "'");
  EXPECT_EQ(fail.exitCode, 1) << fail.output;
  // The failure names the script's file and line, repeats the step and gives both the expected and
  // the found text, enough to mend a script without running it again.
  EXPECT_NE(
      fail.output.find("failing.ft:3: expect text /Canvas/Title \"Menu\": expected \"Menu\", found \"Main\""),
      std::string::npos)
      << fail.output;
}

// Every pack the game ships is valid: a scene file edited by hand is checked by CI.
TEST(Cli, EveryShippedPackValidates) {
  int packs = 0;
  for (const auto& entry : fs::directory_iterator(FT_SOURCE_CONTENT_DIR)) {
    // Loose files beside the packs are passed over; each folder counts as a pack and must
    // validate.
    if (!entry.is_directory()) continue;
    ++packs;
    std::string name = entry.path().filename().string();
    ProgramRun r = fttest::runFieldtown("--validate --pack " + name, FT_SOURCE_CONTENT_DIR);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.output;
  }
  // Without this check an empty content folder would pass, as the loop would have nothing to fail
  // on.
  EXPECT_GT(packs, 0) << "no pack under " << FT_SOURCE_CONTENT_DIR;
}

}  // namespace
