/*
 * Gives the harness tests a component to drive and observe. Each frame update copies input into
 * plain fields that a script can read back, and the small methods each reach one service, such as
 * the log, the store or the device, so that a matching expectation has something to find. The
 * registrations at the end connect these members to the names used in scene files, field paths and
 * script calls; a member left out there can't be reached by name.
 */
#include "probe.h"

#include <stdexcept>

#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/store.h"

namespace ft::test {

int Probe::instances = 0;
int Probe::level = 0;

void Probe::update() {
  // Counts the frames this component has lived through, which is how scripts check how long a
  // command ran.
  ++ticks;
  if (Input::backPressed()) ++backPresses;
  // Counts the press itself, so a button held for several frames adds one, while jumpHeld below
  // stays true throughout.
  if (Controls::getButtonDown("Jump")) ++jumps;
  jumpHeld = Controls::getButton("Jump");
  steer = Controls::getAxis("Horizontal");
  wheel = Controls::getAxis(kScrollWheelAxis);
}

void Probe::shout() {
  log::info("probe shouts {}", label);
}
void Probe::track() {
  world().service<AnalyticsSdk>()->logEvent("probe_tracked");
}
// Writes one int, one float and one text, since pref expectations compare the stored type as well
// as the value.
void Probe::save() {
  world().store().setInt("probe.count", count);
  world().store().setFloat("probe.speed", speed);
  world().store().setString("probe.label", label);
}
void Probe::slowDown() {
  Time::setTimeScale(0.5f);
}
void Probe::quit() {
  world().device().quit();
}
void Probe::explode() {
  throw std::runtime_error("boom");
}
void Probe::openSite() {
  world().device().openURL("https://example.org/fieldtown");
}

FT_RECORD(Waypoint) {
  t.field("label", &Waypoint::label);
  t.field("at", &Waypoint::at);
  t.field("marker", &Waypoint::marker);
}

// The variable exists for its initialiser, which registers the names before main runs.
[[maybe_unused]] static const bool moodNames = registerEnum<Mood>({{"Calm", 0}, {"Angry", 1}});

// Error messages list fields in this order and the tests quote them.
FT_COMPONENT(Probe) {
  t.field("count", &Probe::count);
  t.field("speed", &Probe::speed);
  t.field("label", &Probe::label);
  t.field("flag", &Probe::flag);
  t.field("mood", &Probe::mood);
  t.field("other", &Probe::other);
  t.field("caption", &Probe::caption);
  t.field("items", &Probe::items);
  t.field("route", &Probe::route);
  t.runtimeField("ticks", &Probe::ticks);
  t.runtimeField("backPresses", &Probe::backPresses);
  t.runtimeField("jumps", &Probe::jumps);
  t.runtimeField("jumpHeld", &Probe::jumpHeld);
  t.runtimeField("steer", &Probe::steer);
  t.runtimeField("wheel", &Probe::wheel);
  // A null setter makes the property read-only.
  t.property<int>(
      "doubled", [](const Probe& p) { return p.count * 2; }, nullptr);
  t.staticField("instances", &Probe::instances);
  t.staticProperty<int>(
      "level", [] { return Probe::level; }, [](const int& v) { Probe::level = v; });
  t.staticProperty<int>(
      "nextLevel", [] { return Probe::level + 1; }, nullptr);
  t.method("bump", &Probe::bump);
  t.method("add", &Probe::add);
  t.method("scale", &Probe::scale);
  t.method("rename", &Probe::rename);
  t.method("point", &Probe::point);
  t.method("shout", &Probe::shout);
  t.method("track", &Probe::track);
  t.method("save", &Probe::save);
  t.method("slowDown", &Probe::slowDown);
  t.method("quit", &Probe::quit);
  t.method("openSite", &Probe::openSite);
  t.method("explode", &Probe::explode);
}

}  // namespace ft::test
