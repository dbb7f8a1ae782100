// The distance read-out to the current target in whole metres, an optional fill bar coloured from
// red (far) to green (near), and an optional rule that passes the level on arrival.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class distanceNavBar : public ft::Component {
 public:
  int distance = 0;       // shown, whole metres
  float nearest = 0.0f;   // closeness, 1 - dist / offset
  float offset = 100.0f;  // the largest distance seen so far, never below 100
  ft::Ref<ft::GameObject> navBarParent;
  ft::Ref<ft::Image> bar_;
  ft::Ref<ft::Text> text_;
  ft::Ref<ft::Transform> myTransform;  // the tracked body
  ft::Ref<ft::Transform> destination;  // the current target
  bool barFeature = false;
  bool levelCompOnDistance = false;
  float distComp = 0.0f;  // arrival radius, metres
  float dist = 0.0f;      // distance of the last frame, metres

  void enableFeature_bar();
  void enableFeature_levelComp(float d);

  void start() override;
  void update() override;

 private:
  void showBar(bool on);
};

}  // namespace game
