// The tool hand-over of a farm level: which tool to fetch, the marker over it in the yard, the
// three pointer arrows on the vehicle, attaching the tool and the task text of each level.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace game {

// The three pointer arrows mounted on one vehicle: 0 to the field, 1 to the tool, 2 to the route.
struct arrowSet {
  std::vector<ft::Ref<ft::GameObject>> arrows;
};

class farmingToolsSelection : public ft::Component {
 public:
  static ft::Ref<farmingToolsSelection> instance;
  static constexpr int kTrailer = 7;  // the one tool without a working pose
  static constexpr float kArrowsDelay = 2.0f;

  ft::Ref<ft::Transform> tools;       // child n - 1: free-standing tool n
  ft::Ref<ft::Transform> truckTools;  // child n - 1: tool n mounted on the vehicle in use
  std::vector<ft::Ref<ft::Transform>> allTruckTools;
  std::vector<arrowSet> vehiclesArrow;
  ft::Ref<ft::GameObject> particleEffects;
  std::vector<ft::Ref<ft::GameObject>> lookAtArrows;
  ft::Ref<ft::GameObject> truck_;
  ft::Ref<ft::Transform> truck_pos;
  int currentToolNumber = 0;
  ft::Ref<ft::Transform> currentTool;
  int testingInt = 0;
  ft::Ref<ft::Transform> NewToolsPosition;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void AllSet();
  void toolSelected();
  void setTask();
  void arrowSelect(int x);
  void setParticles(int num);
  void detect();
  void vehicleArrows();

  // What setTask does on a level: the delivery type it starts (-1: none), whether the goods stay
  // hidden, whether the text and pointer come before the delivery, the task text and the pointer.
  struct LevelTask {
    int delivery = -1;
    bool goodsHidden = false;
    bool textFirst = false;
    std::string text;
    int pointer = 0;
  };
  static LevelTask taskFor(int level);
};

}  // namespace game
