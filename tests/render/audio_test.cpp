// The OpenAL backend on OpenAL Soft's null device, the WAV reader and the sounds made at build time.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/render/OpenAlBackend.h"
#include "gl_fixture.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"

namespace fttest {
namespace {

using ft::render::OpenAlBackend;

std::filesystem::path soundDir() {
  for (auto& d : OpenAlBackend::defaultSoundDirs())
    if (std::filesystem::exists(d / "click.wav")) return d;
  return {};
}

TEST(OpenAl, SourcesPlayThroughTheNullDevice) {
  ft::log::setQuiet(true);
  renderTestEnvironment();
  auto backend = OpenAlBackend::open({soundDir()});
  ASSERT_NE(backend, nullptr) << "OpenAL Soft's null device (ALSOFT_DRIVERS=null) opens";

  ft::World world(ft::Pack::empty());
  ft::AudioSystem& audio = ft::installAudio(world, backend);
  auto click = ft::AudioClip::create("click", 0.06f);
  auto music = ft::AudioClip::create("music", 16.0f);
  auto nothing = ft::AudioClip::create("no_such_sound", 1.0f);
  ft::GameObject& o = world.createObject("Speaker");
  auto& src = o.addComponent<ft::AudioSource>();
  src.clip = music.get();
  src.loop = true;
  src.play();
  src.playOneShot(click.get());
  src.playOneShot(nothing.get());  // no sound data: silent, the model still keeps it
  world.frame(1.0 / 60);
  EXPECT_EQ(backend->liveSources(), 2u);
  EXPECT_EQ(backend->playingSources(), 2u);
  EXPECT_EQ(audio.voiceCount(), 3u);

  // The listener pause holds every voice; lifting it lets them go on.
  ft::AudioListener::setPause(true);
  world.frame(1.0 / 60);
  EXPECT_EQ(backend->playingSources(), 0u);
  ft::AudioListener::setPause(false);
  world.frame(1.0 / 60);
  EXPECT_EQ(backend->playingSources(), 2u);

  src.stop();
  world.frame(1.0 / 60);
  EXPECT_EQ(backend->liveSources(), 0u);
  audio.setBackend(nullptr);
}

TEST(GeneratedSounds, EveryGameSoundIsThereAndAudible) {
  std::filesystem::path dir = soundDir();
  ASSERT_FALSE(dir.empty()) << "the build writes the sounds into the build tree";
  for (const char* name :
       {"click", "pass", "fail", "music", "error", "refuel", "crash", "missile", "nitro", "engine"}) {
    SCOPED_TRACE(name);
    auto wav = ft::render::readWav(dir / (std::string(name) + ".wav"));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.frequency, 44100);
    EXPECT_GT(wav.seconds(), 0.04);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "not silent";
  }
  // The music loops in whole bars: 8 bars of 4 beats at 120 a minute.
  EXPECT_NEAR(ft::render::readWav(dir / "music.wav").seconds(), 16.0, 1e-3);
}

TEST(Wav, MalformedFilesAreRefusedWithTheirName) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "ft_wav_test";
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  std::string fmt16("fmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 24);
  std::string fmtFloat("fmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x04\0\x20\0", 24);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"text.wav", "hello there, not a sound", "not a WAV file"},
      {"float.wav", std::string("RIFF\0\0\0\0WAVE", 12) + fmtFloat, "only PCM"},
      {"long.wav", std::string("RIFF\0\0\0\0WAVE", 12) + fmt16 + std::string("data\xff\0\0\0\0\0", 10),
       "past the end"},
      {"nodata.wav", std::string("RIFF\0\0\0\0WAVE", 12) + fmt16, "no sound data"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ft::render::readWav(write(c.name, c.bytes));
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  auto ok = ft::render::readWav(write("ok.wav", std::string("RIFF\0\0\0\0WAVE", 12) + fmt16 +
                                                    std::string("data\x04\0\0\0\x01\0\xff\x7f", 12)));
  EXPECT_EQ(ok.samples, (std::vector<int16_t>{1, 32767}));
}

}  // namespace
}  // namespace fttest
