// The script commands, each through its passing and its failing path, on the probe scene.
#include <gtest/gtest.h>

#include "harness_fixture.h"
#include "platform/log.h"

namespace ft::test {
namespace {

// One row of the table below. Rows share no state, so a script has to set up everything it relies
// on, and a row that expects an error should fail on the line under test and not on an earlier
// one.
struct Case {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters,
  // digits or underscores, as GoogleTest requires.
  const char* name;
  // Commands separated by newlines. Time passes in whole frames of a sixtieth of a second:
  // "seconds 0.5" gives 30 ticks, and "seconds 0.01", which is 0.6 of a frame, rounds to 1. A tap
  // runs two frames by itself, while "button Jump down", "axis" and "scroll" need a "frames" line
  // before the Probe sees them. A notch of the wheel is worth 0.1 and turns add up until the next
  // frame: 1 - 3.5 + 1 = -1.5 reads as -0.15, and 40 notches are cut to 1.
  const char* script;
  // A part is enough, so a row can leave out the file name, the line number and the echoed
  // command, which the test checks in general. Some rows pin down the edges of a comparison: ">
  // 1.5" fails on 1.5 because the bound is strict, a bool doesn't match 0, and a pref stored as
  // int 3 doesn't match 3.0. An inactive or absent component both satisfy "expect active ...
  // false", so the @Scrollbar row passes without a Scrollbar in the scene.
  const char* error;  // nullptr: the script passes; else a part of the one error line
};

// Each script runs on a fresh probe world.
const Case kCases[] = {
    // frames and seconds
    {"frames", "frames 3\nexpect field /Probe@Probe ticks 3", nullptr},
    {"framesNegative", "frames -1", "the number of frames is not negative"},
    {"framesNotANumber", "frames lots", "bad number of frames 'lots'"},
    {"framesTrailing", "frames 3 4", "unexpected '4' at the end of the line"},
    {"seconds", "seconds 0.5\nexpect field /Probe@Probe ticks 30", nullptr},
    {"secondsRoundToFrames", "seconds 0.01\nexpect field /Probe@Probe ticks 1", nullptr},
    {"secondsBad", "seconds soon", "bad number of seconds 'soon'"},
    // tap through the UI hit test
    {"tapClicks", "tap /Canvas/Play\nexpect field /Probe@Probe count 1\nexpect field /Probe@Probe ticks 2",
     nullptr},
    {"tapComponentTarget", "tap /Canvas/Play@Button\nexpect field /Probe@Probe count 1", nullptr},
    {"tapCovered", "tap /Canvas/Covered",
     "/Canvas/Covered is covered at (640, 460): the press goes to /Canvas/Cover@Image"},
    {"tapInactive", "tap /Canvas/Hidden", "/Canvas/Hidden is inactive"},
    {"tapNotInteractable", "tap /Canvas/Disabled", "/Canvas/Disabled@Button is not interactable"},
    {"tapSwallowed", "tap /Canvas/Swallow/Label", "the press is swallowed by /Canvas/Swallow@Button"},
    {"tapNoRect", "tap /Probe", "/Probe has no RectTransform"},
    {"tapNothingThere", "set /Canvas/Play@Image raycastTarget false\ntap /Canvas/Play",
     "nothing takes presses at (640, 260)"},
    {"tapPoint", "tap 640 260\nexpect field /Probe@Probe count 1", nullptr},
    {"tapBadTarget", "tap /Canvas/Nope",
     "bad target: no object at '/Canvas/Nope' (children of '/Canvas': Title, Play"},
    // virtual buttons, axes and keys
    {"buttonTap",
     "button Jump tap\nexpect field /Probe@Probe jumps 1\nexpect field /Probe@Probe jumpHeld false", nullptr},
    {"buttonHeld",
     "button Jump down\nframes 2\nexpect field /Probe@Probe jumpHeld true\nbutton Jump up\nframes 1\n"
     "expect field /Probe@Probe jumpHeld false\nexpect field /Probe@Probe jumps 1",
     nullptr},
    {"buttonBadAction", "button Jump sideways", "expected down, up or tap, got 'sideways'"},
    {"axis", "axis Horizontal -0.5\nframes 1\nexpect field /Probe@Probe steer -0.5", nullptr},
    {"axisOutOfRange", "axis Horizontal 2", "an axis value lies in -1..1, got 2"},
    {"axisBad", "axis Horizontal left", "bad axis value 'left'"},
    {"keyBack", "key Escape tap\nexpect field /Probe@Probe backPresses 1", nullptr},
    {"keyAlias", "key esc down\nframes 1\nkey esc up\nframes 1\nexpect field /Probe@Probe backPresses 1",
     nullptr},
    {"keyUnknown", "key Hyper tap", "unknown key 'Hyper'"},
    // the scroll wheel: one frame of axis per turn, turns before a frame add up
    {"scroll",
     "scroll 2\nframes 1\nexpect field /Probe@Probe wheel 0.2\nframes 1\nexpect field /Probe@Probe wheel 0",
     nullptr},
    {"scrollAddsUp", "scroll 1\nscroll -3.5\nscroll 1 4\nframes 1\nexpect field /Probe@Probe wheel -0.15",
     nullptr},
    {"scrollClamped", "scroll 40\nframes 1\nexpect field /Probe@Probe wheel 1", nullptr},
    {"scrollBad", "scroll up", "bad number of notches 'up'"},
    {"scrollMissing", "scroll", "missing the notches"},
    {"axisQuotedName", "axis \"Mouse ScrollWheel\" 0.5\nframes 1\nexpect field /Probe@Probe wheel 0.5",
     nullptr},
    // calls by name
    {"callNoArg", "call /Probe@Probe bump\nexpect field /Probe@Probe count 1", nullptr},
    {"callFindsMethod", "call /Probe add 5\nexpect field /Probe@Probe count 5", nullptr},
    {"callFloat", "call @Probe scale 2\nexpect field /Probe@Probe speed 3", nullptr},
    {"callText", "call /Probe rename \"two words\"\nexpect field /Probe@Probe label \"two words\"", nullptr},
    {"callObject", "call /Probe point /Canvas/Play\nexpect field /Probe@Probe other \"/Canvas/Play\"",
     nullptr},
    {"callUnknownMethod", "call /Probe fly", "no component of /Probe has a method 'fly'"},
    {"callTypedUnknownMethod", "call /Canvas/Play@Button fly", "Button has no method 'fly'"},
    {"callExtraArg", "call /Probe bump 3", "'bump' takes no argument"},
    {"callMissingArg", "call /Probe add", "'add' takes a int argument"},
    {"callBadArg", "call /Probe add \"many\"", "expected a whole number, got \"many\""},
    {"callBadObject", "call /Probe point /Nowhere", "bad target: no object at '/Nowhere'"},
    // set
    {"setField", "set /Probe@Probe speed 2.5\nexpect field /Probe@Probe speed 2.5", nullptr},
    {"setOnObject", "set /Probe label \"renamed\"\nexpect field /Probe@Probe label \"renamed\"", nullptr},
    {"setReference", "set /Probe@Probe other /Canvas/Play\nexpect field /Probe@Probe other.name \"Play\"",
     nullptr},
    {"setThroughList", "set /Probe@Probe items[1].activeSelf false\nexpect active /Canvas/Play false",
     nullptr},
    {"setInRecord", "set /Probe@Probe route[0].at.y 7\nexpect field /Probe@Probe route[0].at [1, 7, 3]",
     nullptr},
    {"setProperty", "set /Canvas/Title@Text text \"New\"\nexpect text /Canvas/Title \"New\"", nullptr},
    {"setEnum", "set /Probe@Probe mood \"Calm\"\nexpect field /Probe@Probe mood \"Calm\"", nullptr},
    {"setWrongType", "set /Probe@Probe speed \"fast\"",
     "'/Probe@Probe.speed': expected a number, got \"fast\""},
    {"setUnknownField", "set /Probe@Probe colour 1", "Probe has no field 'colour'"},
    {"setReadOnly", "set /Probe@Probe doubled 4", "'/Probe@Probe.doubled' is read-only"},
    {"setBadValue", "set /Probe@Probe speed 1.2.3", "bad value '1.2.3'"},
    {"setMissingValue", "set /Probe@Probe speed", "missing the value"},
    {"setStatic", "set static Probe.instances 42\nexpect static Probe.instances 42", nullptr},
    {"setObjectBuiltins",
     "set /Probe position [0, 1, 0]\nset /Probe layer \"car\"\nset /Probe tag \"Player\"\n"
     "expect field /Probe position [0, 1, 0]\nexpect field /Probe layer 9\n"
     "expect field /Probe tag \"Player\"",
     nullptr},
    {"setUnknownTag", "set /Probe tag \"Ghost\"", "unknown tag 'Ghost'"},
    // expect text
    {"expectText", "expect text /Canvas/Title \"Main\"", nullptr},
    {"expectTextWrong", "expect text /Canvas/Title \"Other\"", "expected \"Other\", found \"Main\""},
    {"expectTextNoText", "expect text /Canvas/Play \"Play\"", "/Canvas/Play has no Text"},
    {"expectTextUnquoted", "expect text /Canvas/Title Main",
     "the expected text is a \"quoted text\", got 'Main'"},
    // expect active
    {"expectActive",
     "expect active /Canvas/Play true\nexpect active /Canvas/Hidden false\nexpect active @Probe true",
     nullptr},
    {"expectActiveWrong", "expect active /Canvas/Hidden true", "expected active, found inactive"},
    {"expectActiveNoComponentOfType", "expect active @Scrollbar false", nullptr},
    {"expectActiveNotBool", "expect active /Canvas/Play yes", "expected true or false, got 'yes'"},
    // expect field
    {"expectFieldTolerance", "expect field /Probe@Probe speed 1.50001", nullptr},
    {"expectFieldWrong", "expect field /Probe@Probe speed 1.6", "expected 1.6, found 1.5"},
    {"expectFieldTypeMatters", "expect field /Probe@Probe flag 0", "expected 0, found false"},
    {"expectFieldBounds", "expect field /Probe@Probe speed > 1.4\nexpect field /Probe@Probe speed < 1.6",
     nullptr},
    {"expectFieldAboveWrong", "expect field /Probe@Probe speed > 1.5", "expected a number > 1.5, found 1.5"},
    {"expectFieldBelowNotANumber", "expect field /Probe@Probe flag < 2",
     "expected a number < 2, found false"},
    {"expectFieldVector", "expect field /Probe position [1, 2, 3.00001]", nullptr},
    {"expectFieldVectorWrong", "expect field /Probe position [1, 2]", "expected [1,2], found [1.0,2.0,3.0]"},
    {"expectFieldNull", "set /Probe@Probe other null\nexpect field /Probe@Probe other null", nullptr},
    {"expectFieldEmptyRef", "set /Probe@Probe other null\nexpect field /Probe@Probe other.name \"x\"",
     "'/Probe@Probe.other' is empty (null)"},
    // expect static
    {"expectStatic", "expect static Probe.instances 1", nullptr},
    {"expectStaticWrong", "expect static Probe.instances 2", "expected 2, found 1"},
    {"expectStaticUnknownField", "expect static Probe.total 1",
     "Probe has no static field 'total' (static fields: instances, level, nextLevel)"},
    {"expectStaticUnknownType", "expect static Prob.instances 1", "unknown component type 'Prob'"},
    // expect pref
    {"expectPrefs",
     "call /Probe save\nexpect pref probe.count 0\nexpect pref probe.speed 1.5\n"
     "expect pref probe.label \"probe\"",
     nullptr},
    {"expectPrefWrongValue", "pref coins 3\nexpect pref coins 4", "expected int 4, found int 3"},
    {"expectPrefWrongType", "call /Probe save\nexpect pref probe.speed 1", "expected int 1, found float 1.5"},
    {"expectPrefIntNotFloat", "pref coins 3\nexpect pref coins 3.0", "expected float 3.0, found int 3"},
    {"expectPrefTextNotNumber", "pref name \"7\"\nexpect pref name 7", "expected int 7, found text \"7\""},
    {"expectPrefMissing", "expect pref nothing 1", "expected 1, found no key 'nothing'"},
    {"expectNoPref", "pref coins 3\npref coins null\nexpect nopref coins", nullptr},
    // scenes
    {"expectScene", "expect scene 0\nexpect scene \"probe\"", nullptr},
    {"expectSceneWrong", "expect scene 1", "expected scene 1, found 0 (\"probe\")"},
    {"load", "load \"second\"\nexpect scene 1\nexpect field /Marker position [1, 2, 3]", nullptr},
    {"loadRefused", "load 7", "the scene load was refused"},
    // log, events, time scale, quit, links, sound
    {"expectLog", "set /Probe@Probe label \"q7w3\"\ncall /Probe shout\nexpect log \"probe shouts q7w3\"",
     nullptr},
    {"expectLogMissing", "expect log \"a line nobody wrote 5k2\"",
     "expected a log line containing \"a line nobody wrote 5k2\""},
    {"expectNoLog", "expect nolog \"a line nobody wrote 5k2\"", nullptr},
    {"expectNoLogFound", "set /Probe@Probe label \"z81\"\ncall /Probe shout\nexpect nolog \"shouts z81\"",
     "expected no log line containing \"shouts z81\", found one"},
    {"expectEvent", "call /Probe track\nexpect event \"probe_tracked\"\nexpect noevent \"other\"", nullptr},
    {"expectEventMissing", "expect event \"probe_tracked\"", "expected event \"probe_tracked\", found none"},
    {"expectTimescale", "expect timescale 1\ncall /Probe slowDown\nexpect timescale 0.5", nullptr},
    {"expectTimescaleWrong", "call /Probe slowDown\nexpect timescale 1", "expected 1, found 0.5"},
    {"expectQuit", "expect quit false\ncall /Probe quit\nexpect quit true", nullptr},
    {"expectQuitWrong", "expect quit true", "expected quit requested, found not requested"},
    {"expectUrl", "call /Probe openSite\nexpect url \"example.org\"", nullptr},
    {"expectUrlMissing", "expect url \"example.org\"",
     "expected an opened link containing \"example.org\", found none"},
    {"expectSound", "frames 1\nexpect sound \"horn\"", nullptr},
    {"expectSoundStopped", "call /Speaker stop\nframes 1\nexpect sound \"horn\"",
     "expected clip \"horn\" playing, found none"},
    // bad lines
    {"unknownCommand", "jump 3", "unknown command 'jump'"},
    {"unknownExpectation", "expect banana 1",
     "unknown expectation 'banana' (text, active, field, static, pref, nopref, scene, log, nolog, event, "
     "noevent, timescale, quit, url, sound"},
    {"unclosedQuote", "expect text /Canvas/Title \"Main", "a quoted text is not closed"},
    {"badTargetForm", "expect field Probe count 0", "a target is /path, @Type or /path@Type, got 'Probe'"},
};

// Adds nothing to the base class; it gives the parameterised suite its name. The world is built in
// the test body, so each row gets a new one.
class ScriptCommand : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptCommand, PassesOrFailsWithItsLine) {
  const Case& c = GetParam();
  ProbeWorld pw;
  // Errors come back as a false result and a stored message, so a failing script doesn't throw
  // into the test.
  bool ok = pw.run(c.script);
  if (!c.error) {
    EXPECT_TRUE(ok) << pw.runner->error();
    // A passing run must also leave the message empty, or callers that look at the text alone
    // would see a failure.
    EXPECT_EQ(pw.runner->error(), "");
  } else {
    // An ASSERT, because without a failure there is no message for the checks below to examine.
    ASSERT_FALSE(ok) << "the script passed";
    EXPECT_NE(pw.runner->error().find(c.error), std::string::npos) << pw.runner->error();
    // The message has to start with the name that ProbeWorld::run hands to the runner, followed by
    // the line number.
    EXPECT_EQ(pw.runner->error().rfind("t.txt:", 0), 0u) << pw.runner->error();
    // One line per failure, even where the script itself has several lines.
    EXPECT_EQ(pw.runner->error().find('\n'), std::string::npos) << "one line: " << pw.runner->error();
  }
}

// The generator replaces GoogleTest's default numbering with the row's name, so a single command
// can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Commands, ScriptCommand, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(ScriptRunner, ErrorLineNamesFileLineCommandExpectedAndFound) {
  ProbeWorld pw;
  // The third line ends in a carriage return and a newline after its trailing comment, so Windows
  // line endings are covered as well.
  bool ok = pw.runner->runText(
      "# a comment\n"
      "\n"
      "frames 1   # a trailing comment\r\n"
      "expect text /Canvas/Title \"Other\"  # the failing line\n"
      "call /Probe bump\n",
      "smoke.txt");
  ASSERT_FALSE(ok);
  EXPECT_EQ(pw.runner->errorLine(), 4);
  // The echoed command is the line without its trailing comment, followed by what was expected and
  // what was found.
  EXPECT_EQ(pw.runner->error(),
            "smoke.txt:4: expect text /Canvas/Title \"Other\": expected \"Other\", found \"Main\"");
  EXPECT_EQ(pw.probe().count, 0) << "the script stops at the failing line";
}

// The text holds a '#' at its start and another after a space, the two places where a simple
// search for comments would cut the line. Both the write and the check have to keep it whole for
// the script to pass.
TEST(ScriptRunner, HashInsideQuotesIsNotAComment) {
  ProbeWorld pw;
  EXPECT_TRUE(pw.run("set /Canvas/Title@Text text \"#1 # best\"\nexpect text /Canvas/Title \"#1 # best\""))
      << pw.runner->error();
}

TEST(ScriptRunner, ABadLineNamesItsLineNumber) {
  ProbeWorld pw;
  ASSERT_FALSE(pw.run("frames 1\nframes 2\nfly away\nframes 3"));
  EXPECT_EQ(pw.runner->errorLine(), 3);
  EXPECT_EQ(pw.runner->error(), "t.txt:3: fly away: unknown command 'fly'");
  // 1 + 2 frames ran before the bad line; the "frames 3" after it did not, or this would be 6.
  EXPECT_EQ(pw.runner->framesRun(), 3u);
}

// The same runner and world are used twice. The second run has to clear the stored message and
// line number, while the scene carries on as the first run left it.
TEST(ScriptRunner, ARunAfterAFailureStartsClean) {
  ProbeWorld pw;
  ASSERT_FALSE(pw.run("expect scene 3"));
  EXPECT_TRUE(pw.run("expect scene 0"));
  EXPECT_EQ(pw.runner->error(), "");
  // 0 stands for no failing line, since script lines are numbered from 1.
  EXPECT_EQ(pw.runner->errorLine(), 0);
}

// Frame length is fixed and doesn't follow the real clock, so 2 seconds are 2 * 60 = 120 frames on
// any machine, however long the test takes.
TEST(ScriptRunner, FramesAreExactlyASixtiethAndCallTheHook) {
  ProbeWorld pw;
  int hooks = 0;
  // The hook captures a local by reference, which works because the runs that call it end before
  // the test does.
  pw.runner->setFrameHook([&] { ++hooks; });
  ASSERT_TRUE(pw.run("seconds 2"));
  EXPECT_EQ(hooks, 120);
  // Equals the frames of this script alone, so building the world and loading the scene must not
  // advance a frame.
  EXPECT_EQ(pw.world->time().frameCount, 120u);
  // The margin is tighter than float steps would allow. A float sixtieth is off by about 9e-10,
  // which over 120 frames adds up to about 1e-7, so the total has to be kept in double precision.
  EXPECT_NEAR(pw.world->time().unscaledTime, 2.0, 1e-9);
  EXPECT_FLOAT_EQ(pw.world->time().unscaledDeltaTime, 1.0f / 60.0f);
}

// Covers the kinds of print: a field, a static field, a whole record and a whole object. The
// output goes to the stream that ProbeWorld gave the runner.
TEST(ScriptRunner, PrintWritesTheValue) {
  ProbeWorld pw;
  // An ASSERT with the runner's message, since the searches below mean little if the script
  // stopped halfway.
  ASSERT_TRUE(
      pw.run("print /Probe@Probe speed\nprint static Probe.instances\nprint /Probe@Probe route[0]\n"
             "print /Canvas/Title"))
      << pw.runner->error();
  std::string out = pw.out.str();
  EXPECT_NE(out.find("/Probe@Probe speed = 1.5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Probe.instances = 1\n"), std::string::npos) << out;
  // Keys come out in alphabetical order, at, label, marker, and not in the order Waypoint
  // registers them. The marker is printed as its path.
  EXPECT_NE(
      out.find(R"(/Probe@Probe route[0] = {"at":[1.0,2.0,3.0],"label":"start","marker":"/Canvas/Play"})"),
      std::string::npos)
      << out;
  // Printing an object without a field writes a JSON description, so the checks look for two of
  // its entries and leave the rest open.
  EXPECT_NE(out.find(R"("text":"Main")"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("path":"/Canvas/Title")"), std::string::npos) << out;
}

// An exception thrown by a called method is caught by the runner and reported like any other
// failing line, with its text after "the game threw:". It must not escape into the test or end the
// process.
TEST(ScriptRunner, AnExceptionFromGameCodeFailsTheLine) {
  ProbeWorld pw;
  ASSERT_FALSE(pw.run("frames 1\ncall /Probe explode\ncall /Probe bump"));
  EXPECT_EQ(pw.runner->error(), "t.txt:2: call /Probe explode: the game threw: boom");
  EXPECT_EQ(pw.probe().count, 0);
}

// No line was read, so the message holds the path and the reason without a line number.
TEST(ScriptRunner, UnreadableFileIsNamed) {
  ProbeWorld pw;
  EXPECT_FALSE(pw.runner->runFile("/nonexistent/script.txt"));
  EXPECT_EQ(pw.runner->error(), "/nonexistent/script.txt: cannot read the script");
}

}  // namespace
}  // namespace ft::test
