// A world with the probe scene: UI controls in every state the harness must tell apart, a Probe with
// references, lists and records, a sound, and an inactive Probe before the active one.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/audio/recording_backend.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/store/MemoryStore.h"
#include "platform/audio.h"
#include "platform/pack.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "probe.h"

namespace ft::test {

// Sibling order matters: Cover comes after Covered at the same position and is larger, so it takes
// the press. Anchored positions count upwards from the centre while taps count downwards from the
// top, so Play at 100 is tapped at y 260 and Covered at -100 at y 460, around a centre of (640,
// 360). Tests quote the order of roots, children and components in their error texts, and Sleeper
// has to stay ahead of Probe.
inline constexpr std::string_view kProbeScene = R"({"objects": [
  {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
   "children": [
     {"name": "Title", "components": [{"type": "RectTransform", "sizeDelta": [400, 60], "anchoredPosition": [0, 250]},
                                      {"type": "Text", "text": "Main", "raycastTarget": false}]},
     {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [200, 60], "anchoredPosition": [0, 100]},
                                     {"type": "Image"},
                                     {"type": "Button", "onClick": [{"target": "/Probe@Probe", "method": "bump"}]}]},
     {"name": "Disabled", "components": [{"type": "RectTransform", "sizeDelta": [200, 60]},
                                         {"type": "Image"}, {"type": "Button", "interactable": false}]},
     {"name": "Covered", "components": [{"type": "RectTransform", "sizeDelta": [200, 60], "anchoredPosition": [0, -100]},
                                        {"type": "Image"},
                                        {"type": "Button", "onClick": [{"target": "/Probe@Probe", "method": "bump"}]}]},
     {"name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [0, -100]},
                                      {"type": "Image"}]},
     {"name": "Hidden", "active": false,
      "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
     {"name": "Swallow", "components": [{"type": "RectTransform", "sizeDelta": [200, 60], "anchoredPosition": [400, 0]},
                                        {"type": "Image"}, {"type": "Button", "interactable": false}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "x"}]}]}
   ]},
  {"name": "Sleeper", "active": false, "components": [{"type": "Probe", "label": "sleeper"}]},
  {"name": "Probe", "position": [1, 2, 3],
   "components": [{"type": "Probe", "mood": "Angry", "other": "/Canvas", "caption": "/Canvas/Title@Text",
                   "items": ["/Canvas", "/Canvas/Play", "/Canvas/Hidden"],
                   "route": [{"label": "start", "at": [1, 2, 3], "marker": "/Canvas/Play"},
                             {"label": "end", "at": [4, 5, 6]}]}]},
  {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "horn", "loop": true}]}
]})";

// Each test builds its own world, so nothing a script changes in the scene or the store reaches
// the next test.
class ProbeWorld {
 public:
  ProbeWorld() {
    // Reset before the scene loads, because awake counts up during the load and the static
    // outlives each world.
    Probe::instances = 0;
    auto pack = Pack::load(FT_TEST_FIXTURES "/packs/ok");
    // Added before the load so that the Speaker's "horn" names a clip the pack has.
    pack->add<AudioClip>(AudioClip::create("horn", 2.0f));
    world = std::make_unique<World>(pack);
    // An in-memory store starts empty, so a pref exists in a test once that test has written it.
    world->provide<Store>(std::make_shared<MemoryStore>());
    installUI(*world);
    audio = std::make_shared<RecordingAudioBackend>();
    installAudio(*world, audio);
    // Loaded last, once the store, the UI and the audio are in place. It takes index 0 and the
    // name "probe"; the pack supplies scene 1, "second".
    world->loadSceneFromText(kProbeScene, "probe.json", 0);
    runner = std::make_unique<ScriptRunner>(*world, &out);
  }

  bool run(std::string_view script) { return runner->runText(script, "t.txt"); }
  // Looked up by path on each call. The reference ends with the scene, so don't hold it across a
  // load, and don't call this when /Probe is gone.
  Probe& probe() const { return *world->findByPath("/Probe")->getComponent<Probe>(); }

  // Members are destroyed in reverse order, so the runner goes before the stream and the world it
  // refers to. Keep the runner last.
  std::unique_ptr<World> world;
  std::shared_ptr<RecordingAudioBackend> audio;
  std::ostringstream out;
  std::unique_ptr<ScriptRunner> runner;
};

}  // namespace ft::test
