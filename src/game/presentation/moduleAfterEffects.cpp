/*
 * Shows dialogue lines one after another in a single bar. showDial starts a coroutine that waits
 * for play to begin, fetches the text through currentLine and turns the bar on; dIndex, the shared
 * position, moves on when the delay is over. The bar itself stays up until hideFB turns it off.
 */
#include "game/presentation/moduleAfterEffects.h"

#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<moduleAfterEffects> moduleAfterEffects::instance;

void moduleAfterEffects::awake() {
  if (instance && instance.get() != this) {
    ft::log::error("moduleAfterEffects: a second dialogue bar on {} is ignored", gameObject().path());
    return;
  }
  instance = this;
}

void moduleAfterEffects::onDestroy() {
  if (instance.get() == this) instance.reset();
}

std::string moduleAfterEffects::currentLine() const {
  const int level = playerPrefz::getCurrentLevel(1);
  if (!parentSimpleDialouges || level < 1 ||
      static_cast<std::size_t>(level) > parentSimpleDialouges->childCount())
    return "";
  // Level 2 with dIndex 0 reads child 1 here and then that entry's child 0.
  ft::Transform* entry = parentSimpleDialouges->child(static_cast<std::size_t>(level - 1));
  if (dIndex < 0 || static_cast<std::size_t>(dIndex) >= entry->childCount()) return "";
  auto* line = entry->child(static_cast<std::size_t>(dIndex))->gameObject().getComponent<ft::Text>();
  return line ? line->text() : "";
}

void moduleAfterEffects::showDial(float delaySec) {
  xOnce = true;
  startSequence(dialogue(delaySec));
}

ft::Sequence moduleAfterEffects::dialogue(float delaySec) {
  co_await ft::wait(0.01);
  if (!statics_::GAMEPLAY_STARTED) co_await ft::waitUntil([] { return statics_::GAMEPLAY_STARTED; });
  if (barUI) barUI->setText(currentLine());
  if (bar) bar->setActive(true);
  co_await ft::wait(delaySec);
  // Until this point currentLine still gives the line on show.
  ++dIndex;
}

void moduleAfterEffects::hideFB(bool v) {
  // v is the wanted visibility, so true shows the bar. Before the first showDial the call does
  // nothing, which keeps an empty bar from appearing with the HUD.
  if (xOnce && bar) bar->setActive(v);
}

FT_COMPONENT(moduleAfterEffects) {
  t.staticField("instance", &moduleAfterEffects::instance);
  t.field("bar", &moduleAfterEffects::bar);
  t.field("barUI", &moduleAfterEffects::barUI);
  t.field("xOnce", &moduleAfterEffects::xOnce);
  t.field("dIndex", &moduleAfterEffects::dIndex);
  t.field("parentSimpleDialouges", &moduleAfterEffects::parentSimpleDialouges);
  t.method("showDial", &moduleAfterEffects::showDial);
  t.method("hideFB", &moduleAfterEffects::hideFB);
}

}  // namespace game
