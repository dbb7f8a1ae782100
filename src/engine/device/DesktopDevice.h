// The desktop (Linux) form of the device services.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/ReachabilityProbe.h"
#include "platform/device.h"

namespace ft {

// Opens links with the desktop's handler (`xdg-open`), reports the machine's facts, and keeps the
// state that the window and the renderer act on (quit request, screen sleep, the current toast).
// Used from the main thread.
class DesktopDevice : public Device {
 public:
  // Seconds of real (unscaled) time; toasts expire on this clock.
  using Clock = std::function<double()>;

  // How long a toast stays on screen, in seconds of real time.
  static constexpr double kToastSeconds = 3.0;

  // `clock` defaults to a monotonic clock; pass the engine's real-time clock so that the renderer's
  // `nowSeconds` and the toasts' expiry are measured alike.
  DesktopDevice(std::string applicationIdentifier, std::string version, Clock clock = {});

  bool openURL(std::string_view url) override;
  void vibrate() override;
  std::string applicationIdentifier() const override { return identifier_; }
  std::string version() const override { return version_; }
  RuntimePlatform platform() const override { return RuntimePlatform::LinuxPlayer; }
  // No network interface up: not reachable. Otherwise, with a probe, the probe's last answer (the
  // interfaces' until it has one); without a probe, the interfaces'.
  NetworkReachability internetReachability() const override;
  // Probes `url` (the remote configuration's address, say) from now on.
  void setReachabilityProbe(const std::string& url);
  void quit() override { quitRequested_ = true; }
  bool quitRequested() const override { return quitRequested_; }
  int systemMemorySize() const override;
  void setScreenSleep(bool allowed) override { screenSleepAllowed_ = allowed; }
  void toast(std::string_view message) override;

  // What the game last asked for; true (the system's choice) until it asks.
  bool screenSleepAllowed() const { return screenSleepAllowed_; }
  // The toast to draw at `nowSeconds` (on the constructor's clock), if one has not expired yet.
  std::optional<std::string> currentToast(double nowSeconds) const;

 private:
  std::string identifier_;
  std::string version_;
  Clock clock_;
  bool quitRequested_ = false;
  bool screenSleepAllowed_ = true;
  std::unique_ptr<ReachabilityProbe> probe_;
  std::string toastMessage_;
  double toastExpiresAt_ = 0.0;
};

}  // namespace ft
