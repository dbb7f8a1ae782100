// The selection scene: the game-mode choice, the level grid with its locks, the rewarded unlock,
// the level pick and the loading screen before gameplay.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class levelSelection : public ft::Component {
 public:
  ft::Ref<ft::GameObject> loadingPanel;
  ft::Ref<ft::GameObject> levelsParent;  // button i (a child) is level i + 1
  std::vector<ft::Ref<ft::GameObject>> listShop;
  ft::Ref<ft::Text> MyCash;
  ft::Ref<ft::AudioSource> bgSound;
  ft::Ref<ft::AudioSource> buttonSound;
  const ft::Sprite* lock2d = nullptr;
  bool OpenShopAfterPlay = false;
  std::vector<const ft::Sprite*> lvn_sprites;
  bool useLvnSprites = false;
  bool deleteall = false;  // development reset: erases the whole store every frame while set
  bool B_transformArray = false;
  bool B_hideNumbers = false;
  std::string S_customLevel;
  bool B_insideLock = false;
  glm::vec3 P_insideLock{0.0f};
  std::vector<ft::Ref<ft::Transform>> levelsArrayz;
  int MODE_LEVELS = 1;
  ft::Ref<ft::GameObject> M_PANEL;
  ft::Ref<ft::GameObject> M_LEVELS;
  bool once = false;

  // Where a lock image made for a button without one sits on it.
  static constexpr glm::vec3 kMadeLockPosition{39.7f, -21.2f, 0.0f};
  static constexpr const char* kMadeLockName = "lock2d";

  void awake() override;
  void start() override;
  void update() override;

  void M_mode(int i);
  void levelPlay(int i);
  void back();
  void zwatchVideoButton();
  // The ad manager's answer to zwatchVideoButton.
  void OnRewardedComplete(bool adState);
  void TurnOnLevelselection();
  void shopButton();
  void playButtonSound();
  void additional(int i);
  void SetLevel();
  void changeScene(int number);
  void realPlay();
  void refreshCash();
  void init1();

 private:
  void layOutChildren(int open);
  void layOutArray(int open);
  void wirePlay(ft::Button& b, int level);
};

}  // namespace game
