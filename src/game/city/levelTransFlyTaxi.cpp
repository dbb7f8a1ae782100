/*
 * Steps a taxi level through its `transitions`. levelStart() may build the list, waits for the
 * taxi host, places the roster and opens step 0 with initTask(). A marker contact enters
 * triggered(), which works through any sub-points before triggerAccepted() closes the step,
 * directly or after a cutscene, and nextFunc() opens the next one or passes the level. `index`
 * names the current step, and `between_` blocks contacts from the closing of one step to the
 * opening of the next.
 */
#include "game/city/levelTransFlyTaxi.h"

#include "game/city/taxi_game_flow.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/presentation/cutsceneController.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

namespace {
constexpr double kPassDelay = 0.1;

void show(ft::Transform* t, bool on) {
  if (t) t->gameObject().setActive(on);
}

void placeMarker(ft::GameObject& marker, const ft::Transform& at, bool withRotation) {
  marker.setActive(true);
  marker.transform().setPosition(at.position());
  if (withRotation) marker.transform().setRotation(at.rotation());
}
}  // namespace

// The level object's children are found by position: 0 holds the triggers and 2 the patients. A
// missing child gives null, which the callers treat as an empty group.
ft::Transform* levelTransFlyTaxi::group(int child) const {
  ft::Transform& me = transform();
  if (child < 0 || static_cast<std::size_t>(child) >= me.childCount()) return nullptr;
  return me.child(static_cast<std::size_t>(child));
}

int levelTransFlyTaxi::getTotalNoTrigs() const {
  ft::Transform* triggers = group(0);
  return triggers ? static_cast<int>(triggers->childCount()) : 0;
}

void levelTransFlyTaxi::etc_triggerActive(int i, bool val) {
  ft::Transform* triggers = group(0);
  if (!triggers || i < 0 || static_cast<std::size_t>(i) >= triggers->childCount()) return;
  show(triggers->child(static_cast<std::size_t>(i)), val);
}

// Null when `index` is outside the list, as it is once the last step has ended.
const flowSh* levelTransFlyTaxi::step() const {
  if (index < 0 || static_cast<std::size_t>(index) >= transitions.size()) return nullptr;
  return &transitions[static_cast<std::size_t>(index)];
}

ft::GameObject* levelTransFlyTaxi::markerOf(const flowSh& s) const {
  return (s.plyState == flowSh::player ? trigPlayer : trigVehicle).get();
}

void levelTransFlyTaxi::start() {
  startSequence(levelStart());
}

ft::Sequence levelTransFlyTaxi::levelStart() {
  if (autoTriggersSet) {
    // The first authored step is the template for all the others. It is copied because clear()
    // destroys the original. With six trigger children the list becomes six copies, each aimed at
    // its own child.
    const flowSh first = transitions.empty() ? flowSh{} : transitions.front();
    transitions.clear();
    const int n = getTotalNoTrigs();
    for (int i = 0; i < n; ++i) {
      flowSh s = first;
      s.trigger_go = group(0)->child(static_cast<std::size_t>(i));
      transitions.push_back(s);
      etc_triggerActive(i, false);
    }
    etc_triggerActive(0, true);
  }
  // The host may not exist yet when this level starts, and the lines below need it.
  if (!taxi_game_flow::instance) co_await ft::waitUntil([] { return bool(taxi_game_flow::instance); });
  taxi_game_flow& host = *taxi_game_flow::instance;
  // Triggers come in pairs, a pick-up and a drop-off, so six of them make three patients.
  host.setPC(0, getTotalNoTrigs() / 2);
  for (const strPoses& p : startPositions) {
    if (p.state == flowSh::player)
      host.setPlayerPos(p.index, p.pos.get());
    else
      host.setVehiclePos(p.index, p.pos.get(), p.activeInStart);
  }
  // The markers belong to the host and must be taken over before initTask() places one.
  trigVehicle = host.triggerVehicle;
  trigPlayer = host.triggerPlayer;
  index = 0;
  initTask();
}

// The fares of the steps still to come wait at their places; those of the steps done have gone
// (the level may start at a later step, after a checkpoint).
void levelTransFlyTaxi::showFares() const {
  for (std::size_t i = 0; i < transitions.size(); ++i)
    if (ft::GameObject* f = transitions[i].fare.get()) f->setActive(static_cast<int>(i) >= index);
}

void levelTransFlyTaxi::initTask() {
  showFares();
  const flowSh* s = step();
  taxi_game_flow* host = taxi_game_flow::instance.get();
  if (!s || !host) return;
  // From here contacts count again, now for the new step.
  between_ = false;
  // A step of type none gets no marker and ignores contacts; it ends when triggerAccepted() is
  // called directly.
  if (s->tType == flowSh::trigger) {
    ft::GameObject* door = nullptr;
    // The door wins over trigger_go. If the vehicle, its "doorPS" child or the walker marker is
    // missing, trigger_go is used instead.
    if (s->ogetCarTrigger)
      if (ft::GameObject* v = host->getVehicle(s->oCarTriggerNumber))
        if (ft::Transform* d = v->transform().find("doorPS")) door = &d->gameObject();
    if (door && trigPlayer) {
      placeMarker(*trigPlayer, door->transform(), false);
    } else if (s->trigger_go) {
      if (ft::GameObject* marker = markerOf(*s)) placeMarker(*marker, *s->trigger_go, true);
    }
  }
  if (s->plyState == flowSh::player) {
    if (!ignoreQdk) host->activeThisVehicle(-1);
    host->activeThisPlayer(s->playerIndex);
  } else {
    host->activeThisPlayer(-1);
    if (!ignoreQdk) host->activeThisVehicle(s->playerIndex);
    if (s->disablePreviousPlayer) host->disableAllPlayers();
  }
}

void levelTransFlyTaxi::triggered(ft::GameObject*) {
  const flowSh* s = step();
  if (!s || s->tType != flowSh::trigger || between_ || gameController::GamePlayOver) return;
  ft::Transform* at = s->trigger_go.get();
  // With two sub-points the first contact moves the marker to child 0, the second moves it to
  // child 1, and the third ends the step.
  if (use_subPoints && at && tempSubpointsIndex < static_cast<int>(at->childCount())) {
    ft::Transform* sub = at->child(static_cast<std::size_t>(tempSubpointsIndex));
    if (ft::GameObject* marker = markerOf(*s)) placeMarker(*marker, *sub, true);
    ++tempSubpointsIndex;
    return;
  }
  triggerAccepted();
}

void levelTransFlyTaxi::triggerAccepted() {
  const flowSh* s = step();
  taxi_game_flow* host = taxi_game_flow::instance.get();
  if (!s || !host) return;
  // The next step must begin with its own first sub-point.
  tempSubpointsIndex = 0;
  // Set before the cutscene starts, so that a contact while it plays cannot end the step again.
  between_ = true;
  if (trigPlayer) trigPlayer->setActive(false);
  if (trigVehicle) trigVehicle->setActive(false);
  if (s->plyState == flowSh::player)
    host->disablePlayer(s->playerIndex);
  else
    host->disableVehicle(s->playerIndex);
  cutsceneController* cuts = cutsceneController::instance.get();
  if (s->cutscenePlay && cuts && cuts->cutsceneAvailable()) {
    if (auto* ui = gameUIController::instance.get()) {
      ui->controls_UI_active(0, false);
      ui->controls_UI_active(1, false);
    }
    // The callback runs later, when the level may be gone, so it holds a ref it can test instead
    // of a bare `this`.
    ft::Ref<levelTransFlyTaxi> self = this;
    cuts->playCutscene([self] {
      if (self) self->nextFunc();
    });
  } else {
    nextFunc();
  }
}

void levelTransFlyTaxi::nextFunc() {
  // `index` moves on before the fares and the listeners are served, so stepEnded handlers see the
  // number of the coming step. `between_` is still true for them, since initTask() clears it
  // afterwards.
  ++index;
  showFares();
  stepEnded.invoke();
  if (static_cast<std::size_t>(index) < transitions.size())
    initTask();
  else
    startSequence(passSoon());
}

ft::Sequence levelTransFlyTaxi::passSoon() {
  co_await ft::wait(kPassDelay);
  if (gameController::instance) gameController::instance->LevelPassed();
}

// Relies on `index` having been advanced already: odd means a pick-up has ended, even a drop-off.
// Starting with ttcc 0, index 1 hides patient 0, switches trigger 0 off and raises ttcc to 1;
// index 2 then reports 1 to the host and shows trigger 2 and patient 1. After the last drop-off
// there is no further child, and the range checks make those calls do nothing.
void levelTransFlyTaxi::tryToCloseCutscenes() {
  ft::Transform* patients = group(2);
  auto patient = [&](int i) -> ft::Transform* {
    if (!patients || i < 0 || static_cast<std::size_t>(i) >= patients->childCount()) return nullptr;
    return patients->child(static_cast<std::size_t>(i));
  };
  if (index % 2 == 1) {  // a patient was just picked up
    show(patient(ttcc), false);
    etc_triggerActive(index - 1, false);
    ++ttcc;
  } else {  // a patient was just dropped off
    if (taxi_game_flow::instance) taxi_game_flow::instance->setPC(ttcc);
    etc_triggerActive(index, true);
    show(patient(ttcc), true);
  }
}

FT_COMPONENT(levelTransFlyTaxi) {
  t.field("cutsceneInStart", &levelTransFlyTaxi::cutsceneInStart);
  t.field("autoTriggersSet", &levelTransFlyTaxi::autoTriggersSet);
  t.field("ignoreQdk", &levelTransFlyTaxi::ignoreQdk);
  t.field("startPositions", &levelTransFlyTaxi::startPositions);
  t.field("transitions", &levelTransFlyTaxi::transitions);
  t.field("index", &levelTransFlyTaxi::index);
  t.field("trigVehicle", &levelTransFlyTaxi::trigVehicle);
  t.field("trigPlayer", &levelTransFlyTaxi::trigPlayer);
  t.field("ttcc", &levelTransFlyTaxi::ttcc);
  t.field("tempSubpointsIndex", &levelTransFlyTaxi::tempSubpointsIndex);
  t.field("use_subPoints", &levelTransFlyTaxi::use_subPoints);
  t.field("stepEnded", &levelTransFlyTaxi::stepEnded);
  t.property<bool>(
      "betweenSteps", [](const levelTransFlyTaxi& c) { return c.betweenSteps(); }, nullptr);
  t.method("triggered", &levelTransFlyTaxi::triggered);
  t.method("tryToCloseCutscenes", &levelTransFlyTaxi::tryToCloseCutscenes);
  t.method("getTotalNoTrigs", &levelTransFlyTaxi::getTotalNoTrigs);
  t.method("etc_triggerActive", &levelTransFlyTaxi::etc_triggerActive);
  t.method("triggerAccepted", &levelTransFlyTaxi::triggerAccepted);
  t.method("nextFunc", &levelTransFlyTaxi::nextFunc);
}

}  // namespace game
