#include "game/player/controller_kit_qdk.h"

#include "game/core/playerPrefz.h"
#include "game/frontend/partnerCalls.h"
#include "game/missions/FGLevel.h"
#include "game/utils/VehicleCamera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

ft::Ref<controller_kit_qdk> controller_kit_qdk::instance;

namespace {
// A brake input and torque far above anything the kit tunes for: the wheels lock at once.
constexpr float kFullStop = 100000000.0f;

ft::Rigidbody* bodyOf(ft::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  if (ft::CarController* car = controller_kit_qdk::carOf(vehicle))
    if (ft::Rigidbody* rb = car->rigidbody()) return rb;
  return vehicle->getComponent<ft::Rigidbody>();
}

void setFrozen(ft::GameObject* vehicle, bool frozen) {
  if (ft::Rigidbody* rb = bodyOf(vehicle)) rb->isKinematic = frozen;
}

ft::Sequence waitForVehicleSettings() {
  co_await ft::waitUntil([] { return ft::VehicleSettings::instance() != nullptr; });
}
}  // namespace

ft::CarController* controller_kit_qdk::carOf(ft::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  if (auto* car = vehicle->getComponent<ft::CarController>()) return car;
  return vehicle->getComponentInChildren<ft::CarController>(true);
}

void controller_kit_qdk::park(ft::GameObject* vehicle) {
  if (ft::CarController* car = carOf(vehicle)) {
    car->killEngine();
    car->canControl = false;
  }
  setFrozen(vehicle, true);
}

void controller_kit_qdk::release(ft::GameObject* vehicle) {
  if (ft::CarController* car = carOf(vehicle)) {
    car->startEngine();
    car->canControl = true;
  }
  setFrozen(vehicle, false);
}

void controller_kit_qdk::awake() {
  instance = this;
  if (zCont) startSequence(waitForVehicleSettings());
  if (vehicles) {
    const int index = playerPrefz::getCurrentGun();
    if (index >= 0 && static_cast<std::size_t>(index) < vehicles->childCount()) {
      currentVehicle = &vehicles->child(static_cast<std::size_t>(index))->gameObject();
    } else {
      currentVehicle.reset();
      ft::log::error("controller_kit_qdk: the selected vehicle {} is not among the {} vehicles of {}", index,
                     vehicles->childCount(), vehicles->gameObject().path());
    }
  }
  if (startFromCar) {
    EnableDisable_camera(true);
    changeVehicle(currentVehicle.get());
  }
  if (currentVehicle)
    if (VehicleCamera* cam = chaseCamera()) cam->target = &currentVehicle->transform();
}

void controller_kit_qdk::onDestroy() {
  if (instance.get() == this) instance.reset();
}

VehicleCamera* controller_kit_qdk::chaseCamera() const {
  if (!vehicleCamera) return nullptr;
  if (auto* cam = vehicleCamera->getComponent<VehicleCamera>()) return cam;
  return vehicleCamera->getComponentInChildren<VehicleCamera>(true);
}

ft::CarController* controller_kit_qdk::drivenCar() const {
  if (qdkCam && qdkCam->playerCar) return qdkCam->playerCar.get();
  return driven_.get();
}

void controller_kit_qdk::changeVehicle(ft::GameObject* g) {
  if (!g) {
    ft::log::error("controller_kit_qdk.changeVehicle: no vehicle given");
    return;
  }
  // The car driven so far keeps its place until it is chosen again.
  if (ft::CarController* before = drivenCar()) park(&before->gameObject());
  ft::log::info("G: {}", g->name());
  ft::CarController* car = carOf(g);
  if (!car) ft::log::error("controller_kit_qdk.changeVehicle: {} has no CarController", g->path());
  if (qdkCam) qdkCam->setPlayerCar(car);
  driven_ = car;
  release(g);
  if (VehicleCamera* cam = chaseCamera()) cam->target = &g->transform();
  if (FGLevel* level = partner::active(FGLevel::instance)) level->beforeSelect();
}

void controller_kit_qdk::startCarLevel(ft::GameObject* vehicle) {
  changeVehicle(vehicle);
  EnableDisable_camera(true);
}

void controller_kit_qdk::startCarLevel(int number) {
  if (!vehicles || number < 0 || static_cast<std::size_t>(number) >= vehicles->childCount()) {
    ft::log::error("controller_kit_qdk.startCarLevel: there is no vehicle {}", number);
    return;
  }
  startCarLevel(&vehicles->child(static_cast<std::size_t>(number))->gameObject());
}

void controller_kit_qdk::endCarLevel() {
  EnableDisable_camera(false);
}

void controller_kit_qdk::EnableDisable_camera(bool val) {
  if (qdkCam1) qdkCam1->setActive(val);
  if (vehicleCamera) vehicleCamera->setActive(val);
}

void controller_kit_qdk::disableCar(ft::GameObject* playerCar) {
  park(playerCar);
}

void controller_kit_qdk::carActive(bool val) {
  setFrozen(currentVehicle.get(), !val);
}

void controller_kit_qdk::stopThisCar(ft::GameObject* go) {
  ft::CarController* car = carOf(go);
  if (!car) return;
  car->brakeInput = kFullStop;
  car->brakeTorque = kFullStop;
}

void controller_kit_qdk::breakForAWhile() {
  ft::GameObject* v = currentVehicle.get();
  if (!v) return;
  park(v);
  release(v);
  // Freezing and releasing within one frame leaves no step in between, so the motion is taken
  // out of the body here; otherwise the tractor would roll on with the tool attached.
  if (ft::Rigidbody* rb = bodyOf(v)) {
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
  }
}

void controller_kit_qdk::setVehicleCamera(ft::GameObject* g) {
  if (VehicleCamera* cam = chaseCamera()) cam->target = g ? &g->transform() : nullptr;
}

void controller_kit_qdk::resetCamVehicle(float distance, float height, float angle) {
  if (VehicleCamera* cam = chaseCamera()) cam->resetCam(distance, height, angle);
}

void controller_kit_qdk::changeVehicleSpeed(float tor, float speed) {
  if (ft::CarController* car = carOf(currentVehicle.get())) {
    car->engineTorque = tor;
    car->maxspeed = speed;
  }
}

FT_COMPONENT(controller_kit_qdk) {
  t.staticField("instance", &controller_kit_qdk::instance);
  t.field("zCont", &controller_kit_qdk::zCont);
  t.field("qdkCam1", &controller_kit_qdk::qdkCam1);
  t.field("qdkCam", &controller_kit_qdk::qdkCam);
  t.field("vehicleCamera", &controller_kit_qdk::vehicleCamera);
  t.field("currentVehicle", &controller_kit_qdk::currentVehicle);
  t.field("vehicles", &controller_kit_qdk::vehicles);
  t.field("startFromCar", &controller_kit_qdk::startFromCar);
  t.method("changeVehicle", &controller_kit_qdk::changeVehicle);
  t.method("startCarLevel",
           static_cast<void (controller_kit_qdk::*)(int)>(&controller_kit_qdk::startCarLevel));
  t.method("startCarLevelWith",
           static_cast<void (controller_kit_qdk::*)(ft::GameObject*)>(&controller_kit_qdk::startCarLevel));
  t.method("endCarLevel", &controller_kit_qdk::endCarLevel);
  t.method("EnableDisable_camera", &controller_kit_qdk::EnableDisable_camera);
  t.method("disableCar", &controller_kit_qdk::disableCar);
  t.method("carActive", &controller_kit_qdk::carActive);
  t.method("stopThisCar", &controller_kit_qdk::stopThisCar);
  t.method("breakForAWhile", &controller_kit_qdk::breakForAWhile);
  t.method("setVehicleCamera", &controller_kit_qdk::setVehicleCamera);
}

}  // namespace game
