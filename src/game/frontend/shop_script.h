// The shop: the vehicles on show with their prices and attribute bars, buying with in-game cash,
// choosing the vehicle to drive, the item step after it, and the buy offer of a locked vehicle in
// gameplay. Ownership, the selection and the cash live in the store; a purchase changes the cash and
// the ownership in one store transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/weaponS.h"
#include "platform/events.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class shop_script : public ft::Component {
 public:
  static inline ft::Ref<shop_script> instance;  // the one that woke last
  ft::Ref<ft::Transform> listWeapons;           // child i is vehicle i; only the one on show is active
  ft::Ref<ft::Image> Sprt_accelration;
  ft::Ref<ft::Image> Sprt_handling;
  ft::Ref<ft::Image> Sprt_speed;
  ft::Ref<ft::GameObject> loadingScreen;
  std::vector<int32_t> pricesWeapons;
  int32_t currentItem = 0;
  ft::Ref<ft::GameObject> buyButton;  // its first child holds a price text
  ft::Ref<ft::GameObject> priceimage;
  ft::Ref<ft::GameObject> selectButton;
  ft::Ref<ft::GameObject> selected;
  ft::Ref<ft::GameObject> lockImage;
  ft::Ref<ft::GameObject> playButton;
  ft::Ref<ft::GameObject> Shop_panel;
  ft::Ref<ft::Text> Price;
  ft::Ref<ft::Text> buyText;
  ft::Ref<ft::Text> buyMSG;
  ft::Ref<ft::GameObject> buyPanel;
  ft::Ref<ft::GameObject> No_Coinpanel;
  ft::Ref<ft::Text> myCash;
  ft::Ref<ft::Text> myCash1;
  ft::Ref<ft::Text> MyCash2;
  int32_t indexExt = 0;
  std::vector<weaponS> weaponInfo;
  ft::Ref<ft::GameObject> panelInfo;
  ft::Ref<ft::GameObject> infoDull;
  ft::Ref<ft::GameObject> infoBri;
  ft::Ref<ft::GameObject> imgDamage;
  ft::Ref<ft::GameObject> imgStamina;
  ft::Ref<ft::GameObject> img3rd;
  bool bAttributesShow = false;
  // What a purchase unlocks: 1 a vehicle, 2 an item, 3 an item offered by a vehicle lock.
  int32_t itemsTypes = 1;
  int32_t ci_totalLimit = 5;
  ft::Ref<ft::GameObject> panelPurchaseAfter;
  std::vector<ft::Ref<ft::GameObject>> listShop;
  std::vector<ft::Ref<ft::GameObject>> nextShop;
  ft::EventList nextTask;
  bool once = false;
  ft::Ref<ft::Transform> GallonsParent;  // child i is item i; its second child is a lock marker
  // The number written beside each attribute bar (the bars are not told apart by colour alone).
  ft::Ref<ft::Text> accelerationValue;
  ft::Ref<ft::Text> handlingValue;
  ft::Ref<ft::Text> speedValue;
  // Objects of the screen under the shop, hidden while the shop is open and shown again by
  // backButton (the menu behind the vehicles on show).
  std::vector<ft::Ref<ft::GameObject>> hideWhileOpen;

  void awake() override;
  void onEnable() override;
  void start() override;

  void refreshCash();
  void visi(int x);
  void left();
  void right();
  void buyButtonFunc();
  void buyButtonNo();
  void buyButtonYes();
  void okybutton();
  void buyButtonShowExt(int indx);
  void SELECT_THIS();
  void PLAY_BUTTON();
  void zNextScene();
  void zNextShop();
  void backButton();
  void buttonGallon(int i);
  void buttonGallonRefreshold1();
  void watchVideo();
  void WatchVideoReward();
  void giveReward();
  // The ad manager's answer to a rewarded video.
  void OnRewardedComplete(bool earned);
  void changeWInfo(int) {}
  void buttonGallonRefresh() {}

  static constexpr int32_t kVideoReward = 100;

 private:
  void askForVideo();  // the answer comes to OnRewardedComplete
  int vehicleCount() const;
  int32_t priceOf(int i) const;
  void showBars(int x);
  enum class Video { None, Refresh, Quiet };
  Video pendingVideo_ = Video::None;
};

}  // namespace game
