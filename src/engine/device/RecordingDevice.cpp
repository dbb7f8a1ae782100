/*
 * openURL() sorts each link into the opened or the refused list by the shared link check, and logs
 * a refused link's scheme at most.
 */
#include "engine/device/RecordingDevice.h"

#include "platform/log.h"

namespace ft {

bool RecordingDevice::openURL(std::string_view url) {
  if (!isAllowedUrlScheme(url)) {
    refusedUrls_.emplace_back(url);
    std::string_view scheme = urlScheme(url);
    if (scheme.empty())
      log::error("openURL: refused a link without a well-formed scheme");
    else
      log::error("openURL: refused a link with scheme '{}'", scheme);
    return false;
  }
  openedUrls_.emplace_back(url);
  return true;
}

}  // namespace ft
