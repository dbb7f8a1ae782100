// The built-in commands of the script language (docs/scripting.md, "Commands").
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include <fmt/format.h>

#include "engine/harness/PressCheck.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/harness/ScriptVerbs.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::script {

namespace {

// installUI has to come before the lookup, whose result is dereferenced directly.
InputSystem& inputOf(World& w) {
  installUI(w);
  return *w.system<InputSystem>();
}

// The counterpart of inputOf for buttons and axes; here it is installInput that must come first.
ControlsSystem& controlsOf(World& w) {
  installInput(w);
  return *w.system<ControlsSystem>();
}

// "down", "up" or "tap" (down, a frame, up, a frame) on a press-and-release input.
template <class Press>
void pressAs(Context& s, const std::string& how, Press&& press) {
  if (how == "down")
    press(true);
  else if (how == "up")
    press(false);
  else if (how == "tap") {
    // The frame between press and release lets the game run once with the input down, and the
    // second frame lets it run with the input up. A tap so costs two frames, while down and up
    // step none and leave that to the script.
    press(true);
    s.step(1);
    press(false);
    s.step(1);
  } else
    fail("expected down, up or tap, got '" + how + "'");
}

// ---- time -------------------------------------------------------------------------------------

void frames(Context& s) {
  int n = parseInt(s.words.plain("the number of frames"), "number of frames");
  s.words.end();
  if (n < 0) fail("the number of frames is not negative");
  s.step(n);
}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s (0.6 of a frame) is one, and 0.008 s
// (0.48) is none.
void seconds(Context& s) {
  double sec = parseNumber(s.words.plain("the seconds"), "number of seconds");
  s.words.end();
  if (!(sec >= 0)) fail("the seconds are not negative");
  // As many as `frames` can step (a whole number of frames up to 2147483647), never wrapped round.
  constexpr double kMostSeconds = double(std::numeric_limits<int>::max()) / ScriptRunner::kFramesPerSecond;
  // Has to come before the cast below, because converting a double that does not fit an int is
  // undefined. 2147483647 / 60 is about 35791394.1, so the message names 35791394.
  if (sec > kMostSeconds)
    fail("the seconds are at most " + std::to_string(std::int64_t(kMostSeconds)) + " (2147483647 frames)");
  s.step(int(std::lround(sec * ScriptRunner::kFramesPerSecond)));
}

// ---- input ------------------------------------------------------------------------------------

// The centre of a target's rect, after checking that a press there reaches it.
glm::vec2 pressPointOf(World& w, const std::string& text) {
  // Only the object of the target counts here; a component named with @Type is pressed through the
  // object it belongs to.
  harness::PressCheck c = harness::checkPress(w, *target(w, text).object);
  if (!c) fail(c.problem);
  return c.point;
}

void tap(Context& s) {
  Token first = s.words.next("the target");
  InputSystem& input = inputOf(s.world);
  glm::vec2 point;
  // An unquoted word that does not start like a target is the x of a point, and y must follow:
  // `tap 100 200` against `tap /Canvas/Play`. A quoted word is taken as a target.
  if (!first.quoted && !first.text.empty() && first.text[0] != '/' && first.text[0] != '@') {
    point = {float(parseNumber(first.text, "x")), float(parseNumber(s.words.plain("y"), "y"))};
    s.words.end();
  } else {
    s.words.end();
    point = pressPointOf(s.world, first.text);
  }
  // The point was worked out once, before the first frame. If the target moves while it is
  // pressed, the release still goes to the place of the press.
  input.pushPointer(0, PointerPhase::Down, point);
  s.step(1);
  input.pushPointer(0, PointerPhase::Up, point);
  s.step(1);
}

// The name may be quoted, so that it can hold blanks. The whole line is read before the controls
// are touched, but a wrong down/up/tap word is found only in pressAs.
void button(Context& s) {
  std::string name = s.words.next("the button name").text;
  std::string how = s.words.plain("down, up or tap");
  s.words.end();
  ControlsSystem& c = controlsOf(s.world);
  pressAs(s, how, [&](bool down) { c.setButton(name, down); });
}

// Sets the value and steps no frame, so the script has to step for the game to run with it.
void axis(Context& s) {
  std::string name = s.words.next("the axis name").text;
  double v = parseNumber(s.words.plain("the value"), "axis value");
  s.words.end();
  // parseNumber has already refused NaN, which would slip through both of these comparisons.
  if (v < -1 || v > 1) fail("an axis value lies in -1..1, got " + fmt::format("{:g}", v));
  controlsOf(s.world).setAxis(name, float(v));
}

void key(Context& s) {
  std::string name = s.words.plain("the key name");
  std::string how = s.words.plain("down, up or tap");
  s.words.end();
  KeyCode k = keyFromName(name);
  // Checked before the input system is fetched, so an unknown name pushes no key event.
  if (k == KeyCode::None) fail("unknown key '" + name + "'");
  InputSystem& input = inputOf(s.world);
  pressAs(s, how, [&](bool down) { input.pushKey(k, down); });
}

void scroll(Context& s) {
  double notches = parseNumber(s.words.plain("the notches"), "number of notches");
  double sideways =
      s.words.atEnd() ? 0.0 : parseNumber(s.words.plain("the sideways notches"), "number of notches");
  s.words.end();
  // The script gives the vertical notches first, but the vector has sideways as x: `scroll 2 1`
  // pushes {1, 2}.
  inputOf(s.world).pushScroll({float(sideways), float(notches)});
}

// ---- the game's state ---------------------------------------------------------------------------

void call(Context& s) {
  World& w = s.world;
  harness::Target t = target(w, s.words.next("the target").text);
  std::string method = s.words.plain("the method");
  std::vector<Arg> args = readCallArguments(w, s.words);
  Component* c = t.component;
  // A target without @Type leaves the component open. The first one in the object's component
  // order whose type has the method is taken, even if a later one has it too.
  if (!c) {
    for (auto& comp : t.object->components())
      if (comp->type().findMethod(method)) {
        c = comp.get();
        break;
      }
    if (!c) fail("no component of " + harness::describe(*t.object) + " has a method '" + method + "'");
  }
  const MethodDesc* m = c->type().findMethod(method);
  // Can only fail for a component the target named itself; the search above picks one that has the
  // method.
  if (!m) fail(c->type().name + " has no method '" + method + "'");
  // Checked before the call, so that a wrong count is reported with the method's signature and the
  // number of arguments given.
  if (args.size() != m->params.size()) {
    const std::size_t n = m->params.size();
    fail("'" + method + "' takes " +
         (n == 0   ? std::string("no argument")
          : n == 1 ? "a " + m->paramType + " argument"
                   : std::to_string(n) + " arguments") +
         " (" + m->signature() + ", given " + std::to_string(args.size()) + ")");
  }
  try {
    // A DecodeError thrown by the call becomes the failure of this line; other exceptions pass
    // through.
    m->call(*c, args);
  } catch (const DecodeError& e) {
    fail(e.what());
  }
}

void set(Context& s) {
  World& w = s.world;
  Token first = s.words.next("the target");
  // Only the unquoted word `static` selects a static field; in quotes it is resolved as a target.
  // The value is the whole rest of the line, so [1, 2, 3] may contain blanks and no end() is
  // needed.
  if (!first.quoted && first.text == "static") {
    std::string path = s.words.plain("Type.field");
    json v = parseValue(s.words.rest());
    inspect([&] { harness::writeStatic(w, path, v); });
  } else {
    harness::Target t = target(w, first.text);
    std::string field = s.words.plain("the field");
    json v = parseValue(s.words.rest());
    inspect([&] { harness::writeField(w, t, field, v); });
  }
}

void pref(Context& s) {
  std::string key = s.words.next("the key").text;
  json v = parseValue(s.words.rest());
  Store& st = s.world.store();
  // The form of the value picks the stored type: 3 is an int, 3.0 a float, "3" a text, and null
  // deletes the key. `expect pref` tells these types apart, so writing 3.0 for 3 matters.
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    // The range is tested in 64 bits before the cast to 32, so 5000000000 fails instead of being
    // cut down.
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
}

void screen(Context& s) {
  int width = parseInt(s.words.plain("the width"), "width");
  int height = parseInt(s.words.plain("the height"), "height");
  // The dpi is optional and falls back to 96. atEnd() is asked first because plain() fails on a
  // missing word.
  double dpi = s.words.atEnd() ? 96.0 : parseNumber(s.words.plain("the dpi"), "dpi");
  s.words.end();
  try {
    Screen::set(s.world, width, height, float(dpi));
  } catch (const std::invalid_argument& e) {
    fail(e.what());
  }
}

void load(Context& s) {
  Token scene = s.words.next("the scene index or \"name\"");
  s.words.end();
  World& w = s.world;
  // Quotes decide the meaning: `load "3"` asks for the scene named 3, `load 3` for index 3.
  bool ok = scene.quoted ? w.loadScene(scene.text) : w.loadScene(parseInt(scene.text, "scene index"));
  if (!ok) fail("the scene load was refused (see the error line above)");
  // An accepted load is followed by one frame, so the next line of the script already runs a frame
  // later. A refused load steps nothing.
  s.step(1);
}

// The special words static, scene and timescale are tested first and return early. What remains is
// a target, followed by a field or by nothing.
void print(Context& s) {
  World& w = s.world;
  Token first = s.words.next("the target");
  if (!first.quoted && first.text == "static") {
    std::string path = s.words.plain("Type.field");
    s.words.end();
    s.out << path << " = " << show(inspect([&] { return harness::readStatic(w, path); })) << std::endl;
    return;
  }
  // Targets start with '/' or '@', so these words cannot be one.
  if (!first.quoted && first.text == "scene") {
    s.words.end();
    s.out << "scene = " << show(w.activeSceneName()) << " " << w.activeSceneIndex() << std::endl;
    return;
  }
  if (!first.quoted && first.text == "timescale") {
    s.words.end();
    s.out << "timescale = " << show(json(w.time().timeScale)) << std::endl;
    return;
  }
  harness::Target t = target(w, first.text);
  // Without a field the whole target is dumped as JSON; with one, only that field is read.
  if (s.words.atEnd()) {
    s.out << first.text << " = " << harness::dump(w, t).dump() << std::endl;
    return;
  }
  std::string field = s.words.plain("the field");
  s.words.end();
  s.out << first.text << " " << field << " = "
        << show(inspect([&] { return harness::readField(w, t, field); })) << std::endl;
}

// `expect WHAT ...`: one of the expectations (script_expectations.cpp and any added ones).
void expect(Context& s) {
  std::string what = s.words.plain("what to expect");
  // Looked up while the line runs, so expectations registered by other source files are found as
  // well as the built-in ones.
  Handler h = findExpectation(what);
  if (!h) {
    std::string names;
    for (const std::string& n : expectationNames()) names += (names.empty() ? "" : ", ") + n;
    fail("unknown expectation '" + what + "' (" + names + ")");
  }
  // The handler goes on reading from the same words, right after its own name. Checking for
  // leftover words is up to it.
  h(s);
}

}  // namespace

// Called from registry() while the table is being filled. Each addCommand enters registry() again,
// which works because `filled` is already true and the mutex is recursive. The order of these
// lines is the order commandNames() lists them in.
void detail::addBuiltInCommands() {
  addCommand("frames", frames);
  addCommand("seconds", seconds);
  addCommand("tap", tap);
  addCommand("button", button);
  addCommand("axis", axis);
  addCommand("key", key);
  addCommand("scroll", scroll);
  addCommand("call", call);
  addCommand("set", set);
  addCommand("pref", pref);
  addCommand("screen", screen);
  addCommand("load", load);
  addCommand("print", print);
  addCommand("expect", expect);
}

}  // namespace ft::script
