// A headless world of a shipped pack for the frame benchmarks: the services and systems the game
// installs, the first scene loaded, then a set-up script (docs/scripting.md) run on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/HeadlessDevice.h"
#include "engine/audio/recording_backend.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/store/MemoryStore.h"
#include "platform/analytics.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/pack.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ftbench {

// Throws std::runtime_error with the script's error when the set-up fails. FT_BENCH_VERBOSE prints
// what the set-up script printed.
inline std::unique_ptr<ft::World> packWorld(const std::string& pack, const char* setUp, const char* name) {
  ft::log::setQuiet(true);
  auto world = std::make_unique<ft::World>(ft::Pack::load(ft::contentRoot() / pack));
  ft::World& w = *world;
  w.provide<ft::Store>(std::make_shared<ft::MemoryStore>());
  w.provide<ft::Device>(std::make_shared<ft::app::HeadlessDevice>());
  w.provide<ft::AnalyticsSdk>(std::make_shared<ft::RecordingAnalytics>());
  ft::installUI(w);
  ft::installAudio(w, std::make_shared<ft::RecordingAudioBackend>());
  ft::installPhysics(w);
  ft::installNavigation(w);
  ft::AnimationSystem::of(w);
  ft::TweenSystem::of(w);
  ft::ParticleSystemManager::of(w);
  w.loadSceneImmediately(0);
  std::ostringstream out;
  ft::ScriptRunner runner(w, &out);
  if (!runner.runText(setUp, name)) throw std::runtime_error(runner.error());
  if (std::getenv("FT_BENCH_VERBOSE")) std::fprintf(stderr, "%s", out.str().c_str());
  return world;
}

}  // namespace ftbench
