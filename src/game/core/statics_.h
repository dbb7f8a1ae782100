// Run-wide session state: the selected mode, the scene build indices, the music and sound switches,
// the objective of the running level and the few flags that must survive a scene reload. Memory
// only: nothing here is written to the store, and a scene load does not reset it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"

namespace game {

class statics_ : public ft::Component {
 public:
  static inline ft::Ref<ft::GameObject> currentPlayer;
  static inline int32_t totalLevels = 10;
  static inline int32_t MODE = 1;  // 1 level mode, 2 score mode
  static inline int32_t scene_number_mainMenu = 1;
  static inline int32_t scene_number_levelSelection = 2;
  static inline int32_t scene_number_gamePlay = 3;
  static inline int32_t currentWeaponList = 1;
  static inline bool music = true;
  static inline bool sound = true;
  static inline float UNI_VOLUME = 0.5f;
  static inline bool AUTO_FIRE = false;
  static inline std::string levelObjective;
  static inline bool startCutscene1 = false;
  static inline int32_t _currentWeaponDamage = 4;
  static inline int32_t _currentWeaponStaminaCost = 1;
  static inline glm::vec3 playerlastPosition{0.0f};
  static inline glm::quat playerlastRotation{0.0f, 0.0f, 0.0f, 0.0f};
  static inline int32_t bmx_end_ui_mode = 1;
  static inline bool bmx_continueFromCP = false;
  static inline int32_t bmx_coins = 10;
  static inline int32_t bmx_distance = 100;
  static inline int32_t bmx_checkpointNumber = -1;  // -1: no checkpoint passed yet
  static inline bool GAMEPLAY_STARTED = false;

  // Opens this app's page in the store, on Android only.
  static void rateUsS();
  // True on a development machine (keyboard control), false on a phone.
  static bool platformPc();
  // Moves the object of `s` onto the world position of `d`'s object and gives it `d`'s rotation.
  static void posRotSet(ft::Component& s, const ft::Component& d);
  // Makes child `ind` (0-based) of `p` active and every other child inactive; an index out of
  // range leaves all of them inactive.
  static void oneTrueAmongAll(ft::Transform& p, int ind);
  static void oneTrueAmongAll(const std::vector<ft::Ref<ft::GameObject>>& p, int ind);

  // Opens the link held by the pack setting `settingKey`, followed by `suffix`. A pack without that
  // setting opens nothing and says so in the log. Returns whether the link was opened.
  static bool openLink(std::string_view settingKey, std::string_view suffix = {});
  // The store's details page of this app: the "storeDetailsPage" setting and the app's identifier.
  static bool openStorePage();

  // Puts every value back to its start value (a fresh run; used by tests).
  static void resetSession();
};

}  // namespace game
