/*
 * Keeps the chosen control scheme, the marks on the option labels and the visibility of the panel
 * in step. choose() stores the pick, re-marks the labels and closes the panel; open() marks again
 * before showing, so a change made elsewhere is picked up.
 */
#include "game/frontend/controlsChooser.h"

#include "game/core/playerPrefz.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/settings.h"

namespace game {

namespace {
constexpr const char* kMark = "\xE2\x80\xA2 ";  // a bullet mark, so the choice is not told by colour alone
}

const std::vector<std::string>& controlsChooser::schemes() {
  static const std::vector<std::string> s{"buttons", "wheel", "keyboard", "gamepad"};
  return s;
}

void controlsChooser::awake() {
  if (!instance) instance = this;
  if (!panel) panel = &gameObject();
  names_.clear();
  // The plain texts are kept before a bullet is added, so mark() can rebuild a label without
  // piling up bullets. An empty label still takes a slot, which keeps the indexes aligned with
  // schemes().
  for (auto& l : labels) names_.push_back(l ? l->text() : std::string{});
}

void controlsChooser::start() {
  if (ft::Settings::file().firstRun())
    open();
  else if (panel.get() != &gameObject())
    close();
}

void controlsChooser::onDestroy() {
  // A second chooser being destroyed must not clear the reference to the first.
  if (instance.get() == this) instance.reset();
}

void controlsChooser::open() {
  mark();
  if (auto* p = panel.get()) p->setActive(true);
}

void controlsChooser::close() {
  if (auto* p = panel.get()) p->setActive(false);
}

void controlsChooser::choose(std::string scheme) {
  if (!ft::PlayerSettings::validScheme(scheme)) {
    ft::log::error("controlsChooser: no control scheme '{}' (buttons, wheel, keyboard or gamepad)", scheme);
    return;
  }
  ft::Settings::get().scheme = scheme;
  // Keyboard and gamepad match neither test, so the stored touch choice stays as it was.
  if (scheme == "wheel") playerPrefz::setstrbutton(0);
  if (scheme == "buttons") playerPrefz::setstrbutton(1);
  ft::Settings::save();
  mark();
  close();
}

void controlsChooser::mark() {
  const std::string& current = ft::Settings::get().scheme;
  for (std::size_t i = 0; i < labels.size() && i < schemes().size() && i < names_.size(); ++i)
    if (auto* l = labels[i].get()) l->setText((schemes()[i] == current ? kMark : "") + names_[i]);
}

FT_COMPONENT(controlsChooser) {
  t.field("panel", &controlsChooser::panel);
  t.field("labels", &controlsChooser::labels);
  t.staticField("instance", &controlsChooser::instance);
  t.method("open", &controlsChooser::open);
  t.method("close", &controlsChooser::close);
  t.method("choose", &controlsChooser::choose);
}

}  // namespace game
