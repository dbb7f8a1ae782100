// Stand-ins for the partners the deliveries and the vehicle dispatcher reach by name: the farm
// level's record (FGLevel) and the farming controller come with the farming missions, the fuel
// store with the economy, the tank mission with its family. Each answers only while the game has
// no component of that name; tests read and write the level record through its field names, so
// they hold for the real record too.
#pragma once

#include <string>
#include <string_view>

#include "../roster/roster_fixture.h"
#include "platform/reflect.h"

namespace game::test {

class FarmLevelRecordStandIn : public PartnerStandIn {
 public:
  ft::Ref<ft::GameObject> Cutscne;
  float CutsceneTime = 12.0f;
  bool PlayCutscene = false;
  ft::Ref<ft::GameObject> CutscneonDrop;
  float CutscenedropTime = 12.0f;
  bool PlayCutsceneOnlast = false;
  ft::Ref<ft::GameObject> Vehicle;
  void beforeSelect() { calls.push_back("beforeSelect"); }
};

// Wired to the hub's farmingContScr; reached by method name, so its type name is its own.
class FarmControllerStandIn : public PartnerStandIn {
 public:
  ft::Ref<ft::Transform> levels_transform;
  std::string task;
  void setMiniObjective(std::string msg) {
    task = msg;
    calls.push_back("setMiniObjective");
  }
  void buttonEnable_tool(bool val) {
    calls.push_back(val ? "buttonEnable_tool(true)" : "buttonEnable_tool(false)");
  }
};

class FuelStandIn : public PartnerStandIn {
 public:
  void refill() { calls.push_back("refill"); }
};
class TankMissionStandIn : public PartnerStandIn {
 public:
  void itemPicked(ft::Transform* t) {
    calls.push_back("itemPicked");
    objects.push_back(t ? &t->gameObject() : nullptr);
  }
  void trafficCollision(ft::GameObject* o) {
    calls.push_back("trafficCollision");
    objects.push_back(o);
  }
};
class TankTrafficStandIn : public PartnerStandIn {
 public:
  void re_use_vehicleB(ft::GameObject* o, int n) {
    calls.push_back("re_use_vehicleB" + std::to_string(n));
    objects.push_back(o);
  }
};
// A pedestrian's hit handling.
class CitizenStandIn : public PartnerStandIn {
 public:
  void takar() { calls.push_back("takar"); }
};

inline void registerFarmStandIns() {
  static const bool done = [] {
    if (!ft::findComponentType("FGLevel"))
      ft::registerComponent<FarmLevelRecordStandIn>(
          "FGLevel", [](ft::ComponentTypeBuilder<FarmLevelRecordStandIn>& t) {
            t.field("Cutscne", &FarmLevelRecordStandIn::Cutscne);
            t.field("CutsceneTime", &FarmLevelRecordStandIn::CutsceneTime);
            t.field("PlayCutscene", &FarmLevelRecordStandIn::PlayCutscene);
            t.field("CutscneonDrop", &FarmLevelRecordStandIn::CutscneonDrop);
            t.field("CutscenedropTime", &FarmLevelRecordStandIn::CutscenedropTime);
            t.field("PlayCutsceneOnlast", &FarmLevelRecordStandIn::PlayCutsceneOnlast);
            t.field("Vehicle", &FarmLevelRecordStandIn::Vehicle);
            t.method("beforeSelect", &FarmLevelRecordStandIn::beforeSelect);
          });
    ft::registerComponent<FarmControllerStandIn>(
        "FarmControllerStandIn", [](ft::ComponentTypeBuilder<FarmControllerStandIn>& t) {
          t.field("levels_transform", &FarmControllerStandIn::levels_transform);
          t.method("setMiniObjective", &FarmControllerStandIn::setMiniObjective);
          t.method("buttonEnable_tool", &FarmControllerStandIn::buttonEnable_tool);
        });
    if (!ft::findComponentType("fuelHandling"))
      ft::registerComponent<FuelStandIn>("fuelHandling", [](ft::ComponentTypeBuilder<FuelStandIn>& t) {
        t.method("refill", &FuelStandIn::refill);
      });
    if (!ft::findComponentType("tankt_main_cont"))
      ft::registerComponent<TankMissionStandIn>(
          "tankt_main_cont", [](ft::ComponentTypeBuilder<TankMissionStandIn>& t) {
            t.method("itemPicked", &TankMissionStandIn::itemPicked);
            t.method("trafficCollision", &TankMissionStandIn::trafficCollision);
          });
    if (!ft::findComponentType("tankt_traffic"))
      ft::registerComponent<TankTrafficStandIn>(
          "tankt_traffic", [](ft::ComponentTypeBuilder<TankTrafficStandIn>& t) {
            t.method("re_use_vehicleB", &TankTrafficStandIn::re_use_vehicleB);
          });
    ft::registerComponent<CitizenStandIn>("CitizenStandIn", [](ft::ComponentTypeBuilder<CitizenStandIn>& t) {
      t.method("takar", &CitizenStandIn::takar);
    });
    return true;
  }();
  (void)done;
}

// A base listed before RosterWorld, so that these stand-ins are registered before the roster's.
struct FarmStandInsFirst {
  FarmStandInsFirst() { registerFarmStandIns(); }
};

// A field of a component, by name and C++ type (nullptr when it has none such).
template <class T>
T* fieldByName(ft::Component& c, std::string_view name) {
  const ft::FieldDesc* f = c.type().findField(name);
  if (!f || !f->address || f->type != &ft::typeOf<T>()) return nullptr;
  return static_cast<T*>(f->address(&c));
}

// The stand-in of that type name, or nullptr when the real partner is in the build.
template <class T>
T* standInOf(ft::Component* c) {
  return dynamic_cast<T*>(c);
}

}  // namespace game::test
