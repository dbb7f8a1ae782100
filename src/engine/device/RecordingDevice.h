// A device for tests: records every call and answers with values the test sets.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"

namespace ft {

class RecordingDevice : public Device {
 public:
  // Links pass the same scheme check as on the desktop; a refused one is recorded in refusedUrls(),
  // written as an error line and answered with false. Nothing is opened.
  bool openURL(std::string_view url) override;
  void vibrate() override { ++vibrations_; }
  std::string applicationIdentifier() const override { return identifier_; }
  std::string version() const override { return version_; }
  RuntimePlatform platform() const override { return platform_; }
  NetworkReachability internetReachability() const override { return reachability_; }
  void quit() override { ++quitCalls_; }
  bool quitRequested() const override { return quitCalls_ > 0; }
  int systemMemorySize() const override { return memoryMegabytes_; }
  void setScreenSleep(bool allowed) override { screenSleepCalls_.push_back(allowed); }
  void toast(std::string_view message) override { toasts_.emplace_back(message); }

  // The answers; the defaults describe a desktop on a local network.
  void setApplicationIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  void setVersion(std::string version) { version_ = std::move(version); }
  void setPlatform(RuntimePlatform platform) { platform_ = platform; }
  void setInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }
  void setSystemMemorySize(int megabytes) { memoryMegabytes_ = megabytes; }

  // What was asked, in call order.
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  const std::vector<std::string>& refusedUrls() const { return refusedUrls_; }
  int vibrations() const { return vibrations_; }
  const std::vector<std::string>& toasts() const { return toasts_; }
  int quitCalls() const { return quitCalls_; }
  // Every setScreenSleep() argument; the last one is the current wish.
  const std::vector<bool>& screenSleepCalls() const { return screenSleepCalls_; }

 private:
  std::string identifier_ = "org.fieldtown.test";
  std::string version_ = "0.0.0";
  RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
  int memoryMegabytes_ = 4096;

  std::vector<std::string> openedUrls_;
  std::vector<std::string> refusedUrls_;
  int vibrations_ = 0;
  std::vector<std::string> toasts_;
  int quitCalls_ = 0;
  std::vector<bool> screenSleepCalls_;
};

}  // namespace ft
