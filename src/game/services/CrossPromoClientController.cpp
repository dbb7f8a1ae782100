/*
 * Rotates promoted games through an icon and a banner, and opens the address of the one on show
 * when it is clicked. awake first settles the entries' addresses; onEnable then wires the clicks
 * and, if the ads manager's cp_on is set, starts one coroutine per list. Each coroutine writes the
 * current address into a string that the matching click handler reads. Visibility has two separate
 * switches: scale, used by the Show and Hide methods for a screen, and the active state, used when
 * the player hides the panel for a while.
 */
#include "game/services/CrossPromoClientController.h"

#include "game/ads/ZEPAdsManager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

namespace {

// Scale 0 hides the object but leaves it active, so its active state stays free for HideBtnClick.
void scale(ft::GameObject* o, float s) {
  if (o) o->transform().setLocalScale(glm::vec3(s));
}

// Places a rect for a screen: its anchors and pivot at the placement's anchor (when it gives one),
// then its position.
void place(ft::RectTransform& r, const CrossPromoModel& m) {
  const glm::vec2 a = m.anchor;
  // An anchor outside 0 to 1 on either axis, such as (-1, -1), counts as not given and keeps the
  // rect's own anchors and pivot.
  if (a.x >= 0 && a.x <= 1 && a.y >= 0 && a.y <= 1) {
    r.anchorMin = a;
    r.anchorMax = a;
    r.pivot = a;
  }
  r.anchoredPosition = {m.iconPosition.x, m.iconPosition.y};
}

// Entries that name their game: the store address from the pack's settings; the running game's
// own entry is taken out of the list.
void resolveEntries(std::vector<Icon_URL>& entries, const std::string& self, const std::string& storePage,
                    bool& reported) {
  std::erase_if(entries, [&](const Icon_URL& e) { return !e.app.empty() && e.app == self; });
  for (Icon_URL& e : entries) {
    // An address written in the entry itself wins over one built from the setting.
    if (e.app.empty() || !e.url.empty()) continue;
    if (storePage.empty()) {
      // The flag belongs to the caller, which passes it for both lists, so a missing setting is
      // logged once and not for each entry.
      if (!reported)
        ft::log::error(
            "CrossPromoClientController: the pack has no setting 'storeDetailsPage': the "
            "promoted games have no store address");
      reported = true;
      continue;
    }
    e.url = storePage + e.app;
  }
}

}  // namespace

void CrossPromoClientController::awake() {
  ft::World& w = ft::World::current();
  const std::string self = w.device().applicationIdentifier();
  const std::string storePage = w.settings().value("storeDetailsPage");
  bool reported = false;
  resolveEntries(IconData, self, storePage, reported);
  resolveEntries(bannerData, self, storePage, reported);
}

void CrossPromoClientController::onEnable() {
  // The component can be enabled many times; without the flag each time would add another
  // listener, and one click would open the page repeatedly.
  if (!listenersAdded_) {
    listenersAdded_ = true;
    // The handlers test this reference before using it, since a button may outlive the controller.
    ft::Ref<CrossPromoClientController> self(this);
    if (auto* b = _crossPromoBtn.get())
      b->onClick.addListener([self] {
        if (self) self->OnClick();
      });
    if (auto* banner = BannerAd.get())
      if (auto* b = banner->getComponent<ft::Button>())
        b->onClick.addListener([self] {
          if (self) self->OnClickbanner();
        });
  }
  ZEPAdsManager* m = ZEPAdsManager::instance.get();
  // Without a manager neither rotation starts and the scales stay as they are.
  if (!m) return;
  if (m->cp_on) {
    AddInList();
  } else {
    HideIcons();
    HideCustomBannerAd();
  }
}

void CrossPromoClientController::AddInList() {
  startSequence(poulateButtonData());
  startSequence(poulateButtonDataforbanner());
}

ft::Sequence CrossPromoClientController::poulateButtonData() {
  while (!IconData.empty()) {
    // Guards against an index past the end, for instance after the list got shorter during the
    // wait.
    if (currentIndex >= static_cast<int>(IconData.size())) currentIndex = 0;
    const Icon_URL& e = IconData[currentIndex];
    // An entry that is off keeps its turn but changes nothing: with the second of three off, the
    // first stays for 10 seconds.
    if (e.On) {
      ft::Image* img = _crossPromoBtn ? _crossPromoBtn->getComponent<ft::Image>() : nullptr;
      if (img) {
        img->setEnabled(true);
        img->overrideSprite = e.icon;
      }
      if (_Bagde) _Bagde->setEnabled(true);
      // This comes round every 5 seconds, so without the HideFlag test the panel could return
      // before the 8 seconds of HideBtnClick are over.
      if (_CrossPromoPannel && !HideFlag) _CrossPromoPannel->setActive(true);
      currentURL = e.url;
    }
    currentIndex = (currentIndex + 1) % static_cast<int>(IconData.size());
    // The wait is in real seconds, so the rotation does not depend on the game's time scale.
    co_await ft::waitReal(5.0);
  }
}

ft::Sequence CrossPromoClientController::poulateButtonDataforbanner() {
  while (!bannerData.empty()) {
    if (currentIndex1 >= static_cast<int>(bannerData.size())) currentIndex1 = 0;
    const Icon_URL& e = bannerData[currentIndex1];
    if (e.On) {
      if (auto* img = BannerAd ? BannerAd->getComponent<ft::Image>() : nullptr) {
        img->setEnabled(true);
        img->overrideSprite = e.icon;
      }
      currentURL1 = e.url;
    }
    currentIndex1 = (currentIndex1 + 1) % static_cast<int>(bannerData.size());
    co_await ft::waitReal(5.0);
  }
}

void CrossPromoClientController::ShowIcons(ScreeName s) {
  HideIcons();
  const int i = static_cast<int>(s);
  // The screen's number is the index into the table, so entries must stand in enum order; their
  // _screenName is not looked at. A screen without an entry keeps the last placement, and the
  // panel is still scaled up.
  if (i >= 0 && i <= 3 && i < static_cast<int>(_crossPromoModel.size())) {
    const CrossPromoModel& m = _crossPromoModel[i];
    if (_hideButton) _hideButton->setActive(m.hideButtonShowstatus == StatusOfCrossButtonShow::YES);
    if (auto* r = _CrossPromoPannel ? _CrossPromoPannel->getComponent<ft::RectTransform>() : nullptr) {
      place(*r, m);
      r->sizeDelta = m.iconSize;
    }
  }
  scale(_CrossPromoPannel.get(), 1);
}

void CrossPromoClientController::HideIcons() {
  scale(_CrossPromoPannel.get(), 0);
}

void CrossPromoClientController::ShowCustomBannerAd(ScreeName s) {
  HideCustomBannerAd();
  const int i = static_cast<int>(s);
  // Only the anchor and position of the entry are applied here; unlike ShowIcons, the banner
  // ignores iconSize and hideButtonShowstatus.
  if (i >= 0 && i <= 3 && i < static_cast<int>(_crossPromoBANNER.size()))
    if (auto* r = BannerAd ? BannerAd->getComponent<ft::RectTransform>() : nullptr)
      place(*r, _crossPromoBANNER[i]);
  scale(BannerAd.get(), 1);
}

void CrossPromoClientController::HideCustomBannerAd() {
  scale(BannerAd.get(), 0);
}

void CrossPromoClientController::HideBtnClick() {
  HideFlag = true;
  if (_CrossPromoPannel) _CrossPromoPannel->setActive(false);
  if (_hideButton) _hideButton->setActive(false);
  // The call is made by name, so the text has to stay the same as the name registered for the
  // method below.
  invoke("ShowIconsAfterHiddenInterval", 8.0f);
}

void CrossPromoClientController::ShowIconsAfterHiddenInterval() {
  HideFlag = false;
  if (_CrossPromoPannel) _CrossPromoPannel->setActive(true);
  if (_hideButton) _hideButton->setActive(true);
}

void CrossPromoClientController::OnClick() {
  // The address is empty before the first entry has been shown, or when the entry on show has
  // none; the click then does nothing.
  if (!currentURL.empty()) ft::World::current().device().openURL(currentURL);
}

void CrossPromoClientController::OnClickbanner() {
  if (!currentURL1.empty()) ft::World::current().device().openURL(currentURL1);
}

// These numbers index the placement tables, so reordering the screens means reordering the tables
// too.
[[maybe_unused]] static const bool kScreenNames =
    ft::registerEnum<ScreeName>({{"MainMenu", 0}, {"Loading", 1}, {"GamePlay", 2}, {"ItemSelection", 3}});
[[maybe_unused]] static const bool kStatusNames =
    ft::registerEnum<StatusOfCrossButtonShow>({{"NO", 0}, {"YES", 1}});

FT_RECORD(Icon_URL) {
  t.field("icon", &Icon_URL::icon);
  t.field("url", &Icon_URL::url);
  t.field("On", &Icon_URL::On);
  t.field("app", &Icon_URL::app);
}

FT_RECORD(CrossPromoModel) {
  t.field("_screenName", &CrossPromoModel::_screenName);
  t.field("hideButtonShowstatus", &CrossPromoModel::hideButtonShowstatus);
  t.field("iconPosition", &CrossPromoModel::iconPosition);
  t.field("iconSize", &CrossPromoModel::iconSize);
  t.field("anchor", &CrossPromoModel::anchor);
}

FT_COMPONENT(CrossPromoClientController) {
  t.field("IconData", &CrossPromoClientController::IconData);
  t.field("bannerData", &CrossPromoClientController::bannerData);
  t.field("_crossPromoModel", &CrossPromoClientController::_crossPromoModel);
  t.field("_crossPromoBANNER", &CrossPromoClientController::_crossPromoBANNER);
  // The members registered with runtimeField are state that the methods set as they run: the place
  // in each list, the current addresses and the hide flag.
  t.runtimeField("currentIndex", &CrossPromoClientController::currentIndex);
  t.runtimeField("currentIndex1", &CrossPromoClientController::currentIndex1);
  t.field("_crossPromoBtn", &CrossPromoClientController::_crossPromoBtn);
  t.field("_Bagde", &CrossPromoClientController::_Bagde);
  t.runtimeField("currentURL", &CrossPromoClientController::currentURL);
  t.runtimeField("currentURL1", &CrossPromoClientController::currentURL1);
  t.field("_CrossPromoPannel", &CrossPromoClientController::_CrossPromoPannel);
  t.field("_hideButton", &CrossPromoClientController::_hideButton);
  t.runtimeField("HideFlag", &CrossPromoClientController::HideFlag);
  t.field("BannerAd", &CrossPromoClientController::BannerAd);
  t.field("newGamesTile", &CrossPromoClientController::newGamesTile);
  t.method("ShowIcons", &CrossPromoClientController::ShowIcons);
  t.method("HideIcons", &CrossPromoClientController::HideIcons);
  t.method("ShowCustomBannerAd", &CrossPromoClientController::ShowCustomBannerAd);
  t.method("HideCustomBannerAd", &CrossPromoClientController::HideCustomBannerAd);
  t.method("HideBtnClick", &CrossPromoClientController::HideBtnClick);
  t.method("ShowIconsAfterHiddenInterval", &CrossPromoClientController::ShowIconsAfterHiddenInterval);
  t.method("OnClick", &CrossPromoClientController::OnClick);
  t.method("OnClickbanner", &CrossPromoClientController::OnClickbanner);
}

}  // namespace game
