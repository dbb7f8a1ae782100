// The intro splash: a still, then the intro clip, then the audio object, then the next scene.
#pragma once

#include <string>

#include "platform/object.h"

namespace game {

class LsControlScript : public ft::Component {
 public:
  ft::Ref<ft::GameObject> Beforevid;     // shown first
  ft::Ref<ft::GameObject> audioManager;  // switched on just before the scene load
  ft::Ref<ft::GameObject> ViddeoIntro;   // the intro clip object
  float _WaitTime = 0;                   // seconds from the intro's start to hiding Beforevid
  std::string _SceneName;
  bool async = false;
  float Videotime = 5;  // seconds the intro runs after Beforevid is hidden

  void start() override;
};

}  // namespace game
