// The farm's level controller: it picks the level record, lays the field out (tile material and
// starting stage), reads the two farm buttons (attach the tool, lower or raise it), bounces the
// arrows over the last tiles and scrolls the water.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "game/core/LevelDesignerPr.h"
#include "game/missions/FGLevel.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace game {

class VehicleCamera;

// The scene objects the farm controller works with. Only the first four are read by the game.
struct farmElements {
  ft::Ref<ft::Transform> farmLand;         // its children are the field tiles
  ft::Ref<ft::GameObject> toolButton;      // the attach button
  ft::Ref<ft::GameObject> toolPlayButton;  // the work button
  ft::Ref<ft::Text> taskText;
  ft::Ref<ft::GameObject> farmer;
  ft::Ref<ft::GameObject> textArea;
  ft::Ref<ft::GameObject> vehicle;
  ft::Ref<ft::GameObject> tools_;
  ft::Ref<ft::GameObject> truck_tools_inside_;
  ft::Ref<ft::GameObject> truckArrow_;
  ft::Ref<ft::GameObject> particles_;
  ft::Ref<ft::GameObject> taskImage;
};

class FarmingGameController : public LevelDesignerPr {
 public:
  static ft::Ref<FarmingGameController> instance;
  static bool State_Tool_Play;

  // The bounce of the arrows over the last tiles, in the arrow's local units.
  static constexpr float kArrowSpeed = 1000.0f;
  static constexpr int kArrowTop = 1214;
  static constexpr int kArrowBottom = 146;
  // The last level that has a working tool (and so the work button).
  static constexpr int kLastWorkLevel = 14;

  ft::Ref<ft::MeshRenderer> waterMaterial;
  float waterMatTextOffSetSpeed = 0.0f;
  bool cornLevel = false;
  std::vector<ft::Ref<ft::GameObject>> patchesRefrence;
  std::vector<ft::Ref<ft::Transform>> animatedArrows;
  ft::Ref<ft::GameObject> arrowInstance;
  farmElements mainElements;
  ft::Ref<ft::Transform> levels_transform;
  level_data tempLevData;
  ft::Ref<VehicleCamera> vehicleCamera;
  std::vector<ft::Ref<ft::GameObject>> vehicles;
  std::vector<glm::vec2> cameraValues;
  bool once = false;
  bool move = true;
  bool bEnable_useOnce = false;

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  int getCurrentType() const { return tempLevData.typeId; }
  void setMiniObjective(std::string msg);
  void buttonEnable_tool(bool val);
  void buttonFunction_tool(bool value);
  void buttonFunction_toolPlay_enable(bool val);
  void buttonFunction_toolPlay_usage(bool val);
  void farmOperation(int optNumber, bool disableALL);
  void farmOpt_filter(int childNumber);
  void CheckPatchedName();
  // Switches the game's audio pause off when it was left on.
  void resumeAudio();

  // The vehicle in use (by the stored selected-vehicle index), or nullptr.
  ft::GameObject* currentVehicle() const;
  // The tile material number of a job: 1 for tools 1, 2 and 6, 2 for 3, 3 for 4, 4 for 5, else 0.
  static int materialForType(int typeId);

 private:
  int stageCount() const;
  void bounceArrows(float dt);
};

}  // namespace game
