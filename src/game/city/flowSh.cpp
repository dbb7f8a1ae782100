/*
 * Registers the taxi level's two record types and their enums for reflection, so their fields can
 * be reached by name.
 */
#include "game/city/flowSh.h"

#include "platform/reflect.h"

namespace game {

// The constant exists only so that its initialiser performs the registration at program start. The
// numbers must stay equal to those of the enum in the header.
[[maybe_unused]] static const bool kStateNames =
    ft::registerEnum<flowSh::gstate>({{"player", 0}, {"car", 1}});
[[maybe_unused]] static const bool kTaskNames =
    ft::registerEnum<flowSh::taskType>({{"trigger", 0}, {"none", 1}});

FT_RECORD(flowSh) {
  t.field("plyState", &flowSh::plyState);
  t.field("playerIndex", &flowSh::playerIndex);
  t.field("tType", &flowSh::tType);
  t.field("trigger_go", &flowSh::trigger_go);
  t.field("cutscenePlay", &flowSh::cutscenePlay);
  t.field("disablePreviousPlayer", &flowSh::disablePreviousPlayer);
  t.field("fare", &flowSh::fare);
  t.field("ogetCarTrigger", &flowSh::ogetCarTrigger);
  t.field("oCarTriggerNumber", &flowSh::oCarTriggerNumber);
}

FT_RECORD(strPoses) {
  t.field("index", &strPoses::index);
  t.field("state", &strPoses::state);
  t.field("pos", &strPoses::pos);
  t.field("activeInStart", &strPoses::activeInStart);
}

}  // namespace game
