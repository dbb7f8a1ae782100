// The built-in expectations of the script language's `expect` command (docs/scripting.md,
// "Expectations").
#include <fmt/format.h>

#include "engine/audio/recording_backend.h"
#include "engine/device/RecordingDevice.h"
#include "engine/harness/ScriptVerbs.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::script {

namespace {

void text(Context& s) {
  harness::Target t = target(s.world, s.words.next("the target").text);
  std::string expected = s.words.quoted("the expected text");
  s.words.end();
  // With @Type the named component itself must be a Text; otherwise the cast gives null and the
  // line fails below. Without it, the object is asked for its Text.
  Text* text = t.component ? dynamic_cast<Text*>(t.component) : t.object->getComponent<Text>();
  if (!text) fail(harness::describe(*t.object) + " has no Text");
  // The whole text must be equal, with no trimming. show() prints both sides as JSON strings,
  // which makes blanks and line breaks visible.
  if (text->text() != expected) fail("expected " + show(expected) + ", found " + show(text->text()));
}

void active(Context& s) {
  World& w = s.world;
  std::string text = s.words.next("the target").text;
  bool expected = parseBool(s.words.plain("true or false"));
  s.words.end();
  bool found = false;
  // For @Type with a known type, finding no such object counts as inactive rather than as a bad
  // target, so `expect active @Type false` can pass when there is none. Other texts must resolve,
  // or target() fails the line. The size test keeps a lone '@' out of the type lookup.
  if (text.size() > 1 && text[0] == '@' && findComponentType(text.substr(1)))
    found = w.findObjectOfType(*findComponentType(text.substr(1)), false) != nullptr;
  else
    found = target(w, text).object->activeInHierarchy();
  if (found != expected)
    fail(std::string("expected ") + (expected ? "active" : "inactive") + ", found " +
         (found ? "active" : "inactive"));
}

void field(Context& s) {
  World& w = s.world;
  harness::Target t = target(w, s.words.next("the target").text);
  std::string field = s.words.plain("the field");
  // Taken as one piece because the value may contain blanks, and a bound sign may stand right
  // against its number.
  std::string_view rest = s.words.rest();
  // "> N" and "< N" compare a number instead of matching a value.
  const char bound = !rest.empty() && (rest[0] == '>' || rest[0] == '<') ? rest[0] : 0;
  // parseValue trims the blank this leaves, so `> 5` and `>5` mean the same.
  if (bound) rest.remove_prefix(1);
  json expected = parseValue(rest);
  // Read after the expected value is parsed, so a badly written value is reported before a problem
  // with the field.
  json found = inspect([&] { return harness::readField(w, t, field); });
  if (!bound) {
    if (!harness::valuesMatch(expected, found)) fail("expected " + show(expected) + ", found " + show(found));
    return;
  }
  if (!expected.is_number())
    fail(std::string("a bound after '") + bound + "' is a number, got " + show(expected));
  // Shared by the two failures below: the field is not a number, or it is one outside the bound.
  const std::string wanted = "expected a number " + std::string(1, bound) + " " + show(expected);
  if (!found.is_number()) fail(wanted + ", found " + show(found));
  const double f = found.get<double>(), e = expected.get<double>();
  // The bounds are strict: a found 5 fails `> 5`. Negating the comparison also makes a NaN fail,
  // since it is neither above nor below anything.
  if (bound == '>' ? !(f > e) : !(f < e)) fail(wanted + ", found " + show(found));
}

// The `static` expectation. It matches a value only; the '>' and '<' bounds of `field` are not
// read here, and parseValue refuses them.
void staticField(Context& s) {
  std::string path = s.words.plain("Type.field");
  json expected = parseValue(s.words.rest());
  json found = inspect([&] { return harness::readStatic(s.world, path); });
  if (!harness::valuesMatch(expected, found)) fail("expected " + show(expected) + ", found " + show(found));
}

void pref(Context& s) {
  std::string key = s.words.next("the key").text;
  Store& st = s.world.store();
  json expected = parseValue(s.words.rest());
  // Must come before the reads below, because a missing key would also give back the fallbacks and
  // look like a text.
  if (!st.hasKey(key)) fail("expected " + show(expected) + ", found no key '" + key + "'");
  // A read with two different fallbacks tells whether the key holds that type.
  bool isInt = st.getInt(key, 0) == st.getInt(key, 1);
  // If the key holds no float, the two reads return 0 and 1 and differ. A key that is neither int
  // nor float is taken to be a text.
  bool isFloat = st.getFloat(key, 0.0f) == st.getFloat(key, 1.0f);
  std::string held = isInt     ? "int " + std::to_string(st.getInt(key))
                     : isFloat ? "float " + fmt::format("{:g}", st.getFloat(key))
                               : "text " + show(st.getString(key));
  // The kinds must agree as well as the values: 3 does not match a stored float 3. The kind names
  // in the message then show the difference, as in "expected int 3, found float 3".
  bool ok = false;
  if (expected.is_number_integer())
    ok = isInt && st.getInt(key) == expected.get<int64_t>();
  else if (expected.is_number())
    ok = isFloat && harness::valuesMatch(expected, json(st.getFloat(key)));
  else if (expected.is_string())
    ok = !isInt && !isFloat && st.getString(key) == expected.get<std::string>();
  else
    fail("a pref is compared with a whole number, a number or a \"text\", got " + show(expected));
  // Only numbers and texts get this far, since other values failed above; "text" is therefore the
  // one case left.
  const char* kind = expected.is_number_integer() ? "int " : expected.is_number() ? "float " : "text ";
  if (!ok) fail("expected " + std::string(kind) + show(expected) + ", found " + held);
}

void nopref(Context& s) {
  std::string key = s.words.next("the key").text;
  s.words.end();
  // Asks only whether the key exists, so a key holding 0 or an empty text still fails.
  if (s.world.store().hasKey(key)) fail("expected no key '" + key + "', found one");
}

void scene(Context& s) {
  World& w = s.world;
  Token sc = s.words.next("the scene index or \"name\"");
  s.words.end();
  // A quoted word is compared with the scene's name, a bare one with its index, as in `load`. An
  // index mismatch also prints the name, to show which scene is active.
  if (sc.quoted) {
    if (w.activeSceneName() != sc.text)
      fail("expected scene " + show(sc.text) + ", found " + show(w.activeSceneName()));
    return;
  }
  int expected = parseInt(sc.text, "scene index");
  if (w.activeSceneIndex() != expected)
    fail("expected scene " + std::to_string(expected) + ", found " + std::to_string(w.activeSceneIndex()) +
         " (" + show(w.activeSceneName()) + ")");
}

// Passes if a captured line contains the text somewhere. On failure the last captured line is
// shown as a hint, and only when there is one, since back() needs a list that is not empty.
void logLine(Context& s) {
  std::string needle = s.words.quoted("the text");
  s.words.end();
  if (log::capturedContains(needle)) return;
  const auto& lines = log::captured();
  fail("expected a log line containing " + show(needle) + ", found none" +
       (lines.empty() ? std::string(" (no lines)") : " (last line: " + show(lines.back().text) + ")"));
}

// Looks at what is captured when this line runs. Something logged by a later frame needs another
// `nolog` after it.
void nolog(Context& s) {
  std::string needle = s.words.quoted("the text");
  s.words.end();
  if (log::capturedContains(needle)) fail("expected no log line containing " + show(needle) + ", found one");
}

// Whether an analytics event of that name was sent; `sent` gets the names sent ("a, b").
bool eventSent(World& w, const std::string& name, std::string& sent) {
  AnalyticsSdk* sdk = w.service<AnalyticsSdk>();
  // Fails for `noevent` too: without the service, the absence of an event would prove nothing.
  if (!sdk) fail("the world has no analytics service");
  bool found = false;
  for (auto& e : sdk->sentEvents()) {
    // The loop goes on after a match, so `sent` ends up with every event in sending order, repeats
    // included.
    found = found || e.name == name;
    sent += (sent.empty() ? "" : ", ") + e.name;
  }
  return found;
}

// The name must match in full, unlike `log` and `url`, which accept a part of the text.
void event(Context& s) {
  std::string name = s.words.quoted("the event name");
  s.words.end();
  std::string sent;
  if (!eventSent(s.world, name, sent))
    fail("expected event " + show(name) + ", found " + (sent.empty() ? std::string("none") : sent));
}

// eventSent needs a string to fill, but the list is not used in this message.
void noevent(Context& s) {
  std::string name = s.words.quoted("the event name");
  s.words.end();
  std::string sent;
  if (eventSent(s.world, name, sent)) fail("expected no event " + show(name) + ", found it");
}

void timescale(Context& s) {
  json expected = parseValue(s.words.rest());
  // Tested before the comparison, so that a text or a path is reported as a badly written line and
  // not as a mismatch.
  if (!expected.is_number()) fail("the time scale is a number, got " + show(expected));
  json found = s.world.time().timeScale;
  if (!harness::valuesMatch(expected, found)) fail("expected " + show(expected) + ", found " + show(found));
}

// Compares the device's quit flag with the wanted state, so `expect quit false` checks that
// nothing has asked to quit so far.
void quit(Context& s) {
  bool expected = parseBool(s.words.plain("true or false"));
  s.words.end();
  bool found = s.world.device().quitRequested();
  if (found != expected)
    fail(std::string("expected quit ") + (expected ? "requested" : "not requested") + ", found " +
         (found ? "requested" : "not requested"));
}

void url(Context& s) {
  std::string needle = s.words.quoted("the text");
  s.words.end();
  // Only a RecordingDevice keeps the opened links. With another device the line fails instead of
  // reporting that none was opened.
  auto* dev = dynamic_cast<RecordingDevice*>(&s.world.device());
  if (!dev) fail("the world's device does not record links (it is not a headless run)");
  std::string opened;
  for (auto& u : dev->openedUrls()) {
    // One link containing the text is enough. `opened` is complete only when no link matched,
    // which is the one case that prints it.
    if (u.find(needle) != std::string::npos) return;
    opened += (opened.empty() ? "" : ", ") + u;
  }
  fail("expected an opened link containing " + show(needle) + ", found " +
       (opened.empty() ? std::string("none") : opened));
}

void sound(Context& s) {
  std::string clip = s.words.quoted("the clip name");
  s.words.end();
  AudioSystem* audio = AudioSystem::find(s.world);
  // A world without an audio system and one whose backend does not record both end up as null here
  // and share one failure.
  auto* rec = audio ? dynamic_cast<RecordingAudioBackend*>(&audio->backend()) : nullptr;
  if (!rec) fail("the world's audio does not record (it is not a headless run)");
  // Passes when the backend has a voice for this clip; how many there are does not matter.
  if (!rec->voicesOf(clip).empty()) return;
  std::string playing;
  for (auto& [id, v] : rec->live) playing += (playing.empty() ? "" : ", ") + v.clip;
  fail("expected clip " + show(clip) + " playing, found " +
       (playing.empty() ? std::string("none") : playing));
}

}  // namespace

// The string is the word written after `expect`; the function name may differ, as for `static` and
// `log`. The order here is the order in which the names appear in the "unknown expectation"
// failure, ahead of those added by other sources.
void detail::addBuiltInExpectations() {
  addExpectation("text", text);
  addExpectation("active", active);
  addExpectation("field", field);
  addExpectation("static", staticField);
  addExpectation("pref", pref);
  addExpectation("nopref", nopref);
  addExpectation("scene", scene);
  addExpectation("log", logLine);
  addExpectation("nolog", nolog);
  addExpectation("event", event);
  addExpectation("noevent", noevent);
  addExpectation("timescale", timescale);
  addExpectation("quit", quit);
  addExpectation("url", url);
  addExpectation("sound", sound);
}

}  // namespace ft::script
