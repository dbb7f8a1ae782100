/*
 * Registers ContactLog as a component type and exposes its onEnter field by name.
 */
#include "physics_fixture.h"

namespace ft::test {
FT_COMPONENT(ContactLog) {
  t.field("onEnter", &ContactLog::onEnter);
}
}  // namespace ft::test
