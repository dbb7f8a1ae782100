// The maker's own promotions: an icon button and a banner image, each cycling through its entries
// every 5 real seconds; a tap opens the store address of the entry on show. Entries and per-screen
// placements are scene data. The whole is switched by the ad manager's `cp_on`.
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
};

enum class ScreeName : int { MainMenu = 0, Loading = 1, GamePlay = 2, ItemSelection = 3 };
enum class StatusOfCrossButtonShow : int { NO = 0, YES = 1 };

struct CrossPromoModel {
  ScreeName _screenName = ScreeName::MainMenu;
  StatusOfCrossButtonShow hideButtonShowstatus = StatusOfCrossButtonShow::NO;
  glm::vec3 iconPosition{0.0f};
  glm::vec2 iconSize{100.0f, 100.0f};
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
