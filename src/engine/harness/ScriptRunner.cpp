// The script harness (see ScriptRunner.h and docs/scripting.md).
#include "engine/harness/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "engine/audio/recording_backend.h"
#include "engine/device/RecordingDevice.h"
#include "engine/harness/FieldPaths.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

using harness::json;

namespace {

// Stops the current line with one message (the runner adds the place).
struct Failure {
  // Not derived from std::exception, so runText can tell a script error from an exception thrown
  // by the game.
  std::string message;
};

// Being noreturn lets value-returning helpers such as parseBool end in a call to it without a
// dummy return.
[[noreturn]] void fail(std::string message) {
  throw Failure{std::move(message)};
}

// The cast to unsigned char is required: std::isspace is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The line without a comment: '#' at its start or after a blank, outside quotes.
std::string_view stripComment(std::string_view line) {
  // Tracks quotes so that a '#' in a text survives. "frames 5 # wait" becomes "frames 5", while
  // "/Root/Item#2" stays whole because no blank precedes its '#'.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // Skips the escaped character, so \" does not end the quoted part.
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

// The quoted flag carries meaning beyond the text: 5 and "5" are different arguments to call, and
// a scene index and a scene name to load.
struct Token {
  std::string text;
  bool quoted = false;
};

// Reads the words of one line: blank-separated, or "quoted" with JSON escapes.
class Words {
 public:
  // Keeps a view, not a copy, so the line must outlive this reader.
  explicit Words(std::string_view s) : s_(s) {}

  bool atEnd() {
    skip();
    return pos_ >= s_.size();
  }
  // Takes one word and moves past it; `what` names the missing piece in the error. A quote opens a
  // quoted text only as the first character of a word, elsewhere it is an ordinary character.
  Token next(std::string_view what) {
    skip();
    if (pos_ >= s_.size()) fail("missing " + std::string(what));
    Token t;
    if (s_[pos_] == '"') {
      // Finds the closing quote by stepping two characters over each backslash pair. For "a\"b"
      // the index goes 1, 2, 4, 5 and stops at the last quote, so the slice of 6 characters goes
      // to the JSON parser. A backslash at the very end can push the index past the size, hence
      // the >= test.
      std::size_t end = pos_ + 1;
      while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
      if (end >= s_.size()) fail("a quoted text is not closed");
      json j = json::parse(s_.substr(pos_, end - pos_ + 1), nullptr, false);
      if (j.is_discarded()) fail("bad escape in " + std::string(s_.substr(pos_, end - pos_ + 1)));
      t.text = j.get<std::string>();
      t.quoted = true;
      pos_ = end + 1;
      // Refuses "a"b, which would otherwise be read as two words with nothing between them.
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
  std::string plain(std::string_view what) {
    Token t = next(what);
    if (t.quoted) fail(std::string(what) + " is not quoted");
    return t.text;
  }
  std::string quoted(std::string_view what) {
    Token t = next(what);
    if (!t.quoted) fail(std::string(what) + " is a \"quoted text\", got '" + t.text + "'");
    return t.text;
  }
  // Everything left on the line.
  std::string_view rest() {
    // Hands over the raw text, quotes and inner blanks included, so a value such as [1, 2, 3]
    // reaches parseValue in one piece.
    skip();
    std::string_view r = s_.substr(pos_);
    pos_ = s_.size();
    return r;
  }
  // Commands call this before they act, so a line with surplus words fails without having changed
  // the world.
  void end() {
    if (!atEnd()) fail("unexpected '" + std::string(rest()) + "' at the end of the line");
  }

 private:
  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A value: JSON (numbers, true/false, null, "text", [x, y, z], {...}) or a bare object path.
json parseValue(std::string_view text) {
  // JSON is tried first and a bare path second. /Canvas/Play is not JSON and becomes the same
  // string as "/Canvas/Play"; a path containing blanks has to be written in quotes.
  text = trim(text);
  if (text.empty()) fail("missing the value");
  json j = json::parse(text, nullptr, false);
  if (!j.is_discarded()) return j;
  if (text.front() == '/' && text.find_first_of(" \t") == std::string_view::npos) return std::string(text);
  fail("bad value '" + std::string(text) +
       "' (a value is a number, true or false, null, a \"quoted text\", [x, y, z] or an object path)");
}

// Accepts a word only if all of it is one int: "12x", "1.5" and "+3" are refused, and so is a
// number too large for int.
int parseInt(const std::string& s, std::string_view what) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    fail("bad " + std::string(what) + " '" + s + "'");
  return v;
}

double parseNumber(const std::string& s, std::string_view what) {
  double v = 0;
  // from_chars also reads "inf" and "nan", so the finite test is what keeps them away from the
  // range checks of the callers.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    fail("bad " + std::string(what) + " '" + s + "'");
  return v;
}

bool parseBool(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  fail("expected true or false, got '" + s + "'");
}

// Turns a failed lookup into a script error. Without the conversion runText would report it as an
// exception thrown by the game.
harness::Target target(World& w, const std::string& text) {
  try {
    return harness::resolveTarget(w, text);
  } catch (const harness::InspectError& e) {
    fail(std::string("bad target: ") + e.what());
  }
}

// Runs a field read or write and converts InspectError as target() does. The return type follows
// the callable, so it serves both reads that yield JSON and writes that yield nothing.
template <class F>
auto inspect(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const harness::InspectError& e) {
    fail(e.what());
  }
}

std::string show(const json& v) {
  return v.dump();
}

// Installs before it looks up, since the system is dereferenced without a null test. It runs for
// each tap and key line, so installUI gets called repeatedly on the same world.
InputSystem& inputOf(World& w) {
  installUI(w);
  return *w.system<InputSystem>();
}

// Same order as inputOf, but for the button and axis lines, which go through ControlsSystem
// instead of raw input.
ControlsSystem& controlsOf(World& w) {
  installInput(w);
  return *w.system<ControlsSystem>();
}

bool within(const GameObject& o, const GameObject& root) {
  return &o == &root || o.transform().isChildOf(root.transform());
}

// What a press at a point would go to, for error lines.
std::string describeHit(const UiHit& hit) {
  // Adds the control only when it sits on another object than the graphic, as in
  // "/Canvas/Play/Label@Text (control /Canvas/Play@Button)".
  std::string s = harness::describe(*hit.graphic);
  if (hit.control && &hit.control->gameObject() != &hit.graphic->gameObject())
    s += " (control " + harness::describe(*hit.control) + ")";
  return s;
}

std::string formatPoint(glm::vec2 p) {
  // The g format drops trailing zeros, so a centre prints as (400, 300.5).
  return fmt::format("({:g}, {:g})", p.x, p.y);
}

}  // namespace

// ---- the runner -------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(World& world, std::ostream* out) : world_(world), out_(out ? out : &std::cout) {}

// Every frame the script advances is run here. The count goes up before the hook is called, so the
// hook sees a finished frame that is already counted. Zero frames do nothing.
void ScriptRunner::step(int n) {
  for (int i = 0; i < n; ++i) {
    world_.frame(kFrameSeconds);
    ++frames_;
    if (frameHook_) frameHook_();
  }
}

bool ScriptRunner::runFile(const std::filesystem::path& file) {
  // Binary mode leaves line ends as they are; the '\r' of a Windows line end is later trimmed away
  // as a blank.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error_ = file.string() + ": cannot read the script";
    errorLine_ = 0;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return runText(ss.str(), file.string());
}

// Runs lines in order and stops at the first failure, leaving the world as that line left it.
// Blank and comment lines are not run but still count, so the reported number matches an editor's.
bool ScriptRunner::runText(std::string_view text, std::string origin) {
  error_.clear();
  errorLine_ = 0;
  std::size_t pos = 0;
  for (int number = 1;; ++number) {
    auto nl = text.find('\n', pos);
    // The last line may lack a newline: npos as the length then takes everything to the end. A
    // text that does end in a newline yields one more empty line, which is skipped.
    std::string_view line = stripComment(text.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
    if (!line.empty()) {
      try {
        runLine(line);
      } catch (const Failure& f) {
        error_ = f.message;
      } catch (const std::exception& e) {
        error_ = std::string("the game threw: ") + e.what();
      }
      // Puts the place and the line before the message, for example "a.txt:3: frames -1: the
      // number of frames is not negative".
      if (!error_.empty()) {
        error_ = origin + ":" + std::to_string(number) + ": " + std::string(line) + ": " + error_;
        errorLine_ = number;
        return false;
      }
    }
    if (nl == std::string_view::npos) return true;
    pos = nl + 1;
  }
}

// Picks the branch by the first word. Returning normally means the line succeeded, and failures
// leave by exception, so the early returns in the expect branches count as success.
void ScriptRunner::runLine(std::string_view line) {
  World& w = world_;
  Words words(line);
  const std::string cmd = words.plain("the command");

  if (cmd == "frames") {
    // The word is read and converted first, then end() and the sign test run, so "frames 5 x"
    // advances nothing.
    int n = parseInt(words.plain("the number of frames"), "number of frames");
    words.end();
    if (n < 0) fail("the number of frames is not negative");
    step(n);
  } else if (cmd == "seconds") {
    double s = parseNumber(words.plain("the seconds"), "number of seconds");
    words.end();
    if (s < 0) fail("the seconds are not negative");
    // Time advances in whole frames, so the duration is rounded to the nearest one; a duration
    // under half a frame runs none.
    step(int(std::lround(s * kFramesPerSecond)));
  } else if (cmd == "tap") {
    Token first = words.next("the target");
    InputSystem& input = inputOf(w);
    glm::vec2 point;
    // An unquoted word that starts with neither '/' nor '@' must be the x of a point. Taps given
    // as a point skip the checks below and press whatever is there.
    if (!first.quoted && !first.text.empty() && first.text[0] != '/' && first.text[0] != '@') {
      point = {float(parseNumber(first.text, "x")), float(parseNumber(words.plain("y"), "y"))};
      words.end();
    } else {
      words.end();
      harness::Target t = target(w, first.text);
      GameObject& o = *t.object;
      // These checks make a tap on a target fail with a reason instead of pressing something else
      // or nothing. They follow the same order as checkPress, so a change to the rules belongs in
      // both places.
      if (!o.activeInHierarchy()) fail(harness::describe(o) + " is inactive");
      auto* rt = o.getComponent<RectTransform>();
      if (!rt) fail(harness::describe(o) + " has no RectTransform");
      point = rt->screenRect().center();
      // Tested before the raycast so that the error names the switched-off control itself and not
      // whatever takes the press in its place.
      for (auto* s : o.getComponents<Selectable>())
        if (s->enabled() && !s->interactable()) fail(harness::describe(*s) + " is not interactable");
      UiHit hit = raycastUi(w, point);
      if (!hit)
        fail("nothing takes presses at " + formatPoint(point) + ", the centre of " + harness::describe(o));
      // A hit on a child counts, such as the label of a button, and so does a graphic elsewhere
      // whose control is on the target.
      if (!within(hit.graphic->gameObject(), o) && !(hit.control && &hit.control->gameObject() == &o))
        fail(harness::describe(o) + " is covered at " + formatPoint(point) + ": the press goes to " +
             describeHit(hit));
      // Climbs from the graphic to the root in search of an enabled Selectable that did not become
      // the hit's control. If there is none, as with a plain image, the tap goes ahead.
      if (!hit.control)
        for (Transform* p = &hit.graphic->transform(); p; p = p->parent())
          for (auto* s : p->gameObject().getComponents<Selectable>())
            if (s->enabled())
              fail("the press is swallowed by " + harness::describe(*s) + ", which is not interactable");
    }
    // Down and up are pushed in separate frames, so the game runs one frame with the pointer
    // pressed and one with it released. A tap therefore costs two frames.
    input.pushPointer(0, PointerPhase::Down, point);
    step(1);
    input.pushPointer(0, PointerPhase::Up, point);
    step(1);
  } else if (cmd == "button") {
    std::string name = words.plain("the button name");
    std::string how = words.plain("down, up or tap");
    words.end();
    // "down" and "up" run no frame of their own, so a script can combine several before a frames
    // line. "tap" runs one frame after each change.
    ControlsSystem& c = controlsOf(w);
    if (how == "down")
      c.setButton(name, true);
    else if (how == "up")
      c.setButton(name, false);
    else if (how == "tap") {
      c.setButton(name, true);
      step(1);
      c.setButton(name, false);
      step(1);
    } else
      fail("expected down, up or tap, got '" + how + "'");
  } else if (cmd == "axis") {
    std::string name = words.plain("the axis name");
    double v = parseNumber(words.plain("the value"), "axis value");
    words.end();
    // Values outside the range are refused, not clamped. Like a button's "down", setting an axis
    // runs no frame.
    if (v < -1 || v > 1) fail("an axis value lies in -1..1, got " + fmt::format("{:g}", v));
    controlsOf(w).setAxis(name, float(v));
  } else if (cmd == "key") {
    std::string name = words.plain("the key name");
    std::string how = words.plain("down, up or tap");
    words.end();
    // KeyCode::None is the answer for a name that is not known, so it can't be pressed from a
    // script.
    KeyCode k = keyFromName(name);
    if (k == KeyCode::None) fail("unknown key '" + name + "'");
    InputSystem& input = inputOf(w);
    if (how == "down")
      input.pushKey(k, true);
    else if (how == "up")
      input.pushKey(k, false);
    else if (how == "tap") {
      input.pushKey(k, true);
      step(1);
      input.pushKey(k, false);
      step(1);
    } else
      fail("expected down, up or tap, got '" + how + "'");
  } else if (cmd == "call") {
    harness::Target t = target(w, words.next("the target").text);
    std::string method = words.plain("the method");
    // Arguments get their type from how they are written: quoted is text, true and false are
    // bools, a leading '/' or '@' is a reference. To pass a path as text, put it in quotes.
    std::vector<Arg> args;
    while (!words.atEnd()) {
      Token a = words.next("an argument");
      if (a.quoted)
        args.emplace_back(a.text);
      else if (a.text == "true" || a.text == "false")
        args.emplace_back(a.text == "true");
      else if (a.text[0] == '/' || a.text[0] == '@') {
        harness::Target at = target(w, a.text);
        // "/A@Button" passes the component and "/A" the object, since the component is set just
        // for the forms with "@Type".
        args.push_back(at.component ? Arg(at.component) : Arg(at.object));
      } else {
        // A whole number that fits an int is passed as int, anything else as double: 3 is an int,
        // while 3.0 and 3000000000 are doubles.
        int i = 0;
        auto [p, ec] = std::from_chars(a.text.data(), a.text.data() + a.text.size(), i);
        if (ec == std::errc() && p == a.text.data() + a.text.size())
          args.emplace_back(i);
        else
          args.emplace_back(parseNumber(a.text, "argument"));
      }
    }
    Component* c = t.component;
    if (!c) {
      // With a bare object as target, the first component in its list whose type has the method is
      // called. Name the type in the target when several have it.
      for (auto& comp : t.object->components())
        if (comp->type().findMethod(method)) {
          c = comp.get();
          break;
        }
      if (!c) fail("no component of " + harness::describe(*t.object) + " has a method '" + method + "'");
    }
    // Still needs its own null test, because a component named in the target has not been searched
    // for the method yet.
    const MethodDesc* m = c->type().findMethod(method);
    if (!m) fail(c->type().name + " has no method '" + method + "'");
    // The count is checked before the call, so the method never starts with too few or too many
    // arguments, and the error can show its signature.
    if (args.size() != m->params.size()) {
      const std::size_t n = m->params.size();
      fail("'" + method + "' takes " +
           (n == 0   ? std::string("no argument")
            : n == 1 ? "a " + m->paramType + " argument"
                     : std::to_string(n) + " arguments") +
           " (" + m->signature() + ", given " + std::to_string(args.size()) + ")");
    }
    // DecodeError is reported as a script error; other standard exceptions from the method pass on
    // to runText, which marks them as thrown by the game.
    try {
      m->call(*c, args);
    } catch (const DecodeError& e) {
      fail(e.what());
    }
  } else if (cmd == "set") {
    Token first = words.next("the target");
    // The bare word static switches to "Type.field" paths; in quotes it would be taken as a
    // target.
    if (!first.quoted && first.text == "static") {
      std::string path = words.plain("Type.field");
      // The value takes the rest of the line, so there is nothing left for end() to check. The
      // same holds for the other lines that finish with a value.
      json v = parseValue(words.rest());
      inspect([&] { harness::writeStatic(w, path, v); });
    } else {
      harness::Target t = target(w, first.text);
      std::string field = words.plain("the field");
      json v = parseValue(words.rest());
      inspect([&] { harness::writeField(w, t, field, v); });
    }
  } else if (cmd == "pref") {
    std::string key = words.next("the key").text;
    json v = parseValue(words.rest());
    Store& st = w.store();
    // The integer test must come before is_number, which is true for integers too. So 5 is stored
    // as an int, 5.0 as a float and "5" as a text, and null deletes the key.
    if (v.is_number_integer()) {
      // Read as 64 bits first so that 3000000000 is refused instead of being cut down to 32 bits.
      int64_t i = v.get<int64_t>();
      if (i < INT32_MIN || i > INT32_MAX) fail("an int pref is a 32-bit number, got " + show(v));
      st.setInt(key, int32_t(i));
    } else if (v.is_number())
      st.setFloat(key, v.get<float>());
    else if (v.is_string())
      st.setString(key, v.get<std::string>());
    else if (v.is_null())
      st.deleteKey(key);
    else
      fail("a pref is a whole number, a number, a \"text\" or null (delete), got " + show(v));
  } else if (cmd == "screen") {
    int width = parseInt(words.plain("the width"), "width");
    int height = parseInt(words.plain("the height"), "height");
    // The dpi is optional and 96 when left out.
    double dpi = words.atEnd() ? 96.0 : parseNumber(words.plain("the dpi"), "dpi");
    words.end();
    // A size or dpi that Screen::set rejects by invalid_argument becomes a plain script error,
    // without the "the game threw" prefix.
    try {
      Screen::set(w, width, height, float(dpi));
    } catch (const std::invalid_argument& e) {
      fail(e.what());
    }
  } else if (cmd == "load") {
    Token s = words.next("the scene index or \"name\"");
    words.end();
    // A quoted word loads by name, a bare one by index, so "2" in quotes is a scene called 2.
    bool ok = s.quoted ? w.loadScene(s.text) : w.loadScene(parseInt(s.text, "scene index"));
    if (!ok) fail("the scene load was refused (see the error line above)");
    // One frame runs before the next script line; a refused load has already failed and runs none.
    step(1);
  } else if (cmd == "print") {
    Token first = words.next("the target");
    std::ostream& out = *out_;
    if (!first.quoted && first.text == "static") {
      std::string path = words.plain("Type.field");
      words.end();
      out << path << " = " << show(inspect([&] { return harness::readStatic(w, path); })) << std::endl;
    } else {
      harness::Target t = target(w, first.text);
      // Without a field name the whole object or component is printed.
      if (words.atEnd()) {
        out << first.text << " = " << harness::dump(w, t).dump() << std::endl;
      } else {
        std::string field = words.plain("the field");
        words.end();
        out << first.text << " " << field << " = "
            << show(inspect([&] { return harness::readField(w, t, field); })) << std::endl;
      }
    }
  } else if (cmd == "expect") {
    // Expectations read the state as it is now and run no frames, so a script has to advance far
    // enough first.
    std::string what = words.plain("what to expect");
    if (what == "text") {
      harness::Target t = target(w, words.next("the target").text);
      std::string expected = words.quoted("the expected text");
      words.end();
      // A target with "@Type" must itself be a Text, otherwise the cast gives null and the line
      // fails. For a bare object its first Text is used.
      Text* text = t.component ? dynamic_cast<Text*>(t.component) : t.object->getComponent<Text>();
      if (!text) fail(harness::describe(*t.object) + " has no Text");
      if (text->text() != expected) fail("expected " + show(expected) + ", found " + show(text->text()));
    } else if (what == "active") {
      std::string text = words.next("the target").text;
      bool expected = parseBool(words.plain("true or false"));
      words.end();
      bool found = false;
      // A known "@Type" is looked up directly because target() fails when no such component is
      // found, whereas here that is the answer "inactive". Other targets must resolve, and their
      // object's activeInHierarchy decides.
      if (text.size() > 1 && text[0] == '@' && findComponentType(text.substr(1))) {
        found = w.findObjectOfType(*findComponentType(text.substr(1)), false) != nullptr;
      } else {
        found = target(w, text).object->activeInHierarchy();
      }
      if (found != expected)
        fail(std::string("expected ") + (expected ? "active" : "inactive") + ", found " +
             (found ? "active" : "inactive"));
    } else if (what == "field") {
      harness::Target t = target(w, words.next("the target").text);
      std::string field = words.plain("the field");
      std::string_view rest = words.rest();
      // "> N" and "< N" compare a number instead of matching a value.
      const char bound = !rest.empty() && (rest[0] == '>' || rest[0] == '<') ? rest[0] : 0;
      // Drops the sign so that the remainder parses as a value: "> 5" leaves " 5". The form ">= 5"
      // leaves "= 5" and fails as a bad value.
      if (bound) rest.remove_prefix(1);
      json expected = parseValue(rest);
      json found = inspect([&] { return harness::readField(w, t, field); });
      if (bound) {
        if (!expected.is_number())
          fail(std::string("a bound after '") + bound + "' is a number, got " + show(expected));
        if (!found.is_number())
          fail("expected a number " + std::string(1, bound) + " " + show(expected) + ", found " +
               show(found));
        const double f = found.get<double>(), e = expected.get<double>();
        // Bounds are strict and have no tolerance: 5 fails "> 5". Negating the comparison also
        // makes a NaN fail either bound.
        if (bound == '>' ? !(f > e) : !(f < e))
          fail("expected a number " + std::string(1, bound) + " " + show(expected) + ", found " +
               show(found));
      } else if (!harness::valuesMatch(expected, found)) {
        fail("expected " + show(expected) + ", found " + show(found));
      }
    } else if (what == "static") {
      std::string path = words.plain("Type.field");
      json expected = parseValue(words.rest());
      json found = inspect([&] { return harness::readStatic(w, path); });
      if (!harness::valuesMatch(expected, found))
        fail("expected " + show(expected) + ", found " + show(found));
    } else if (what == "pref" || what == "nopref") {
      std::string key = words.next("the key").text;
      Store& st = w.store();
      if (what == "nopref") {
        words.end();
        if (st.hasKey(key)) fail("expected no key '" + key + "', found one");
        return;
      }
      // The value is parsed before the key is looked up, so a malformed line is reported as such
      // even if the key is absent.
      json expected = parseValue(words.rest());
      if (!st.hasKey(key)) fail("expected " + show(expected) + ", found no key '" + key + "'");
      // A read with two different fallbacks tells whether the key holds that type.
      bool isInt = st.getInt(key, 0) == st.getInt(key, 1);
      // For a stored 7 both int reads give 7 and agree; for a key that yields the fallback they
      // give 0 and 1 and differ. What passes neither probe is treated as a text.
      bool isFloat = st.getFloat(key, 0.0f) == st.getFloat(key, 1.0f);
      std::string held = isInt     ? "int " + std::to_string(st.getInt(key))
                         : isFloat ? "float " + fmt::format("{:g}", st.getFloat(key))
                                   : "text " + show(st.getString(key));
      // The type has to match as well as the value: expecting 3 fails on a stored float 3. Floats
      // go through valuesMatch because a stored 0.1 is not exactly the 0.1 parsed as double.
      bool ok = false;
      if (expected.is_number_integer())
        ok = isInt && st.getInt(key) == expected.get<int64_t>();
      else if (expected.is_number())
        ok = isFloat && harness::valuesMatch(expected, json(st.getFloat(key)));
      else if (expected.is_string())
        ok = !isInt && !isFloat && st.getString(key) == expected.get<std::string>();
      else
        fail("a pref is compared with a whole number, a number or a \"text\", got " + show(expected));
      // Names the type in the error, since "expected 3, found 3" would hide an int and float
      // mix-up.
      const char* kind = expected.is_number_integer() ? "int " : expected.is_number() ? "float " : "text ";
      if (!ok) fail("expected " + std::string(kind) + show(expected) + ", found " + held);
    } else if (what == "scene") {
      Token s = words.next("the scene index or \"name\"");
      words.end();
      if (s.quoted) {
        // Quoted compares the scene's name and bare its index, as in load.
        if (w.activeSceneName() != s.text)
          fail("expected scene " + show(s.text) + ", found " + show(w.activeSceneName()));
      } else {
        int expected = parseInt(s.text, "scene index");
        if (w.activeSceneIndex() != expected)
          fail("expected scene " + std::to_string(expected) + ", found " +
               std::to_string(w.activeSceneIndex()) + " (" + show(w.activeSceneName()) + ")");
      }
    } else if (what == "log" || what == "nolog") {
      std::string needle = words.quoted("the text");
      words.end();
      // Matches a part of a line. Checking does not remove lines, so a later expectation can match
      // the same one again.
      bool found = log::capturedContains(needle);
      if (what == "log" && !found) {
        const auto& lines = log::captured();
        fail("expected a log line containing " + show(needle) + ", found none" +
             (lines.empty() ? std::string(" (no lines)") : " (last line: " + show(lines.back().text) + ")"));
      }
      if (what == "nolog" && found) fail("expected no log line containing " + show(needle) + ", found one");
    } else if (what == "event" || what == "noevent") {
      std::string name = words.quoted("the event name");
      words.end();
      AnalyticsSdk* sdk = w.service<AnalyticsSdk>();
      if (!sdk) fail("the world has no analytics service");
      bool found = false;
      std::string sent;
      // Goes through all events even after a match, to collect the names for the error. Unlike log
      // lines, an event name must match in full.
      for (auto& e : sdk->sentEvents()) {
        found = found || e.name == name;
        sent += (sent.empty() ? "" : ", ") + e.name;
      }
      if (what == "event" && !found)
        fail("expected event " + show(name) + ", found " + (sent.empty() ? std::string("none") : sent));
      if (what == "noevent" && found) fail("expected no event " + show(name) + ", found it");
    } else if (what == "timescale") {
      json expected = parseValue(words.rest());
      if (!expected.is_number()) fail("the time scale is a number, got " + show(expected));
      json found = w.time().timeScale;
      // Uses the tolerance of valuesMatch, so a scale held as a binary fraction still equals the
      // decimal in the script.
      if (!harness::valuesMatch(expected, found))
        fail("expected " + show(expected) + ", found " + show(found));
    } else if (what == "quit") {
      bool expected = parseBool(words.plain("true or false"));
      words.end();
      bool found = w.device().quitRequested();
      if (found != expected)
        fail(std::string("expected quit ") + (expected ? "requested" : "not requested") + ", found " +
             (found ? "requested" : "not requested"));
    } else if (what == "url") {
      std::string needle = words.quoted("the text");
      words.end();
      // Opened links can be read just from a RecordingDevice; with another device the line fails
      // instead of passing unchecked.
      auto* dev = dynamic_cast<RecordingDevice*>(&w.device());
      if (!dev) fail("the world's device does not record links (it is not a headless run)");
      std::string opened;
      for (auto& u : dev->openedUrls()) {
        // The first link containing the text settles it. Otherwise the links gathered so far end
        // up in the error.
        if (u.find(needle) != std::string::npos) return;
        opened += (opened.empty() ? "" : ", ") + u;
      }
      fail("expected an opened link containing " + show(needle) + ", found " +
           (opened.empty() ? std::string("none") : opened));
    } else if (what == "sound") {
      std::string clip = words.quoted("the clip name");
      words.end();
      AudioSystem* audio = AudioSystem::find(w);
      // Covers two cases with one null: no audio system in the world, or a backend that does not
      // record.
      auto* rec = audio ? dynamic_cast<RecordingAudioBackend*>(&audio->backend()) : nullptr;
      if (!rec) fail("the world's audio does not record (it is not a headless run)");
      if (rec->voicesOf(clip).empty()) {
        std::string playing;
        // Lists the clips of the live voices, so a misspelt clip name is easy to spot.
        for (auto& [id, v] : rec->live) playing += (playing.empty() ? "" : ", ") + v.clip;
        fail("expected clip " + show(clip) + " playing, found " +
             (playing.empty() ? std::string("none") : playing));
      }
    } else {
      fail("unknown expectation '" + what +
           "' (text, active, field, static, pref, nopref, scene, log, nolog, event, noevent, timescale, "
           "quit, url, "
           "sound)");
    }
  } else {
    // An unknown word stops the script, so a misspelt check can't be skipped unnoticed.
    fail("unknown command '" + cmd + "'");
  }
}

}  // namespace ft
