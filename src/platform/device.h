// Device services: links, vibration, application facts, reachability, quit, toasts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ft {

enum class RuntimePlatform { LinuxPlayer, Android, Editor };
enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
 public:
  virtual ~Device() = default;

  // Opens a link. Only the schemes https, http, mailto and market are opened; any other link is
  // refused with an error line and false is returned.
  virtual bool openURL(std::string_view url) = 0;
  virtual void vibrate() = 0;
  virtual std::string applicationIdentifier() const = 0;
  virtual std::string version() const = 0;
  virtual RuntimePlatform platform() const = 0;
  virtual NetworkReachability internetReachability() const = 0;
  // Asks the application to quit at the end of the current frame.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  // Physical memory in megabytes.
  virtual int systemMemorySize() const = 0;
  // Whether the screen may dim and sleep while the game runs.
  virtual void setScreenSleep(bool allowed) = 0;
  // A short message shown over the game (on the desktop: an on-screen line for a few seconds).
  virtual void toast(std::string_view message) = 0;
};

// True when `url` has one of the schemes a link may be opened with.
bool isAllowedUrlScheme(std::string_view url);

// The scheme of `url` (the text before the first ':') when it is well formed (a letter, then
// letters, digits, '+', '-' or '.'; at most 32 characters), else an empty view. Safe to log.
std::string_view urlScheme(std::string_view url);

}  // namespace ft
