// Reading one line of a test script: its words, values, numbers and targets, and the failure that
// stops the line. Shared by the runner and every script verb (see ScriptVerbs.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/harness/FieldPaths.h"
#include "platform/reflect.h"

namespace ft {

class World;

namespace script {

using json = nlohmann::json;

// Stops the current line with one message (the runner adds the file, the line and its text).
struct Failure {
  std::string message;
};
[[noreturn]] void fail(std::string message);

std::string_view trim(std::string_view s);
// The line without a comment: '#' at its start or after a blank, outside quotes.
std::string_view stripComment(std::string_view line);

struct Token {
  std::string text;
  bool quoted = false;
};

// Reads the words of one line: blank-separated, or "quoted" with JSON escapes. `what` names the word
// in the failure when it is missing ("missing the target").
class Words {
 public:
  explicit Words(std::string_view s) : s_(s) {}

  bool atEnd();
  Token next(std::string_view what);
  // A word that must not be quoted / must be quoted.
  std::string plain(std::string_view what);
  std::string quoted(std::string_view what);
  // Everything left on the line.
  std::string_view rest();
  // Fails unless the line is used up.
  void end();

 private:
  void skip();
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A value: JSON (numbers, true/false, null, "text", [x, y, z], {...}) or a bare object path.
json parseValue(std::string_view text);
int parseInt(const std::string& s, std::string_view what);
// A finite number.
double parseNumber(const std::string& s, std::string_view what);
bool parseBool(const std::string& s);
std::string show(const json& v);

// The target a word names; a target that does not resolve fails the line ("bad target: ...").
harness::Target target(World& w, const std::string& text);

// Runs a field read or write; an InspectError fails the line with its message.
template <class F>
auto inspect(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const harness::InspectError& e) {
    fail(e.what());
  }
}

// The argument words of a call by name, after the method, in order: each a number (whole numbers
// are ints), true/false, a "text", or a target (an object, or a component with @Type). Uses up the
// line.
std::vector<Arg> readCallArguments(World& w, Words& words);

}  // namespace script
}  // namespace ft
