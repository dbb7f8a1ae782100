/*
 * Lays a trail of footprints by sending a navigation agent from a start point to a destination and
 * placing a print where it stands, timeF seconds apart. The starting methods pick the agent
 * nearest in height, hide the old prints and end in launch, which starts the repeating layFoots
 * sequence; update stops it once the agent is near the destination. Prints are children of
 * binFoots that are hidden and reused, with index as the next one to use. letsStart123 without
 * arguments needs endPos set beforehand, for instance by goToThisTransform123.
 */
#include "game/action/footsteps_agent.h"

#include <cmath>
#include <limits>

#include "game/core/statics_.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<footsteps_agent> footsteps_agent::instance;

namespace {
constexpr float kArrival = 1.5f;  // metres from the destination at which a trail is finished
}  // namespace

void footsteps_agent::awake() {
  instance = this;
}

void footsteps_agent::onDestroy() {
  // A newer instance may have taken the slot, and the older one going away must not clear it.
  if (instance.get() == this) instance.reset();
}

void footsteps_agent::assignAgent(glm::vec3 pos) {
  float best = std::numeric_limits<float>::infinity();
  ft::NavMeshAgent* chosen = nullptr;
  for (auto& a : listAgents) {
    if (!a) continue;
    // Height alone decides, whatever the horizontal distance: for y 3, an agent at 4 beats one at
    // 0. On a tie the earlier one in the list stays.
    const float d = std::abs(a->transform().position().y - pos.y);
    if (d < best) best = d, chosen = a.get();
  }
  if (!chosen) {
    ft::log::error("footsteps_agent on {}: listAgents has no agent to walk the trail", gameObject().path());
    navAgent.reset();
    return;
  }
  navAgent = chosen;
  if (navAgent->isActiveAndEnabled()) navAgent->stop();
}

void footsteps_agent::hideAgent() {
  if (navAgent) navAgent->gameObject().setActive(false);
}

void footsteps_agent::clearFoots() {
  if (!binFoots) return;
  for (std::size_t i = 0; i < binFoots->childCount(); ++i) binFoots->child(i)->gameObject().setActive(false);
}

// Puts the walker at `from`, sends it to the destination and starts dropping footprints.
bool footsteps_agent::launch(glm::vec3 from) {
  if (!navAgent || !endPos) return false;
  navAgent->updatePosition = navAgent->updateRotation = navAgent->updateUpAxis = true;
  // Placed before it is switched on, so that it does not become active at its old spot.
  navAgent->transform().setPosition(from);
  navAgent->gameObject().setActive(true);
  navAgent->warp(from);
  navAgent->resume();
  navAgent->setDestination(endPos->position());
  // layFoots has no end of its own; a second one left running would share index and drop extra
  // prints.
  stopSequence(trail_);
  trail_ = startSequence(layFoots());
  return true;
}

// From startPos, already placed: pick the walker there, aim at `end` and lay a fresh trail.
void footsteps_agent::beginTrail(ft::Transform* end) {
  assignAgent(startPos->position());
  hideAgent();
  // An endPos already set is itself moved to end's place and kept; with none, end is adopted. A
  // null end leaves the destination as it was.
  if (end && endPos)
    endPos->setPosition(end->position());
  else if (end)
    endPos = end;
  index = 0;
  clearFoots();
  launch(startPos->position());
}

void footsteps_agent::letsStart(ft::Transform* end) {
  if (!startPos || !statics_::currentPlayer) {
    ft::log::error("footsteps_agent on {}: a trail from the player needs startPos and a current player",
                   gameObject().path());
    return;
  }
  startPos->setPosition(statics_::currentPlayer->transform().position() + offsetPlayerPosition);
  beginTrail(end);
}

void footsteps_agent::letsStart123(ft::Transform* start, ft::Transform* end) {
  if (!start) return;
  // One marker is made and reused, so the caller's start is neither moved nor kept.
  if (!marker_) marker_ = &world().createObject("gggPOS");
  marker_->transform().setPosition(start->position());
  startPos = &marker_->transform();
  beginTrail(end);
}

void footsteps_agent::letsStart123() {
  // The set-up is one call on the main loop, so game time cannot move during it; the time scale
  // is left as the game has it (a trail started behind a pause panel must not unpause the game).
  index = 0;
  clearFoots();
  const glm::vec3 from = startPos ? startPos->position() : glm::vec3(0.0f);
  assignAgent(from);
  hideAgent();
  // A start at (2, 0, 5) launches from (2, 1, 5). Without startPos the agent sets off from where
  // it stands.
  launch(startPos ? from + glm::vec3(0.0f, 1.0f, 0.0f) : navAgent ? navAgent->transform().position() : from);
}

void footsteps_agent::undoAllFoots() {
  if (navAgent && navAgent->isActiveAndEnabled()) navAgent->stop();
  stopSequence(trail_);
  trail_ = {};
  clearFoots();
}

void footsteps_agent::setSpeed(float spd) {
  for (auto& a : listAgents)
    if (a) a->speed = spd;
  if (navAgent) navAgent->speed = spd;
}

// Starts nothing by itself. Taking the player's own transform means a later launch begins where
// the player is by then.
void footsteps_agent::goToThisTransform123(ft::Transform* TT) {
  endPos = TT;
  if (statics_::GAMEPLAY_STARTED && statics_::currentPlayer) startPos = &statics_::currentPlayer->transform();
}

void footsteps_agent::placeFoot() {
  if (!navAgent || !binFoots) return;
  ft::GameObject* foot = nullptr;
  // With 40 children, index 40 has no print to reuse, so a new one is made under binFoots and the
  // pool grows to 41.
  if (index >= 0 && static_cast<std::size_t>(index) < binFoots->childCount()) {
    foot = &binFoots->child(index)->gameObject();
  } else if (footPrefab) {
    foot = &world().instantiate(*footPrefab, binFoots.get());
  } else {
    ft::log::error("footsteps_agent on {}: no footPrefab to make footprint {}", gameObject().path(), index);
    return;
  }
  foot->transform().setPosition(navAgent->transform().position());
  foot->transform().setRotation(navAgent->transform().rotation());
  foot->setActive(true);
  ++index;
}

ft::Sequence footsteps_agent::layFoots() {
  for (;;) {
    placeFoot();
    // timeF is read anew each round, so a change takes effect from the next print; zero or less
    // falls back to a quarter of a second.
    co_await ft::wait(timeF > 0.0f ? timeF : 0.25f);
  }
}

bool footsteps_agent::laying() const {
  return trail_ && world().sequenceRunning(trail_);
}

void footsteps_agent::update() {
  if (!laying() || !navAgent || !endPos) return;
  // The distance counts height too: 1 off in x and 1 off in y is about 1.41, near enough to
  // finish. The prints stay visible.
  if (glm::distance(navAgent->transform().position(), endPos->position()) <= kArrival) {
    if (navAgent->isActiveAndEnabled()) navAgent->stop();
    stopSequence(trail_);
    trail_ = {};
  }
}

FT_COMPONENT(footsteps_agent) {
  t.staticField("instance", &footsteps_agent::instance);
  t.field("navAgent", &footsteps_agent::navAgent);
  t.field("listAgents", &footsteps_agent::listAgents);
  t.field("startPos", &footsteps_agent::startPos);
  t.field("endPos", &footsteps_agent::endPos);
  t.field("binFoots", &footsteps_agent::binFoots);
  t.field("footPrefab", &footsteps_agent::footPrefab);
  t.field("timeF", &footsteps_agent::timeF);
  t.field("index", &footsteps_agent::index);
  t.field("offsetPlayerPosition", &footsteps_agent::offsetPlayerPosition);
  t.method("letsStart", &footsteps_agent::letsStart);
  // The cast picks the overload without arguments; the bare name would be ambiguous.
  t.method("letsStart123", static_cast<void (footsteps_agent::*)()>(&footsteps_agent::letsStart123));
  t.method("undoAllFoots", &footsteps_agent::undoAllFoots);
  t.method("setSpeed", &footsteps_agent::setSpeed);
  t.method("goToThisTransform123", &footsteps_agent::goToThisTransform123);
}

}  // namespace game
