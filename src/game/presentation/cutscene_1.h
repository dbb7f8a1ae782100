// A scripted camera-and-object sequence: tween steps run one after the other, then, 3 seconds after
// the last one started, the scene-configured action list. It runs once, when its object first
// becomes active; `skip()` ends it at once with every remaining step at its target.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace game {

// One step: `go` tweens to `rot` (a position, rotation or scale, by `mode`).
struct transition {
  enum select { move = 0, rotate = 1, scale = 2 };
  ft::Ref<ft::GameObject> go;
  ft::Ease eType = ft::Ease::Linear;
  ft::LoopKind lType = ft::LoopKind::None;
  select mode = move;
  glm::vec3 pos{0.0f};  // not read
  glm::vec3 rot{0.0f};  // the target of every kind of step
  float time = 1.0f;
  float delay = 0.0f;
  bool isLocal = false;
};

class cutscene_1 : public ft::Component {
 public:
  std::vector<ft::Ref<ft::GameObject>> cams;                           // only the first is shown
  ft::Ref<ft::GameObject> exa_snow;                                    // shown when the second step starts
  ft::Ref<ft::GameObject> exa_body, exa_part1, exa_part2, truck_snow;  // not used
  ft::EventList afterCutscene;
  std::vector<transition> transes;
  int flg = 0;  // the next step

  void start() override;
  void skip();
  bool finished() const { return finished_; }

 private:
  ft::Sequence run();
  void runStep(const transition& s);
  void finish();

  ft::SequenceHandle running_;
  bool finished_ = false;
};

}  // namespace game
