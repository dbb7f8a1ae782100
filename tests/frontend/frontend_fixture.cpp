#include "frontend_fixture.h"

namespace fttest {

bool registerFakeAdsManager() {
  static const bool done = [] {
    if (ft::findComponentType("ZEPAdsManager")) return false;
    return ft::registerComponent<FakeAdsManager>(
        "ZEPAdsManager", [](ft::ComponentTypeBuilder<FakeAdsManager>& t) {
          t.method("ShowInterstitial", &FakeAdsManager::ShowInterstitial);
          t.method("showBanners", &FakeAdsManager::showBanners);
          t.method("ShowRewardedVideo", &FakeAdsManager::ShowRewardedVideo);
        });
  }();
  return done;
}

}  // namespace fttest
