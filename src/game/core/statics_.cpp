/*
 * Provides helpers for opening configured links, telling Android from other platforms, copying a
 * pose and activating one object of a group, next to the shared session values. Links go through
 * openLink, which joins a setting with a suffix and passes the result to the device. resetSession
 * repeats the header's start values by hand, so a changed default or a new field has to be carried
 * over there, and a new field also into the registration.
 */
#include "game/core/statics_.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void statics_::rateUsS() {
  // The platform test sits here and not in openStorePage, so a direct call to that method tries
  // the link on other platforms too.
  if (ft::World::current().device().platform() != ft::RuntimePlatform::Android) return;
  openStorePage();
}

bool statics_::openLink(std::string_view settingKey, std::string_view suffix) {
  ft::World& w = ft::World::current();
  std::string link = w.settings().value(settingKey);
  // An empty value is handled like an absent setting; otherwise the device would be given the
  // suffix alone.
  if (link.empty()) {
    ft::log::error("the pack has no link setting '{}': nothing is opened", settingKey);
    return false;
  }
  // The suffix is joined without a separator or escaping, so the setting must end exactly where
  // the suffix continues.
  return w.device().openURL(link + std::string(suffix));
}

bool statics_::openStorePage() {
  return openLink("storeDetailsPage", ft::World::current().device().applicationIdentifier());
}

bool statics_::platformPc() {
  return ft::World::current().device().platform() != ft::RuntimePlatform::Android;
}

void statics_::posRotSet(ft::Component& s, const ft::Component& d) {
  s.transform().setPosition(d.transform().position());
  s.transform().setRotation(d.transform().rotation());
}

void statics_::oneTrueAmongAll(ft::Transform& p, int ind) {
  // The signed comparison lets a negative index match nothing, so -1 switches off the whole group.
  for (std::size_t i = 0; i < p.childCount(); ++i) p.child(i)->gameObject().setActive(int(i) == ind);
}

void statics_::oneTrueAmongAll(const std::vector<ft::Ref<ft::GameObject>>& p, int ind) {
  // Empty entries are skipped but keep their place: if entry 1 is empty, an index of 2 still
  // activates entry 2.
  for (std::size_t i = 0; i < p.size(); ++i)
    if (auto* o = p[i].get()) o->setActive(int(i) == ind);
}

void statics_::resetSession() {
  currentPlayer.reset();
  totalLevels = 10;
  MODE = 1;
  scene_number_mainMenu = 1;
  scene_number_levelSelection = 2;
  scene_number_gamePlay = 3;
  currentWeaponList = 1;
  music = true;
  sound = true;
  UNI_VOLUME = 0.5f;
  AUTO_FIRE = false;
  levelObjective.clear();
  startCutscene1 = false;
  _currentWeaponDamage = 4;
  _currentWeaponStaminaCost = 1;
  playerlastPosition = glm::vec3(0.0f);
  playerlastRotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
  bmx_end_ui_mode = 1;
  bmx_continueFromCP = false;
  bmx_coins = 10;
  bmx_distance = 100;
  bmx_checkpointNumber = -1;
  GAMEPLAY_STARTED = false;
}

FT_COMPONENT(statics_) {
  // Registered names are given apart from the member pointers, so renaming a C++ member does not
  // change its registered name.
  t.staticField("currentPlayer", &statics_::currentPlayer);
  t.staticField("totalLevels", &statics_::totalLevels);
  t.staticField("MODE", &statics_::MODE);
  t.staticField("scene_number_mainMenu", &statics_::scene_number_mainMenu);
  t.staticField("scene_number_levelSelection", &statics_::scene_number_levelSelection);
  t.staticField("scene_number_gamePlay", &statics_::scene_number_gamePlay);
  t.staticField("currentWeaponList", &statics_::currentWeaponList);
  t.staticField("music", &statics_::music);
  t.staticField("sound", &statics_::sound);
  t.staticField("UNI_VOLUME", &statics_::UNI_VOLUME);
  t.staticField("AUTO_FIRE", &statics_::AUTO_FIRE);
  t.staticField("levelObjective", &statics_::levelObjective);
  t.staticField("startCutscene1", &statics_::startCutscene1);
  t.staticField("_currentWeaponDamage", &statics_::_currentWeaponDamage);
  t.staticField("_currentWeaponStaminaCost", &statics_::_currentWeaponStaminaCost);
  t.staticField("playerlastPosition", &statics_::playerlastPosition);
  t.staticField("playerlastRotation", &statics_::playerlastRotation);
  t.staticField("bmx_end_ui_mode", &statics_::bmx_end_ui_mode);
  t.staticField("bmx_continueFromCP", &statics_::bmx_continueFromCP);
  t.staticField("bmx_coins", &statics_::bmx_coins);
  t.staticField("bmx_distance", &statics_::bmx_distance);
  t.staticField("bmx_checkpointNumber", &statics_::bmx_checkpointNumber);
  t.staticField("GAMEPLAY_STARTED", &statics_::GAMEPLAY_STARTED);
}

}  // namespace game
