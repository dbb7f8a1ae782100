// On each tool mounted on a vehicle: while the tool is lowered, every field tile its trigger
// enters is worked once (renamed "tile1", given the tool's look and stage). When nine or fewer
// tiles remain, bouncing arrows mark the tiles still to do; the last tile passes the level.
#pragma once

#include "game/missions/FGLevel.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ft {
class Collider;
}

namespace game {

class fieldTrigger : public ft::Component {
 public:
  static constexpr int kFieldLayer = 24;
  static constexpr int kArrowsWhenLeft = 9;

  int textureNum_ = 0;
  ft::Material mat_;
  const ft::Sprite* sprite_ = nullptr;
  bool useMat = false;
  bool useSprite = false;
  bool resetCamera = false;
  float rDistance = 0.0f;
  float rHeight = 0.0f;
  float rAngle = 0.0f;
  childsN childTypeToEnable = decay;
  int myIndexChild = 100;
  int totalPieces = 80;
  int currentPieces = 0;
  bool once = false;

  void start() override;
  void onTriggerEnter(ft::Collider& other) override;

  // The stage a tool produces on a corn level or another.
  static int stageFor(childsN stage, bool corn);

 private:
  bool hasMat_ = false;
  void placeArrows();
};

}  // namespace game
