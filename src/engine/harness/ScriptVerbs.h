// The verbs of the test script language: commands ("frames", "tap", "set", ...) and the
// expectations of the `expect` command ("text", "field", "scene", ...). Each verb is one handler
// in a table; the language is described in docs/scripting.md.
//
// A handler reads the rest of its line from `s.words` and stops the line with script::fail(message)
// (the runner adds "file:line: LINE: "). Adding a verb is one registration, in any engine or game
// source file that is linked (the engine and the game link every object file):
//
//   static void honk(ft::script::Context& s) {
//     std::string name = s.words.plain("the horn name");
//     s.words.end();
//     ...
//     s.step(1);
//   }
//   FT_SCRIPT_COMMAND("honk", honk);
//
//   static void coins(ft::script::Context& s) { ... }   // expect coins N
//   FT_SCRIPT_EXPECTATION("coins", coins);
//
// Every verb is documented in the tables of docs/scripting.md (a test checks that each registered
// verb appears there). A name registered twice is a programming error: the registration throws
// std::logic_error naming it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/harness/ScriptWords.h"

namespace ft {

class ScriptRunner;
class World;

namespace script {

// What a handler works with while its line runs.
struct Context {
  World& world;
  Words& words;       // the line after the verb
  std::ostream& out;  // where `print` writes
  ScriptRunner& runner;
  // Steps n frames of the runner (1/60 s each).
  void step(int n = 1);
};

using Handler = void (*)(Context&);

// Registration; returns true so that it can initialise a static. Throws std::logic_error for a name
// already taken or an empty name.
bool addCommand(std::string name, Handler handler);
bool addExpectation(std::string name, Handler handler);

// nullptr for a name not registered.
Handler findCommand(std::string_view name);
Handler findExpectation(std::string_view name);

// The names in the order they are listed: the built-in verbs first, in the order of the docs, then
// the ones added by other sources, by name.
std::vector<std::string> commandNames();
std::vector<std::string> expectationNames();

namespace detail {
// The built-in verbs (script_commands.cpp, script_expectations.cpp), registered before any other.
void addBuiltInCommands();
void addBuiltInExpectations();
}  // namespace detail

}  // namespace script
}  // namespace ft

#define FT_SCRIPT_CONCAT2(a, b) a##b
#define FT_SCRIPT_CONCAT(a, b) FT_SCRIPT_CONCAT2(a, b)
// Registers a command / an expectation from a source file's static initialisation.
#define FT_SCRIPT_COMMAND(NAME, HANDLER)                                            \
  [[maybe_unused]] static const bool FT_SCRIPT_CONCAT(ftScriptCommand_, __LINE__) = \
      ::ft::script::addCommand(NAME, HANDLER)
#define FT_SCRIPT_EXPECTATION(NAME, HANDLER)                                            \
  [[maybe_unused]] static const bool FT_SCRIPT_CONCAT(ftScriptExpectation_, __LINE__) = \
      ::ft::script::addExpectation(NAME, HANDLER)
