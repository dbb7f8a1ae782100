// The verb table: verbs added from outside the runner, the order verbs are listed in, and every
// verb documented.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/harness/ScriptVerbs.h"
#include "harness_fixture.h"

namespace ft::test {
namespace {

// `probeAdd N`: a command as a mission family would add one.
void probeAdd(script::Context& s) {
  // The label goes into the error text, so `probeAdd lots` fails with "bad amount 'lots'".
  int n = script::parseInt(s.words.plain("the amount"), "amount");
  s.words.end();
  s.world.findByPath("/Probe")->getComponent<Probe>()->count += n;
  // Moves the world on by one tick: after one probeAdd the first test reads ticks 1, and the
  // expectation run in between adds none.
  s.step(1);
}
// Registers at namespace scope, so the tests below find the verb in the table without adding it
// themselves.
FT_SCRIPT_COMMAND("probeAdd", probeAdd);

// `expect probeCount N`
void probeCount(script::Context& s) {
  int n = script::parseInt(s.words.plain("the count"), "count");
  s.words.end();
  int found = s.world.findByPath("/Probe")->getComponent<Probe>()->count;
  // Only the tail of the message is made here. The runner puts the place and the statement in
  // front, as in "t.txt:2: expect probeCount 4: ".
  if (found != n) script::fail("expected count " + std::to_string(n) + ", found " + std::to_string(found));
}
FT_SCRIPT_EXPECTATION("probeCount", probeCount);

// Verbs that exist only for these tests, left out of the documentation check. A further probe
// registered here needs its name in this set too.
const std::set<std::string> kAddedHere = {"probeAdd", "probeCount"};

TEST(ScriptVerbs, AVerbAddedOutsideTheRunnerRunsLikeABuiltInOne) {
  ProbeWorld pw;
  EXPECT_TRUE(pw.run("probeAdd 3\nexpect probeCount 3\nexpect field /Probe@Probe ticks 1"))
      << pw.runner->error();
  // The count carries over from the script before, because both run in the same world: 3 + 2 = 5,
  // not 4.
  ASSERT_FALSE(pw.run("probeAdd 2\nexpect probeCount 4"));
  EXPECT_EQ(pw.runner->error(), "t.txt:2: expect probeCount 4: expected count 4, found 5");
  ASSERT_FALSE(pw.run("probeAdd lots"));
  EXPECT_EQ(pw.runner->error(), "t.txt:1: probeAdd lots: bad amount 'lots'");
}

TEST(ScriptVerbs, BuiltInVerbsAreListedFirstThenAddedOnesByName) {
  const std::vector<std::string> commands = script::commandNames();
  // Fourteen built-in commands plus at least probeAdd. It has to be an ASSERT, since the index 13
  // and the offset 14 below rely on that size.
  ASSERT_GE(commands.size(), 15u);
  EXPECT_EQ(commands.front(), "frames");
  EXPECT_EQ(commands[13], "expect");
  // The added ones (this file's probe among them, and the game's own) follow, by name.
  const std::vector<std::string> added(commands.begin() + 14, commands.end());
  EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
  EXPECT_NE(std::find(added.begin(), added.end(), "probeAdd"), added.end());
  const std::vector<std::string> expectations = script::expectationNames();
  EXPECT_EQ(expectations.front(), "text");
  // The built-in expectations fill places 0 to 14, so the added ones start at 15. Another built-in
  // one shifts both numbers.
  EXPECT_EQ(expectations[14], "sound");
  const std::vector<std::string> addedExpectations(expectations.begin() + 15, expectations.end());
  EXPECT_TRUE(std::is_sorted(addedExpectations.begin(), addedExpectations.end()));
  EXPECT_NE(std::find(addedExpectations.begin(), addedExpectations.end(), "probeCount"),
            addedExpectations.end());
  ProbeWorld pw;
  ASSERT_FALSE(pw.run("expect nothing"));
  // The comma after "sound" shows that the message goes on from the last built-in name to the
  // added ones.
  EXPECT_NE(pw.runner->error().find("quit, url, sound, "), std::string::npos) << pw.runner->error();
  EXPECT_NE(pw.runner->error().find("probeCount"), std::string::npos) << pw.runner->error();
}

TEST(ScriptVerbs, ANameTakenTwiceOrEmptyIsRefused) {
  // The table is shared by all tests here, so a refused call must leave it unchanged.
  EXPECT_THROW(script::addCommand("frames", probeAdd), std::logic_error);
  EXPECT_THROW(script::addExpectation("probeCount", probeCount), std::logic_error);
  EXPECT_THROW(script::addCommand("", probeAdd), std::logic_error);
  EXPECT_EQ(script::findCommand("frames") != probeAdd, true) << "the first registration stays";
  // A command and an expectation may share a name: `pref` is both.
  EXPECT_NE(script::findCommand("pref"), nullptr);
  EXPECT_NE(script::findExpectation("pref"), nullptr);
}

TEST(ScriptVerbs, EveryVerbIsDocumented) {
  std::ifstream in(FT_TEST_FIXTURES "/../../docs/scripting.md");
  ASSERT_TRUE(in) << "docs/scripting.md";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  for (const std::string& c : script::commandNames()) {
    if (kAddedHere.count(c)) continue;
    // The closing backtick is left out of the search, so a table row may go on with the verb's
    // arguments.
    EXPECT_NE(doc.find("| `" + c), std::string::npos) << "command " << c;
  }
  for (const std::string& e : script::expectationNames()) {
    if (kAddedHere.count(e)) continue;
    EXPECT_NE(doc.find("| `expect " + e), std::string::npos) << "expectation " << e;
  }
}

}  // namespace
}  // namespace ft::test
