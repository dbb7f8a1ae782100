// A guide that lays a trail of footprints from a start to a destination along the navigation mesh:
// an invisible walker (a navigation agent) walks the route and a footprint is dropped where it
// stands every `timeF` seconds. Footprints are kept under `binFoots` and reused by every trail.
#pragma once

#include <vector>

#include "platform/navigation.h"
#include "platform/object.h"

namespace game {

class footsteps_agent : public ft::Component {
 public:
  static ft::Ref<footsteps_agent> instance;
  ft::Ref<ft::NavMeshAgent> navAgent;                 // the agent walking the route
  std::vector<ft::Ref<ft::NavMeshAgent>> listAgents;  // one per walkable level of the map
  ft::Ref<ft::Transform> startPos;
  ft::Ref<ft::Transform> endPos;
  ft::Ref<ft::Transform> binFoots;     // parent of the footprints
  ft::Ref<ft::GameObject> footPrefab;  // a footprint, copied when every existing one is in use
  float timeF = 0.25f;                 // seconds between footprints
  int index = 0;                       // next footprint
  glm::vec3 offsetPlayerPosition{0.0f};

  void awake() override;
  void onDestroy() override;
  void update() override;

  // A trail from the current player (plus the offset) to `end`.
  void letsStart(ft::Transform* end);
  // A trail from the preset start to the preset destination.
  void letsStart123();
  // A trail from `start` to `end`.
  void letsStart123(ft::Transform* start, ft::Transform* end);
  // Stops the trail and hides every footprint.
  void undoAllFoots();
  void setSpeed(float spd);
  // A new destination; once play has started the trail will begin at the current player.
  void goToThisTransform123(ft::Transform* TT);
  // The candidate agent standing at the height nearest `pos` becomes the walker (and is stopped).
  void assignAgent(glm::vec3 pos);

  // A trail is being laid (the walker is on its way).
  bool laying() const;

 private:
  void clearFoots();
  void hideAgent();
  bool launch(glm::vec3 from);
  void beginTrail(ft::Transform* end);
  void placeFoot();
  ft::Sequence layFoots();
  ft::SequenceHandle trail_;
  ft::Ref<ft::GameObject> marker_;  // "gggPOS", the start given by a caller
};

}  // namespace game
