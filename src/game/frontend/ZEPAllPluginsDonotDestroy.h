// Keeps the plug-in object of the start-up scene (ads, analytics, the new-games canvas) alive
// across every scene load.
#pragma once

#include "platform/object.h"

namespace game {

class ZEPAllPluginsDonotDestroy : public ft::Component {
 public:
  void start() override;
};

}  // namespace game
