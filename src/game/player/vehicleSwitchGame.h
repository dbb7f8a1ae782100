// A level driven in two vehicles: the first is driven to a first stop, a short cutscene plays, and
// the second, placed there facing back, is driven to a second stop. Each stop pays 100 cash.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class vehicleSwitchGame : public ft::Component {
 public:
  static inline ft::Ref<vehicleSwitchGame> instance;
  std::vector<ft::Ref<ft::GameObject>> vehicles_;  // 0 the first vehicle, 1 the second
  ft::Ref<ft::GameObject> cutscene_go;             // optional, shown at the first stop
  ft::Ref<ft::Transform> TransformsLevelStart;     // child L - 1: start pose of level L
  ft::Ref<ft::Transform> TransformsA;              // child L - 1: the first stop
  ft::Ref<ft::Transform> TransformsB;              // child L - 1: the second stop
  ft::Ref<ft::Transform> TransformsLevelThings;    // child L - 1: objects of level L
  ft::Ref<ft::Transform> checkCyl1;
  ft::Ref<ft::Transform> checkCyl2;
  int level = 1;
  // The level whose stages are child 0 of the stage holders: level L uses child L - firstLevel
  // (a pack whose switch levels come after others numbers them from there).
  int firstLevel = 1;

  static constexpr int kStopPay = 100;
  static constexpr float kCameraOffDelay = 1.111f;
  static constexpr float kSecondVehicleRaise = 1.3f;

  void awake() override;
  void start() override;

  void stoppedAtLocation();
  void next_2();
  void stoppedAtLocation2();
  void changeVehicle(int unused);
  void one1();

 private:
  ft::Transform* stageChild(const ft::Ref<ft::Transform>& parent) const;
  ft::Sequence afterStop();
  ft::Sequence releaseLater();
  // The first vehicle leaves and the tank fills (1.111 s after the first stop, or at once when the
  // cutscene is skipped before that).
  void leaveFirstVehicle();

  ft::SequenceHandle afterStop_;
  bool afterStopPending_ = false;
};

}  // namespace game
