/*
 * Runs a timed intro and then loads the configured scene. start shows the still and launches
 * runIntro, which activates the clip object at once and goes through the remaining steps between
 * two waits.
 */
#include "game/frontend/LsControlScript.h"

#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

namespace {
void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

ft::Sequence runIntro(LsControlScript& s) {
  show(s.ViddeoIntro, true);
  co_await ft::wait(s._WaitTime);
  show(s.Beforevid, false);
  // The waits add up: a _WaitTime of 2 and a Videotime of 5 load the scene about 7 seconds after
  // the start.
  co_await ft::wait(s.Videotime);
  show(s.audioManager, true);
  ft::SceneManager::loadScene(s._SceneName);
}
}  // namespace

void LsControlScript::start() {
  show(Beforevid, true);
  startSequence(runIntro(*this));
}

FT_COMPONENT(LsControlScript) {
  t.field("Beforevid", &LsControlScript::Beforevid);
  t.field("audioManager", &LsControlScript::audioManager);
  t.field("ViddeoIntro", &LsControlScript::ViddeoIntro);
  t.field("_WaitTime", &LsControlScript::_WaitTime);
  t.field("_SceneName", &LsControlScript::_SceneName);
  t.field("async", &LsControlScript::async);
  t.field("Videotime", &LsControlScript::Videotime);
}

}  // namespace game
