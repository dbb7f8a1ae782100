// A world with the audio system on a recording backend, and helpers to run it on real time.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/recording_backend.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"

namespace ft::test {

class AudioWorld : public ::testing::Test {
 protected:
  AudioWorld() : AudioWorld(Pack::empty()) {}
  explicit AudioWorld(std::shared_ptr<Pack> pack) : pack(pack), w(pack) {
    installAudio(w, rec);
    log::clearCapture();
  }

  // A source on a new active object, playing nothing yet.
  AudioSource& source(const std::shared_ptr<AudioClip>& c, const char* name = "Speaker") {
    auto& s = w.createObject(name).addComponent<AudioSource>();
    s.clip = c.get();
    return s;
  }
  // Frames of `dt` real seconds until `seconds` have passed.
  void run(double seconds, double dt = 0.125) {
    for (double t = 0; t < seconds - 1e-9; t += dt) w.frame(dt);
  }
  std::size_t errors() const {
    std::size_t n = 0;
    for (auto& l : log::captured()) n += l.level == LogLevel::Error;
    return n;
  }

  std::shared_ptr<Pack> pack;
  World w;
  std::shared_ptr<RecordingAudioBackend> rec = std::make_shared<RecordingAudioBackend>();
  std::shared_ptr<AudioClip> horn = AudioClip::create("horn", 1.0f);
  std::shared_ptr<AudioClip> beep = AudioClip::create("beep", 0.25f);
};

using Op = RecordingAudioBackend::Op;

}  // namespace ft::test
