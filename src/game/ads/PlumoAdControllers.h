// The first network's five format controllers, owned by PluMoAds: plain objects (not components),
// each with its ad unit, an availability flag and the network's ad it loaded. Their network events
// come through PluMoAds, which hands them to the main loop first.
#pragma once

#include <string>

#include "platform/ads.h"

namespace game {

class PluMoAds;

// What the controllers share: the network, the owner that receives the events, the unit.
class PlumoAdController {
 public:
  PlumoAdController(PluMoAds& owner, std::string unit) : owner_(owner), _adUnitId(std::move(unit)) {}
  virtual ~PlumoAdController() = default;
  const std::string& unit() const { return _adUnitId; }
  ft::PlumoSdk::AdId adId() const { return ad_; }
  virtual void LoadAd() = 0;
  virtual void ShowAd() = 0;
  void DestroyAd();

 protected:
  ft::PlumoSdk* sdk() const;
  PluMoAds& owner_;
  std::string _adUnitId;
  ft::PlumoSdk::AdId ad_ = 0;
  int generation_ = 0;  // grows with every ad the controller makes
};

// The standard banner and the medium rectangle: one view each, loaded once, shown and hidden.
class BannerAdController : public PlumoAdController {
 public:
  BannerAdController(PluMoAds& owner, std::string unit, ft::BannerPosition position, bool rect = false)
      : PlumoAdController(owner, std::move(unit)), _bannerPosition(position), rect_(rect) {}
  bool IsAvailable = false;
  ft::BannerPosition _bannerPosition;
  void LoadAd() override;
  void ShowAd() override;
  void HideAd();
  void CreateBannerView();

 private:
  const char* label() const { return rect_ ? "Rect banner" : "Banner"; }
  bool rect_;
};

class RectBannerAdController : public BannerAdController {
 public:
  RectBannerAdController(PluMoAds& owner, std::string unit, ft::BannerPosition position)
      : BannerAdController(owner, std::move(unit), position, true) {}
};

class InterstitialAdController : public PlumoAdController {
 public:
  using PlumoAdController::PlumoAdController;
  bool IsInterAvailable = false;
  void LoadAd() override;
  void ShowAd() override;
};

class RewardedAdController : public PlumoAdController {
 public:
  using PlumoAdController::PlumoAdController;
  bool IsAvailable = false;
  void LoadAd() override;
  void ShowAd() override { (void)Show(); }
  bool Show();  // true when it asked the network to show
};

class RewardedInterstitialAdController : public PlumoAdController {
 public:
  using PlumoAdController::PlumoAdController;
  bool IsAvailable = false;
  void LoadAd() override;
  void ShowAd() override;

 private:
  bool held_ = false;  // an ad is held (forgotten when dismissed or when it fails to present)
};

}  // namespace game
