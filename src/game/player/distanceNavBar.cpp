/*
 * Measures the gap between two transforms on each update and turns it into a label, a bar and, if
 * asked, a level pass. The two enable methods store what update reads, so they work before or
 * after start, which shows or hides the bar by its flag. While either transform is unset, update
 * leaves the last values standing.
 */
#include "game/player/distanceNavBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/gameController.h"

namespace game {

namespace {
constexpr glm::vec4 kFar{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kNear{0.0f, 1.0f, 0.0f, 1.0f};
}  // namespace

void distanceNavBar::showBar(bool on) {
  if (navBarParent) navBarParent->setActive(on);
  if (bar_) bar_->setEnabled(on);
}

void distanceNavBar::enableFeature_bar() {
  barFeature = true;
  showBar(true);
}

void distanceNavBar::enableFeature_levelComp(float d) {
  levelCompOnDistance = true;
  distComp = d;
}

void distanceNavBar::start() {
  showBar(barFeature);
}

void distanceNavBar::update() {
  if (!myTransform || !destination) return;
  // The range grows from the previous frame's dist, before the new one is measured. If dist goes
  // from 90 to 120 with offset 100, nearest is -0.2 in that frame and 0 in the next, once offset
  // is 120.
  if (dist > offset) offset = dist;
  dist = glm::distance(myTransform->position(), destination->position());
  nearest = 1.0f - dist / offset;
  if (barFeature && bar_) {
    // Keeps the colour between the two ends: 25 m of 100 gives k = 0.75 and the colour (0.25,
    // 0.75, 0, 1).
    const float k = std::clamp(nearest, 0.0f, 1.0f);
    bar_->color = kFar + (kNear - kFar) * k;
    bar_->setFillAmount(nearest);
  }
  distance = static_cast<int>(std::trunc(dist));
  if (text_) text_->setText(std::to_string(distance) + "m");
  // The level lifecycle passes the level once, 3 seconds after the first call; asking again after
  // the level ended changes nothing, so the asking stops there.
  if (levelCompOnDistance && dist < distComp && gameController::instance && !gameController::GamePlayOver)
    gameController::instance->LevelPassed(3.0f);
}

FT_COMPONENT(distanceNavBar) {
  t.field("distance", &distanceNavBar::distance);
  t.field("nearest", &distanceNavBar::nearest);
  t.field("offset", &distanceNavBar::offset);
  t.field("navBarParent", &distanceNavBar::navBarParent);
  t.field("bar_", &distanceNavBar::bar_);
  t.field("text_", &distanceNavBar::text_);
  t.field("myTransform", &distanceNavBar::myTransform);
  t.field("destination", &distanceNavBar::destination);
  t.field("barFeature", &distanceNavBar::barFeature);
  t.field("levelCompOnDistance", &distanceNavBar::levelCompOnDistance);
  t.field("distComp", &distanceNavBar::distComp);
  t.field("dist", &distanceNavBar::dist);
  t.method("enableFeature_bar", &distanceNavBar::enableFeature_bar);
  t.method("enableFeature_levelComp", &distanceNavBar::enableFeature_levelComp);
}

}  // namespace game
