/*
 * Defines the counter that all Recorder objects share, and binds field and method names to members
 * of the two test components, so that the engine can reach them by name.
 */
#include "test_components.h"

namespace ft::test {
int Recorder::counter = 0;
}

using ft::test::Quiet;
using ft::test::Recorder;

FT_COMPONENT(Recorder) {
  t.field("label", &Recorder::label);
  t.field("hits", &Recorder::hits);
  t.field("speed", &Recorder::speed);
  t.field("other", &Recorder::other);
  t.field("peer", &Recorder::peer);
  t.field("numbers", &Recorder::numbers);
  t.staticField("counter", &Recorder::counter);
  t.method("hit", &Recorder::hit);
  t.method("add", &Recorder::add);
  t.method("named", &Recorder::named);
}

FT_COMPONENT(Quiet) {
  t.field("value", &Quiet::value);
  t.method("bump", &Quiet::bump);
}
