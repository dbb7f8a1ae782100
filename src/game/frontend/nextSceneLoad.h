// A start-up loader: shows a loading screen and loads a named scene three seconds later.
#pragma once

#include <string>

#include "platform/object.h"

namespace game {

class nextSceneLoad : public ft::Component {
 public:
  ft::Ref<ft::GameObject> loadingSCreen;
  std::string _SceneName;
  bool async = false;

  void start() override;
};

}  // namespace game
