#include "app/HeadlessDevice.h"

#include "platform/log.h"

namespace ft::app {

bool HeadlessDevice::openURL(std::string_view url) {
  if (!RecordingDevice::openURL(url)) return false;  // refused: RecordingDevice wrote the error line
  log::info("openURL (headless, not opened): {}", url);
  return true;
}

}  // namespace ft::app
