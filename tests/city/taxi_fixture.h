// A small taxi world: the HUD, the level controller and its clock, the cutscene controller with one
// group of cutscenes per level, the taxi host with two walkers, two vehicles, the two markers and
// level children built by each test.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "game/city/levelTransFlyTaxi.h"
#include "game/city/taxiMarker.h"
#include "game/city/taxi_game_flow.h"
#include "game/player/controller_kit_qdk.h"
#include "game/presentation/cutsceneController.h"
#include "roster/roster_fixture.h"

namespace game::test {

class TaxiWorld : public RosterWorld {
 protected:
  explicit TaxiWorld(int level = 1) : RosterWorld(level) {
    addLevel();
    ft::GameObject& t = object("Timer");
    timer = &t.addComponent<timeController>();
    timer->startTimerLevel(100);
    hud->objectivePanel = &dormant("Objective");
  }

  // The cutscene controller; group g (level g + 1) holds counts[g] cutscenes, each with a camera
  // mount as child 0 at (0, 10 + 10 * i, 0).
  cutsceneController& addCutscenes(const std::vector<int>& counts) {
    ft::GameObject& root = dormant("Cutscenes");
    cutCam = &object("CutsceneCam", {}, &root.transform());
    ft::GameObject& levels = object("Levels", {}, &root.transform());
    for (std::size_t g = 0; g < counts.size(); ++g) {
      ft::GameObject& group = object("Group" + std::to_string(g + 1), {}, &levels.transform());
      for (int i = 0; i < counts[g]; ++i) {
        ft::GameObject& c = object(fmt::format("Cut{}", i), {}, &group.transform());
        object("Mount", {0, 10.0f + 10.0f * i, 0}, &c.transform());
        c.setActive(false);
      }
    }
    skip = &object("Skip", {}, &root.transform());
    auto& ctl = root.addComponent<cutsceneController>();
    ctl.cam = cutCam;
    ctl.levelsObjects = &levels.transform();
    ctl.skipButton = skip;
    root.setActive(true);
    cuts = &ctl;
    return ctl;
  }

  // The host with two walkers, two vehicles (each with a "doorPS" point 2 m to its left), the
  // markers, and `levels` level children whose engines `setUp` fills.
  void addHost(int levels, const std::function<void(int, ft::GameObject&, levelTransFlyTaxi*)>& setUp) {
    ft::GameObject& walkers = object("Walkers");
    for (int i = 0; i < 2; ++i)
      w.push_back(&walker(fmt::format("W{}", i), {i * 4.0f, 0, -30}, &walkers.transform()));
    ft::GameObject& fleet = object("Vehicles");
    for (int i = 0; i < 2; ++i) {
      ft::GameObject& c = car(fmt::format("V{}", i), {i * 8.0f, 0, 0}, &fleet.transform());
      object("doorPS", c.transform().position() + glm::vec3(-2.0f, -0.4f, 0), &c.transform());
      v.push_back(&c);
    }
    auto& kit = object("Kit").addComponent<controller_kit_qdk>();
    kit.qdkCam1 = &object("KitCam");
    kit.qdkCam = &kit.qdkCam1->addComponent<ft::CarCamera>();
    walkRig = &object("WalkRig");
    driveRig = &object("DriveRig");
    markerP = &marker("MarkerPlayer", false);
    markerV = &marker("MarkerVehicle", true);
    ft::GameObject& hostObj = dormant("TaxiFlow");
    for (int l = 0; l < levels; ++l) {
      ft::GameObject& lc = object("Level" + std::to_string(l + 1), {}, &hostObj.transform());
      levelTransFlyTaxi* eng = nullptr;
      setUp(l + 1, lc, eng);
    }
    host = &hostObj.addComponent<taxi_game_flow>();
    host->players_ = &walkers.transform();
    host->vehicles_ = &fleet.transform();
    host->cams_ = {walkRig, driveRig};
    host->triggerPlayer = markerP;
    host->triggerVehicle = markerV;
    host->patientCountText = &object("Counter").addComponent<ft::Text>();
    hostObj.setActive(true);
  }

  ft::GameObject& marker(const std::string& name, bool forVehicle) {
    ft::BoxCollider& b = trigger(name, {0, -50, 0}, {3, 3, 3}, "Untagged");
    b.gameObject().addComponent<taxiMarker>().forVehicle = forVehicle;
    b.gameObject().setActive(false);
    return b.gameObject();
  }
  // A point under `parent` (a step's place, a trigger child, a sub-point).
  ft::Transform& point(const std::string& name, glm::vec3 p, ft::GameObject& parent) {
    return object(name, p, &parent.transform()).transform();
  }
  levelTransFlyTaxi& engine() { return *host->currentLevScr; }

  // Puts the body into the marker it waits for, lets the trigger report, and takes it out again.
  void arrive(ft::GameObject& body, ft::GameObject& mark) {
    glm::vec3 p = mark.transform().position();
    p.y = body.getComponent<ft::CarController>() ? 0.9f : 1.05f;  // standing on the ground
    body.transform().setPosition(p);
    if (auto* rb = body.getComponent<ft::Rigidbody>()) rb->setVelocity(glm::vec3(0.0f));
    frames(3);
  }
  bool walking(int i) const {
    return w[static_cast<std::size_t>(i)]->getComponent<Character_Controller>()->enabled();
  }

  timeController* timer = nullptr;
  cutsceneController* cuts = nullptr;
  ft::GameObject *cutCam = nullptr, *skip = nullptr;
  std::vector<ft::GameObject*> w, v;
  ft::GameObject *walkRig = nullptr, *driveRig = nullptr, *markerP = nullptr, *markerV = nullptr;
  taxi_game_flow* host = nullptr;
};

}  // namespace game::test
