/*
 * Starts a list of tween steps from a coroutine and fires afterCutscene once at the end. run
 * starts the step that flg names, moves flg on and waits; skip stops that coroutine and writes the
 * end poses directly. Both paths end in finish, whose finished_ flag keeps the action list from
 * running twice.
 */
#include "game/presentation/cutscene_1.h"

#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {
constexpr double kTail = 3.0;

// Where a step leaves its object, written at once (a skipped step).
void place(const transition& s) {
  if (!s.go) return;
  ft::Transform& tr = s.go->transform();
  switch (s.mode) {
    case transition::move:
      s.isLocal ? tr.setLocalPosition(s.rot) : tr.setPosition(s.rot);
      break;
    case transition::rotate:
      s.isLocal ? tr.setLocalEulerAngles(s.rot) : tr.setEulerAngles(s.rot);
      break;
    case transition::scale:
      tr.setLocalScale(s.rot);
      break;
  }
}
}  // namespace

void cutscene_1::start() {
  running_ = startSequence(run());
}

void cutscene_1::runStep(const transition& s) {
  // A step without an object starts no tween, but its time and delay still count in the waits of
  // run.
  if (!s.go) return;
  ft::GameObject& o = *s.go;
  ft::TweenHandle h;
  switch (s.mode) {
    case transition::move:
      h = s.isLocal ? ft::Tween::moveLocal(o, s.rot, s.time) : ft::Tween::move(o, s.rot, s.time);
      break;
    case transition::rotate:
      h = s.isLocal ? ft::Tween::rotateLocal(o, s.rot, s.time) : ft::Tween::rotate(o, s.rot, s.time);
      break;
    case transition::scale:
      h = ft::Tween::scale(o, s.rot, s.time);
      break;
  }
  h.setEase(s.eType).setLoop(s.lType).setDelay(s.delay);
}

ft::Sequence cutscene_1::run() {
  while (!finished_) {
    co_await ft::wait(0.0001);
    for (std::size_t i = 0; i < cams.size(); ++i)
      if (cams[i]) cams[i]->setActive(i == 0);
    if (flg >= 0 && static_cast<std::size_t>(flg) < transes.size())
      runStep(transes[static_cast<std::size_t>(flg)]);
    ++flg;
    // flg has already moved on here: 2 means that steps 0 and 1 have had their turn.
    if (flg == 2 && exa_snow) exa_snow->setActive(true);
    if (flg >= 0 && static_cast<std::size_t>(flg) < transes.size()) {
      const transition& next = transes[static_cast<std::size_t>(flg)];
      co_await ft::wait(next.time + next.delay);
      continue;
    }
    co_await ft::wait(kTail);
    finish();
  }
}

void cutscene_1::finish() {
  if (finished_) return;
  // Set before the actions run, so an action that calls skip finds nothing left to do.
  finished_ = true;
  afterCutscene.invoke();
}

void cutscene_1::skip() {
  if (finished_) return;
  stopSequence(running_);
  // The step that runs now and the ones still to come end where they would have ended.
  const std::size_t from = flg > 0 ? static_cast<std::size_t>(flg - 1) : 0;
  // With four steps and flg 2, steps 1, 2 and 3 are placed in order, so for an object moved twice
  // the later target stays.
  for (std::size_t i = from; i < transes.size(); ++i) {
    // Looping steps have no end pose and are passed over. For the others the tweens are cancelled
    // before the pose is written, since one still running would overwrite it.
    if (transes[i].go && transes[i].lType == ft::LoopKind::None) {
      ft::Tween::cancelAll(*transes[i].go);
      place(transes[i]);
    }
  }
  flg = static_cast<int>(transes.size());
  // run shows this object once flg reaches 2, which takes at least two steps, so a skip applies
  // the same condition.
  if (transes.size() >= 2 && exa_snow) exa_snow->setActive(true);
  finish();
}

// The constant exists for the registration it triggers at start-up; the numbers must stay those of
// transition::select.
[[maybe_unused]] static const bool kSelectNames =
    ft::registerEnum<transition::select>({{"move", 0}, {"rotate", 1}, {"scale", 2}});

FT_RECORD(transition) {
  t.field("go", &transition::go);
  t.field("eType", &transition::eType);
  t.field("lType", &transition::lType);
  t.field("mode", &transition::mode);
  t.field("pos", &transition::pos);
  t.field("rot", &transition::rot);
  t.field("time", &transition::time);
  t.field("delay", &transition::delay);
  t.field("isLocal", &transition::isLocal);
}

FT_COMPONENT(cutscene_1) {
  t.field("cams", &cutscene_1::cams);
  t.field("exa_snow", &cutscene_1::exa_snow);
  t.field("exa_body", &cutscene_1::exa_body);
  t.field("exa_part1", &cutscene_1::exa_part1);
  t.field("exa_part2", &cutscene_1::exa_part2);
  t.field("truck_snow", &cutscene_1::truck_snow);
  t.field("afterCutscene", &cutscene_1::afterCutscene);
  t.field("transes", &cutscene_1::transes);
  t.field("flg", &cutscene_1::flg);
  t.property<bool>(
      "finished", [](const cutscene_1& c) { return c.finished(); }, nullptr);
  t.method("skip", &cutscene_1::skip);
}

}  // namespace game
