// Help for a level the player keeps failing: from the third fail of the same level on (until it is
// passed), the level starts with a tip under its objective and the direction arrow forced on toward
// the level's target. Only what is shown changes: the level's rules and time limits stay.
// The count lives for the session (C++ statics outlive scene loads).
#pragma once

#include <map>
#include <string>
#include <utility>

namespace game {

struct levelHelp {
  static constexpr int kFailsForHelp = 3;
  static constexpr const char* kTip = "Tip: follow the arrow, it points the way to your goal.";

  static void failed(int mode, int level) { ++fails_[{mode, level}]; }
  static void passed(int mode, int level) { fails_.erase({mode, level}); }
  static int fails(int mode, int level) {
    auto it = fails_.find({mode, level});
    return it == fails_.end() ? 0 : it->second;
  }
  static bool due(int mode, int level) { return fails(mode, level) >= kFailsForHelp; }
  // The objective with the tip under it when help is due.
  static std::string objective(const std::string& text, int mode, int level) {
    return due(mode, level) ? text + "\n" + kTip : text;
  }
  // Forces the navigation arrow of the scene's hub on when help is due and the arrow has a target.
  static void showTheWay(int mode, int level);
  static void reset() { fails_.clear(); }

 private:
  static inline std::map<std::pair<int, int>, int> fails_;
};

}  // namespace game
