// The OpenAL backend on OpenAL Soft's null device, the WAV reader and the farm pack's sound files.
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

std::shared_ptr<ft::AudioClip> farmClip(const std::string& name, float length, const std::string& file) {
  auto c = ft::AudioClip::create(name, length);
  c->file = "sounds/" + file;
  c->path = ft::contentRoot() / "farm" / c->file;
  return c;
}

TEST(OpenAl, SourcesPlayThroughTheNullDevice) {
  ft::log::setQuiet(true);
  renderTestEnvironment();
  auto backend = OpenAlBackend::open();
  ASSERT_NE(backend, nullptr) << "OpenAL Soft's null device (ALSOFT_DRIVERS=null) opens";

  ft::World world(ft::Pack::empty());
  ft::AudioSystem& audio = ft::installAudio(world, backend);
  auto click = farmClip("click", 0.06f, "click.wav");
  auto music = farmClip("music", 16.0f, "music.wav");
  auto nothing = ft::AudioClip::create("click", 1.0f);  // no file: silent, whatever its name
  auto missing = farmClip("gone", 1.0f, "gone.wav");
  ft::GameObject& o = world.createObject("Speaker");
  auto& src = o.addComponent<ft::AudioSource>();
  src.clip = music.get();
  src.loop = true;
  src.play();
  src.playOneShot(click.get());
  ft::log::clearCapture();
  src.playOneShot(nothing.get());  // no sound data: silent, the model still keeps it
  src.playOneShot(missing.get());
  src.playOneShot(missing.get());
  world.frame(1.0 / 60);
  EXPECT_EQ(backend->liveSources(), 2u);
  EXPECT_EQ(backend->playingSources(), 2u);
  EXPECT_EQ(audio.voiceCount(), 5u);
  // One line for each silent clip, naming it (and its file).
  int lines = 0;
  for (auto& l : ft::log::captured()) lines += l.text.find("plays silently") != std::string::npos;
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(ft::log::capturedContains("sound 'click': the clip names no file"));
  EXPECT_TRUE(ft::log::capturedContains("sound 'gone': "));
  EXPECT_TRUE(ft::log::capturedContains("gone.wav"));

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

TEST(FarmSounds, EveryClipNamesAFileThatIsThereAndAudible) {
  auto pack = ft::Pack::load(ft::contentRoot() / "farm");
  auto clips = pack->assets.find("clip");
  ASSERT_NE(clips, pack->assets.end());
  ASSERT_FALSE(clips->second.empty());
  for (auto& [name, asset] : clips->second) {
    SCOPED_TRACE(name);
    const auto* clip = pack->asset<ft::AudioClip>(name);
    ASSERT_FALSE(clip->path.empty()) << "every clip of the farm has a file";
    auto wav = ft::render::readWav(clip->path);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_GE(wav.frequency, 8000);
    EXPECT_GT(wav.seconds(), 0.04);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "not silent";
  }
  // Each scene's music loops in whole bars: the fields' 8 bars of 4 beats at 120 a minute, the
  // menus' own tune 8 bars of 4 beats at 90.
  EXPECT_NEAR(ft::render::readWav(pack->asset<ft::AudioClip>("gameplayMusic")->path).seconds(), 16.0, 1e-3);
  EXPECT_NEAR(ft::render::readWav(pack->asset<ft::AudioClip>("menuMusic")->path).seconds(), 32 * 60.0 / 90.0,
              1e-3);
  EXPECT_NE(pack->asset<ft::AudioClip>("menuMusic")->path, pack->asset<ft::AudioClip>("gameplayMusic")->path);
}

// A clip without a length takes it (and its format) from its file's header; a file that cannot
// tell it refuses the entry, naming the file.
TEST(ClipAsset, LengthFromTheFileOrTheEntry) {
  const std::filesystem::path root = ft::contentRoot() / "farm";
  struct Case {
    const char* entry;
    float length;         // expected when accepted
    const char* message;  // empty: accepted
  } cases[] = {
      {R"({"file": "sounds/music.wav"})", 16.0f, ""},
      {R"({"file": "sounds/click.wav", "length": 3})", 3.0f, ""},
      {R"({"length": 2})", 2.0f, ""},
      {R"({"file": "sounds/gone.wav", "length": 1})", 1.0f, ""},  // played silently, with a line
      {R"({"file": "sounds/gone.wav"})", 0, "gone.wav: cannot read the sound"},
      {R"({"file": "project.json"})", 0, "project.json: not a WAV file"},
      {R"({"file": "sounds/music.wav", "length": -1})", 0, "length: expected a number of seconds above 0"},
      {R"({"file": "../farm.wav"})", 0, "not a path inside the pack folder"},
      {R"({})", 0, "expected \"file\""},
  };
  // A scratch pack holding two of the farm's sounds and one clip entry at a time.
  auto dir = std::filesystem::temp_directory_path() / "ft_clip_pack";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sounds");
  for (const char* f : {"music.wav", "click.wav"})
    std::filesystem::copy_file(root / "sounds" / f, dir / "sounds" / f);
  std::ofstream(dir / "project.json") << R"({"name": "sounds", "scenes": []})";
  for (auto& c : cases) {
    SCOPED_TRACE(c.entry);
    std::ofstream(dir / "assets.json") << std::string(R"({"clip": {"c": )") + c.entry + "}}";
    try {
      auto p = ft::Pack::load(dir);
      EXPECT_STREQ(c.message, "");
      EXPECT_NEAR(p->asset<ft::AudioClip>("c")->length, c.length, 1e-3f);
    } catch (const ft::LoadError& e) {
      EXPECT_NE(std::string(c.message), "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("clip c"), std::string::npos) << e.what();
    }
  }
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
