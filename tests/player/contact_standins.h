// Stand-ins for the partners the vehicle's contact dispatcher reaches by name and that are not
// in the game: the tank mission and its traffic. Each answers
// only while the game has no component of that name.
#pragma once

#include <string>

#include "../roster/roster_fixture.h"
#include "platform/reflect.h"

namespace game::test {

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

inline void registerContactStandIns() {
  static const bool done = [] {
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
    return true;
  }();
  (void)done;
}

// A base listed before RosterWorld, so that these stand-ins are registered before the roster's.
struct ContactStandInsFirst {
  ContactStandInsFirst() { registerContactStandIns(); }
};

// The stand-in of that type name, or nullptr when the real partner is in the build.
template <class T>
T* standInOf(ft::Component* c) {
  return dynamic_cast<T*>(c);
}

}  // namespace game::test
