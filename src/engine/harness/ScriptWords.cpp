// Reading the words of a script line (see ScriptWords.h).
#include "engine/harness/ScriptWords.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/world.h"

namespace ft::script {

// Throws Failure by value, so no statement after a call to fail() runs. Callers rely on that: a
// function may end in fail() without a return, and a pointer tested just before it can be used on
// the next line.
void fail(std::string message) {
  throw Failure{std::move(message)};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Follows the quotes so that a '#' inside a quoted text stays. `tap /A # go` gives `tap /A`, while
// `/A#1` keeps its '#' because no blank stands before it.
std::string_view stripComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // Steps over the character after a backslash, so an escaped quote does not end the quoted
      // text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      return trim(line.substr(0, i));
    }
  }
  return trim(line);
}

// ---- Words ------------------------------------------------------------------------------------

bool Words::atEnd() {
  skip();
  return pos_ >= s_.size();
}

// Leaves pos_ just behind the word it returns. An unquoted token has at least one character; a
// quoted one may be empty.
Token Words::next(std::string_view what) {
  skip();
  if (pos_ >= s_.size()) fail("missing " + std::string(what));
  Token t;
  if (s_[pos_] == '"') {
    // `end` looks for the closing quote and moves two places at a backslash. It can therefore land
    // one past the size, which is why the test below uses >= and not ==.
    std::size_t end = pos_ + 1;
    while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
    if (end >= s_.size()) fail("a quoted text is not closed");
    // The quotes are part of what is parsed, so JSON itself decodes the escapes. The last argument
    // turns exceptions off; a bad escape comes back as a discarded value.
    json j = json::parse(s_.substr(pos_, end - pos_ + 1), nullptr, false);
    if (j.is_discarded()) fail("bad escape in " + std::string(s_.substr(pos_, end - pos_ + 1)));
    t.text = j.get<std::string>();
    t.quoted = true;
    pos_ = end + 1;
    // `"a"b` fails here instead of being read as two words.
    if (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_])))
      fail("expected a blank after the quoted text");
    return t;
  }
  std::size_t end = pos_;
  while (end < s_.size() && !std::isspace(static_cast<unsigned char>(s_[end]))) ++end;
  t.text = std::string(s_.substr(pos_, end - pos_));
  pos_ = end;
  return t;
}

std::string Words::plain(std::string_view what) {
  Token t = next(what);
  if (t.quoted) fail(std::string(what) + " is not quoted");
  return t.text;
}

std::string Words::quoted(std::string_view what) {
  Token t = next(what);
  if (!t.quoted) fail(std::string(what) + " is a \"quoted text\", got '" + t.text + "'");
  return t.text;
}

// Moves pos_ to the end, so a later end() passes. The result is a view into the line, not a copy,
// and keeps trailing blanks.
std::string_view Words::rest() {
  skip();
  std::string_view r = s_.substr(pos_);
  pos_ = s_.size();
  return r;
}

void Words::end() {
  if (!atEnd()) fail("unexpected '" + std::string(rest()) + "' at the end of the line");
}

void Words::skip() {
  while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
}

// ---- values -----------------------------------------------------------------------------------

json parseValue(std::string_view text) {
  text = trim(text);
  if (text.empty()) fail("missing the value");
  json j = json::parse(text, nullptr, false);
  if (!j.is_discarded()) return j;
  // Reached when the text is not JSON: /Car/Body becomes the string "/Car/Body". A path with a
  // blank in it has to be quoted.
  if (text.front() == '/' && text.find_first_of(" \t") == std::string_view::npos) return std::string(text);
  fail("bad value '" + std::string(text) +
       "' (a value is a number, true or false, null, a \"quoted text\", [x, y, z] or an object path)");
}

int parseInt(const std::string& s, std::string_view what) {
  int v = 0;
  // from_chars skips no blanks and takes no leading '+'. The end pointer must reach the end of the
  // word, so `12x` and `3.5` fail, and a number too large for an int sets ec.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    fail("bad " + std::string(what) + " '" + s + "'");
  return v;
}

double parseNumber(const std::string& s, std::string_view what) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads `inf` and `nan`, so finiteness needs its own test.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    fail("bad " + std::string(what) + " '" + s + "'");
  return v;
}

bool parseBool(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  fail("expected true or false, got '" + s + "'");
}

std::string show(const json& v) {
  return v.dump();
}

harness::Target target(World& w, const std::string& text) {
  try {
    // An InspectError must not leave this function, since a bad target should end the line as a
    // Failure like any other error.
    return harness::resolveTarget(w, text);
  } catch (const harness::InspectError& e) {
    fail(std::string("bad target: ") + e.what());
  }
}

// ---- call arguments ---------------------------------------------------------------------------

namespace {

Arg callArgument(World& w, const Token& a) {
  // Quoted words are settled first, so "5" and "true" in quotes stay texts.
  if (a.quoted) return Arg(a.text);
  if (a.text == "true" || a.text == "false") return Arg(a.text == "true");
  if (a.text[0] == '/' || a.text[0] == '@') {
    harness::Target at = target(w, a.text);
    return at.component ? Arg(at.component) : Arg(at.object);
  }
  // An int is tried before a double: 3 is passed as an int, 3.0 as a double. A whole number beyond
  // the int range, such as 3000000000, falls through to the double.
  int i = 0;
  auto [p, ec] = std::from_chars(a.text.data(), a.text.data() + a.text.size(), i);
  if (ec == std::errc() && p == a.text.data() + a.text.size()) return Arg(i);
  return Arg(parseNumber(a.text, "argument"));
}

}  // namespace

std::vector<Arg> readCallArguments(World& w, Words& words) {
  std::vector<Arg> args;
  while (!words.atEnd()) args.push_back(callArgument(w, words.next("an argument")));
  return args;
}

}  // namespace ft::script
