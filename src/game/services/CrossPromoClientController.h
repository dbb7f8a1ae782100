// The maker's own promotions: an icon button and a banner image, each cycling through its entries
// every 5 real seconds; a tap opens the store address of the entry on show. Entries and per-screen
// placements are scene data (nothing is downloaded). The whole is switched by the ad manager's
// `cp_on`.
//
// An entry may name the promoted game by its application identifier (`app`) in place of an
// address: its address is then the pack setting "storeDetailsPage" followed by the identifier, and
// the entry of the running game itself is left out of the cycle (a game does not promote itself).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/sequence.h"

namespace ft {
class Button;
class Image;
struct Sprite;
}  // namespace ft

namespace game {

struct Icon_URL {
  const ft::Sprite* icon = nullptr;
  std::string url;
  bool On = true;
  std::string app;  // the promoted game's application identifier (see the top of this file)
};

enum class ScreeName : int { MainMenu = 0, Loading = 1, GamePlay = 2, ItemSelection = 3 };
enum class StatusOfCrossButtonShow : int { NO = 0, YES = 1 };

struct CrossPromoModel {
  ScreeName _screenName = ScreeName::MainMenu;
  StatusOfCrossButtonShow hideButtonShowstatus = StatusOfCrossButtonShow::NO;
  glm::vec3 iconPosition{0.0f};
  glm::vec2 iconSize{100.0f, 100.0f};
  // Where the position is measured from: a point of the screen (0..1, 0..1 from the bottom left)
  // that becomes the anchors and the pivot, so (0, 0.5) puts the panel's left middle
  // `iconPosition` away from the screen's left middle. Outside 0..1 (the default): the anchors stay.
  glm::vec2 anchor{-1.0f, -1.0f};
};

class CrossPromoClientController : public ft::Component {
 public:
  std::vector<Icon_URL> IconData;
  std::vector<Icon_URL> bannerData;
  std::vector<CrossPromoModel> _crossPromoModel;
  std::vector<CrossPromoModel> _crossPromoBANNER;
  int currentIndex = 0;
  int currentIndex1 = 0;
  ft::Ref<ft::Button> _crossPromoBtn;
  ft::Ref<ft::Image> _Bagde;
  std::string currentURL;
  std::string currentURL1;
  ft::Ref<ft::GameObject> _CrossPromoPannel;
  ft::Ref<ft::GameObject> _hideButton;
  bool HideFlag = false;
  ft::Ref<ft::GameObject> BannerAd;
  // The "New games" tile over the main menu: shown with the promotions, hidden without them.
  ft::Ref<ft::GameObject> newGamesTile;

  void awake() override;
  void onEnable() override;
  void ShowIcons(ScreeName _screenName);
  void HideIcons();
  void ShowCustomBannerAd(ScreeName _screenName);
  void HideCustomBannerAd();
  void HideBtnClick();
  void ShowIconsAfterHiddenInterval();
  void OnClick();
  void OnClickbanner();

 private:
  void AddInList();
  ft::Sequence poulateButtonData();
  ft::Sequence poulateButtonDataforbanner();
  bool listenersAdded_ = false;
};

}  // namespace game
