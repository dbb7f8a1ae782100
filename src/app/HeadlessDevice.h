// The device of a headless run: records every call like RecordingDevice and never opens anything,
// but writes each link the game opens as an information line, so a run's log shows it.
#pragma once

#include <string_view>

#include "engine/device/RecordingDevice.h"

namespace ft::app {

class HeadlessDevice final : public RecordingDevice {
 public:
  bool openURL(std::string_view url) override;
};

}  // namespace ft::app
