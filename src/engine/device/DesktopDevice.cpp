#include "engine/device/DesktopDevice.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"

extern char** environ;

namespace ft {
namespace {

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the child on a thread of its own, so that it never lingers as a zombie and no SIGCHLD
// handler is needed. Waiting for this one pid leaves other children's statuses to their owners.
void reapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error& e) {
    log::error("openURL: could not start a thread to wait for xdg-open (pid {}): {}", pid, e.what());
  }
}

}  // namespace

DesktopDevice::DesktopDevice(std::string applicationIdentifier, std::string version, Clock clock)
    : identifier_(std::move(applicationIdentifier)),
      version_(std::move(version)),
      clock_(clock ? std::move(clock) : Clock(monotonicSeconds)) {}

bool DesktopDevice::openURL(std::string_view url) {
  if (!isAllowedUrlScheme(url)) {
    // Only the scheme is named: the rest of a link may carry addresses or tokens.
    std::string_view scheme = urlScheme(url);
    if (scheme.empty())
      log::error("openURL: refused a link without a well-formed scheme");
    else
      log::error("openURL: refused a link with scheme '{}'", scheme);
    return false;
  }
  // The link is one argv element, never shell text. An allowed link starts with a letter, so
  // xdg-open cannot take it for an option.
  std::string program = "xdg-open";
  std::string link(url);
  char* argv[] = {program.data(), link.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log::error("openURL: could not start xdg-open to open a {} link: {}", urlScheme(url), std::strerror(rc));
    return false;
  }
  reapInBackground(pid);
  return true;
}

void DesktopDevice::vibrate() {
  log::info("vibrate");
}

NetworkReachability DesktopDevice::internetReachability() const {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    log::error("internetReachability: could not list the network interfaces: {}", std::strerror(errno));
    return NetworkReachability::NotReachable;
  }
  bool reachable = false;
  for (ifaddrs* i = list; i != nullptr && !reachable; i = i->ifa_next) {
    if (i->ifa_addr == nullptr) continue;
    int family = i->ifa_addr->sa_family;
    bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
    reachable = up && !(i->ifa_flags & IFF_LOOPBACK) && (family == AF_INET || family == AF_INET6);
  }
  ::freeifaddrs(list);
  if (reachable && probe_)
    if (std::optional<bool> answer = probe_->lastAnswer()) reachable = *answer;
  return reachable ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void DesktopDevice::setReachabilityProbe(const std::string& url) {
  probe_.reset();
  if (!url.empty()) probe_ = std::make_unique<ReachabilityProbe>(ReachabilityProbe::Options{url});
}

int DesktopDevice::systemMemorySize() const {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    log::error("systemMemorySize: the system did not report its memory size");
    return 0;
  }
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

void DesktopDevice::toast(std::string_view message) {
  toastMessage_ = std::string(message);
  toastExpiresAt_ = clock_() + kToastSeconds;
  log::info("toast: {}", message);
}

std::optional<std::string> DesktopDevice::currentToast(double nowSeconds) const {
  if (toastMessage_.empty() || nowSeconds >= toastExpiresAt_) return std::nullopt;
  return toastMessage_;
}

}  // namespace ft
