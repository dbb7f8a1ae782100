/*
 * Hands control from one vehicle to another and keeps the cameras in step. changeVehicle is the
 * centre: it parks the car driven so far, records the new one in the kit camera and in driven_,
 * releases it and aims the chase camera at it. park and release are opposites, switching engine,
 * control and the frozen body together. awake picks currentVehicle from the saved selection and
 * may start driving it at once. exitPose stands apart and only computes where a walker can get
 * out.
 */
#include "game/player/controller_kit_qdk.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The car kit's own body is preferred, since the kit may sit on a child of the vehicle. Without
// one, the Rigidbody on the object itself is used, so an object with no car kit can still be
// frozen; with no body at all nothing happens.
ft::Rigidbody* bodyOf(ft::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  if (ft::CarController* car = controller_kit_qdk::carOf(vehicle))
    if (ft::Rigidbody* rb = car->rigidbody()) return rb;
  return vehicle->getComponent<ft::Rigidbody>();
}

void setFrozen(ft::GameObject* vehicle, bool frozen) {
  if (ft::Rigidbody* rb = bodyOf(vehicle)) rb->isKinematic = frozen;
}

// The walker's clearance at a spot it gets out onto, and how far above and below the spot the
// ground is looked for.
constexpr float kWalkerRadius = 0.4f;
constexpr float kWalkerReach = 1.8f;
constexpr float kGroundSearch = 3.0f;
constexpr float kDefaultDoorSide = -1.9f;
constexpr float kStepHeight = 0.4f;  // a kerb is 0.15 m

ft::Sequence waitForVehicleSettings() {
  co_await ft::waitUntil([] { return ft::VehicleSettings::instance() != nullptr; });
}
}  // namespace

ft::CarController* controller_kit_qdk::carOf(ft::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  // The object itself is tried before its children, so a kit on the root wins over one further
  // down.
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

controller_kit_qdk::ExitPose controller_kit_qdk::exitPose(const ft::GameObject& vehicle, float lift) {
  const ft::Transform& body = vehicle.transform();
  const float yaw = body.eulerAngles().y;
  // The door offset is taken in the vehicle's own axes: x to the side, z along its length.
  const glm::vec3 door = [&] {
    if (const ft::Transform* d = body.find("doorPS")) return d->localPosition();
    return glm::vec3(kDefaultDoorSide, 0.0f, 0.0f);
  }();
  // Along the vehicle's heading and its sides only: a car that came to rest tilted still lets
  // the walker out upright onto the ground.
  const float rad = glm::radians(yaw);
  // Both directions are flat and come from the yaw alone. At yaw 0 forward is (0, 0, 1) and right
  // is (1, 0, 0); at yaw 90 forward is (1, 0, 0) and right is (0, 0, -1).
  const glm::vec3 fwd(std::sin(rad), 0.0f, std::cos(rad)), right(fwd.z, 0.0f, -fwd.x);
  const float length = std::max(std::abs(door.z) + 3.0f, 3.2f);
  // Spots are tried in this order as (side, forward) pairs. With the default door they are (-1.9,
  // 0), (1.9, 0), (0, 3.2) and (0, -3.2); a door 1 m ahead of the centre makes the last two 4 m.
  const glm::vec2 spots[] = {{door.x, door.z}, {-door.x, door.z}, {0.0f, length}, {0.0f, -length}};
  const glm::vec3 centre = body.position();
  // The ground the vehicle stands on: the first thing below it that is not a body.
  float groundHeight = body.transformPoint(door).y;
  // The ray starts 1 m above the centre and ends 3 m below it. Taking the first hit without a body
  // relies on the hits coming nearest first. If there is none, the height of the door stands in.
  for (const ft::RaycastHit& h :
       ft::Physics::raycastAll(centre + glm::vec3(0.0f, 1.0f, 0.0f), {0, -1, 0}, 1.0f + kGroundSearch,
                               ft::kDefaultRaycastLayers, ft::QueryTriggers::Ignore))
    if (!h.collider->attachedRigidbody()) {
      groundHeight = h.point.y;
      break;
    }
  std::optional<glm::vec3> first;
  for (const glm::vec2& s : spots) {
    glm::vec3 at = centre + right * s.x + fwd * s.y;
    at.y = groundHeight;
    // The search runs from 3 m above the vehicle's ground to 3 m below it. It may therefore meet a
    // roof or a car first, which the height and body tests below turn down.
    const glm::vec3 from = at + glm::vec3(0.0f, kGroundSearch, 0.0f);
    auto ground = ft::Physics::raycast(from, {0, -1, 0}, 2.0f * kGroundSearch, ft::kDefaultRaycastLayers,
                                       ft::QueryTriggers::Ignore);
    if (ground) at.y = ground->point.y;
    // Kept before any test, so the door spot is there to fall back on even when it is rejected.
    // The first pass always sets it, which is why it can be read after the loop without a check.
    if (!first) first = at;
    // Ground is the street or a pavement about as high as the vehicle's ground: not a body (a
    // car, the vehicle itself), not a roof or a wall top.
    if (!ground || ground->collider->attachedRigidbody() || std::abs(at.y - groundHeight) > kStepHeight)
      continue;
    // Room to stand: nothing solid in the walker's body between its knees and its head.
    const glm::vec3 low = at + glm::vec3(0.0f, kWalkerRadius + 0.3f, 0.0f);
    // Two spheres stand in for the body: the lower is centred 0.7 m up and covers 0.3 to 1.1 m,
    // the upper is centred 1.4 m up and covers 1.0 to 1.8 m. Starting at 0.3 m keeps the ground
    // itself out of the test.
    const glm::vec3 high = at + glm::vec3(0.0f, kWalkerReach - kWalkerRadius, 0.0f);
    if (ft::Physics::checkSphere(low, kWalkerRadius, ft::kAllLayers, ft::QueryTriggers::Ignore) ||
        ft::Physics::checkSphere(high, kWalkerRadius, ft::kAllLayers, ft::QueryTriggers::Ignore))
      continue;
    // The lift is added only now, so the tests above work with the true ground height.
    return {at + glm::vec3(0.0f, lift, 0.0f), yaw};
  }
  return {*first + glm::vec3(0.0f, lift, 0.0f), yaw};
}

void controller_kit_qdk::awake() {
  instance = this;
  if (zCont) startSequence(waitForVehicleSettings());
  if (vehicles) {
    const int index = playerPrefz::getCurrentGun();
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. With three vehicles, 0 to 2 are accepted.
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
  // Aims the chase camera at the chosen vehicle even when the level does not begin in it.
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
  // The kit camera's car comes first; driven_ serves scenes where that camera is absent or holds
  // no car.
  if (qdkCam && qdkCam->playerCar) return qdkCam->playerCar.get();
  return driven_.get();
}

void controller_kit_qdk::changeVehicle(ft::GameObject* g) {
  // Checked before anything is touched, so a call without a vehicle leaves the present car
  // running.
  if (!g) {
    ft::log::error("controller_kit_qdk.changeVehicle: no vehicle given");
    return;
  }
  // The car driven so far keeps its place until it is chosen again.
  if (ft::CarController* before = drivenCar()) park(&before->gameObject());
  ft::log::info("G: {}", g->name());
  ft::CarController* car = carOf(g);
  if (!car) ft::log::error("controller_kit_qdk.changeVehicle: {} has no CarController", g->path());
  // The previous car had to be parked before this, since drivenCar reads the very references
  // replaced here. Choosing the same car again parks it and then releases it. A vehicle without a
  // CarController empties both references, yet its body is still released and the camera follows
  // it.
  if (qdkCam) qdkCam->setPlayerCar(car);
  driven_ = car;
  release(g);
  if (VehicleCamera* cam = chaseCamera()) cam->target = &g->transform();
  if (FGLevel* level = partner::active(FGLevel::instance)) level->beforeSelect();
}

void controller_kit_qdk::startCarLevel(ft::GameObject* vehicle) {
  changeVehicle(vehicle);
  // Switched on after changeVehicle, so the chase camera already has its new target when its
  // object becomes active.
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
  // Only the cameras go off; the car keeps its engine, control and body state until disableCar or
  // another changeVehicle parks it.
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
  // Works on currentVehicle, which changeVehicle does not update, so this need not be the car
  // being driven. The same holds for breakForAWhile and changeVehicleSpeed.
  setFrozen(currentVehicle.get(), !val);
}

void controller_kit_qdk::stopThisCar(ft::GameObject* go) {
  ft::CarController* car = carOf(go);
  if (!car) return;
  // release does not reset these two values, so starting the car again does not by itself take the
  // brake off.
  car->brakeInput = kFullStop;
  car->brakeTorque = kFullStop;
}

void controller_kit_qdk::breakForAWhile() {
  ft::GameObject* v = currentVehicle.get();
  if (!v) return;
  park(v);
  // Leaves the engine running and control on, whatever their state was before the call.
  release(v);
  // Freezing and releasing within one frame leaves no step in between, so the motion is taken
  // out of the body here; otherwise the tractor would roll on with the tool attached.
  if (ft::Rigidbody* rb = bodyOf(v)) {
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
  }
}

void controller_kit_qdk::setVehicleCamera(ft::GameObject* g) {
  // A null argument clears the target instead of keeping the old one.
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
  // The two overloads need different registered names: the plain one takes the vehicle's number,
  // the "With" one the object itself.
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
