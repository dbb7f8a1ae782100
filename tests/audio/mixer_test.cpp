// Mixers, decibels and the gain that reaches the backend; clips and mixers from pack files and scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "audio_fixture.h"

namespace ft::test {
namespace {

// Checks how decibels set on a mixer become the gain a voice is played with, and how clips and
// mixers are read from packs. The mixer built here has Radio at -6 dB below Music below Master,
// with Music and Master exposed as parameters. MixerTest plays sources through it and reads the
// gain back from the recording backend, stepping a frame after a change so that it gets there.
// PackFiles writes small packs to disk to try the loader, and the last test loads a source from
// scene text.
std::shared_ptr<Pack> packWithMixer() {
  auto pack = Pack::empty();
  auto m = std::make_shared<AudioMixer>("Main");
  m->addGroup("Music");
  m->addGroup("Radio", "Music", -6.0f);
  m->addGroup("Effects");
  m->exposeParameter("musicVolume", "Music");
  m->exposeParameter("masterVolume", "Master");
  pack->add<AudioMixer>(m);
  return pack;
}

class MixerTest : public AudioWorld {
 protected:
  MixerTest() : AudioWorld(packWithMixer()) {}
  // A const mixer is enough here: setting and clearing parameters are const calls too.
  const AudioMixer& mixer() const { return *pack->asset<AudioMixer>("Main"); }
  // The gain of the source's voice as the backend has it now.
  float sentGain() const { return rec->voice(rec->lastStarted())->state.gain; }
};

TEST(Decibels, ToGain) {
  struct Case {
    float dB, gain;
  };
  // Gain is 10^(dB/20), so -6 gives 10^-0.3 = 0.501187. At -80 the formula would still give
  // 0.0001, but from there down the result is cut to exact silence; NaN gives silence as well.
  for (Case c : {Case{0, 1}, Case{-6, 0.501187f}, Case{-20, 0.1f}, Case{6, 1.995262f},
                 Case{-79.9f, 0.000101f}, Case{-80, 0}, Case{-120, 0}, Case{NAN, 0}}) {
    SCOPED_TRACE(c.dB);
    EXPECT_NEAR(dbToGain(c.dB), c.gain, 1e-6);
  }
  EXPECT_NEAR(gainToDb(0.1f), -20.0f, 1e-4);
  // The logarithm of 0 has no finite value, so silence maps to the fixed floor.
  EXPECT_EQ(gainToDb(0), kSilenceDb);
}

TEST_F(MixerTest, ParameterDecibelsSetTheGainReachingTheBackend) {
  AudioSource& s = source(horn);
  s.mixer = &mixer();
  s.outputMixerGroup = "Music";
  s.volume = 0.5f;
  // The clip lasts 1 s and the frames below add up to 1 s, so without looping the voice could end
  // before the last check.
  s.loop = true;
  s.play();
  // The gain is already right when the voice starts, before any frame has run.
  EXPECT_FLOAT_EQ(sentGain(), 0.5f);

  struct Case {
    // What is passed in, what getFloat gives back after the limits -80 and 20, and the gain of the
    // group alone.
    float set, stored, gain;
  };
  // -100 is stored as -80 and is silent; 30 is stored as 20, a gain of 10, which the source's
  // volume of 0.5 brings to 5.
  for (Case c : {Case{0, 0, 1}, Case{-6, -6, 0.501187f}, Case{-20, -20, 0.1f}, Case{-80, -80, 0},
                 Case{-100, -80, 0}, Case{10, 10, 3.162278f}, Case{30, 20, 10}}) {
    SCOPED_TRACE(c.set);
    EXPECT_TRUE(mixer().setFloat("musicVolume", c.set));
    // A value that no case uses, so a getFloat that wrote nothing would be noticed.
    float dB = 123;
    EXPECT_TRUE(mixer().getFloat("musicVolume", dB));
    EXPECT_FLOAT_EQ(dB, c.stored);
    w.frame(0.125);
    EXPECT_NEAR(sentGain(), 0.5f * c.gain, 1e-5);
    EXPECT_NEAR(s.effectiveGain(), 0.5f * c.gain, 1e-5);
  }
  // Clearing drops the override and brings back the group's own 0 dB, leaving just the source's
  // 0.5.
  EXPECT_TRUE(mixer().clearFloat("musicVolume"));
  w.frame(0.125);
  EXPECT_FLOAT_EQ(sentGain(), 0.5f);
  EXPECT_EQ(errors(), 0u);
}

TEST_F(MixerTest, GroupGainsMultiplyDownTheTreeAndWithTheListener) {
  AudioSource& s = source(horn);
  s.mixer = &mixer();
  s.outputMixerGroup = "Radio";  // its own -6 dB below Music below Master
  s.play();
  EXPECT_NEAR(sentGain(), dbToGain(-6), 1e-6);
  mixer().setFloat("masterVolume", -20);
  w.frame(0.125);
  // Decibels add where gains multiply: -20 on Master and -6 on Radio make -26, or 0.1 * 0.501187 =
  // 0.0501.
  EXPECT_NEAR(sentGain(), dbToGain(-26), 1e-6);

  // The listener volume is handed over on its own and multiplies into the effective gain.
  AudioListener::setVolume(0.5f);
  w.frame(0.125);
  EXPECT_FLOAT_EQ(rec->listenerGain, 0.5f);
  // Unchanged by the listener: if its 0.5 were in here too, a backend applying listenerGain would
  // halve the sound twice.
  EXPECT_NEAR(sentGain(), dbToGain(-26), 1e-6);
  EXPECT_NEAR(s.effectiveGain(), dbToGain(-26) * 0.5f, 1e-6);
  // The volume is held to 1 at most; this also undoes the 0.5 set above, which is static and not
  // tied to this world.
  AudioListener::setVolume(4.0f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
  mixer().clearFloat("masterVolume");
}

TEST_F(MixerTest, UnknownParametersAndRouting) {
  float dB = 7;
  EXPECT_FALSE(mixer().setFloat("nope", -10));
  EXPECT_FALSE(mixer().getFloat("nope", dB));
  EXPECT_FALSE(mixer().clearFloat("nope"));
  // A failed getFloat leaves the caller's variable as it was.
  EXPECT_EQ(dB, 7);
  // An unknown name is answered with false alone and logs nothing, while NaN for a known parameter
  // is logged as an error.
  EXPECT_EQ(errors(), 0u);
  EXPECT_FALSE(mixer().setFloat("musicVolume", NAN));
  EXPECT_EQ(errors(), 1u);

  // A group name alone is found in the pack's only mixer that has it.
  AudioSource& s = source(horn);
  s.outputMixerGroup = "Radio";
  EXPECT_NEAR(s.groupGain(), dbToGain(-6), 1e-6);
  // An unknown group is reported once and plays at full group gain.
  s.outputMixerGroup = "Drums";
  s.play();
  w.frame(0.125);
  w.frame(0.125);
  EXPECT_FLOAT_EQ(sentGain(), 1.0f);
  // One more than before, although the source went through play() and two frames with the unknown
  // group.
  EXPECT_EQ(errors(), 2u);
  EXPECT_TRUE(log::capturedContains("'Drums'"));
}

TEST(MixerBuild, RefusesBadGroupsAndParameters) {
  AudioMixer m("M");
  m.addGroup("A");
  m.exposeParameter("a", "A");
  EXPECT_THROW(m.addGroup("A"), std::invalid_argument);
  EXPECT_THROW(m.addGroup("B", "Nowhere"), std::invalid_argument);
  // A group volume of 30 dB is refused when the mixer is built, whereas setFloat limits the same
  // number to 20.
  EXPECT_THROW(m.addGroup("B", "", 30), std::invalid_argument);
  EXPECT_THROW(m.exposeParameter("a", "Master"), std::invalid_argument);
  EXPECT_THROW(m.exposeParameter("b", "A"), std::invalid_argument);  // already exposed
  EXPECT_THROW(m.exposeParameter("b", "Nowhere"), std::invalid_argument);
  EXPECT_THROW(AudioClip::create("c", 0), std::invalid_argument);
}

// Packs on disk: clips and mixers from assets.json, with their errors.
class PackFiles : public ::testing::Test {
 protected:
  // Process id and test name keep the folders of parallel runs and of different tests apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ft_audio_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "project.json") << "{}";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::shared_ptr<Pack> load(const std::string& assets) {
    // Replaces the file of an earlier call, so one test can try many assets in the same folder.
    std::ofstream(dir / "assets.json") << assets;
    return Pack::load(dir);
  }
  // The message of the LoadError that loading `assets` throws.
  std::string refusal(const std::string& assets) {
    try {
      load(assets);
    } catch (const LoadError& e) {
      return e.what();
    }
    // Holds none of the texts looked for, so a bad entry that loads fails its case and the output
    // says why.
    return "(loaded)";
  }
};

TEST_F(PackFiles, LoadsClipsAndMixers) {
  auto pack = load(R"({
    "clip": {"horn": {"length": 1.5, "file": "audio/horn.ogg", "channels": 2},
             "tick": {"length": 0.1}},
    "mixer": {"Main": {"groups": ["Master", {"name": "Music", "volume": -3},
                                  {"name": "Radio", "parent": "Music"}],
                       "parameters": {"radio": {"group": "Radio", "default": -10}}}}
  })");
  const AudioClip* horn = pack->asset<AudioClip>("horn");
  ASSERT_NE(horn, nullptr);
  EXPECT_FLOAT_EQ(horn->length, 1.5f);
  EXPECT_EQ(horn->channels, 2);
  // The entry gives no frequency, so this is the default.
  EXPECT_EQ(horn->frequency, 44100);
  EXPECT_EQ(horn->path, dir / "audio/horn.ogg");
  EXPECT_TRUE(pack->asset<AudioClip>("tick")->path.empty());
  const AudioMixer* m = pack->asset<AudioMixer>("Main");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->groups().size(), 3u);
  // Parents are indexes into groups(): 0 is Master, 1 is Music.
  EXPECT_EQ(m->groups()[2].parent, 1);
  float dB = 0;
  EXPECT_TRUE(m->getFloat("radio", dB));
  EXPECT_EQ(dB, -10);
  // The parameter's default of -10 applies to Radio without any setFloat, and Music adds its -3:
  // -13 dB in all.
  EXPECT_NEAR(m->groupGain(2), dbToGain(-13), 1e-6);
}

TEST_F(PackFiles, RefusesBadEntriesNamingTheKey) {
  struct Case {
    const char* assets;
    const char* says;
  };
  for (Case c : {
           Case{R"({"clip": {"a": {}}})", "length"},
           Case{R"({"clip": {"a": {"length": -1}}})", "length"},
           Case{R"({"clip": {"a": {"length": 1, "lenght": 2}}})", "lenght"},
           Case{R"({"clip": {"a": {"length": 1, "channels": 0}}})", "channels"},
           Case{R"({"clip": {"a": {"length": 1, "file": "../../etc/passwd"}}})", "inside the pack"},
           Case{R"({"clip": {"a": {"length": 1, "file": "/etc/passwd"}}})", "inside the pack"},
           Case{R"({"mixer": {"m": {"groups": []}}})", "groups"},
           Case{R"({"mixer": {"m": {"groups": ["Master", {"name": "B", "parent": "C"}]}}})",
                "unknown parent"},
           Case{R"({"mixer": {"m": {"groups": ["Master"], "parameters": {"p": {"group": "X"}}}}})", "'X'"},
           Case{R"({"mixer": {"m": {"groups": ["Master"], "parameters": {"p": {"group": "Master",
                "default": -200}}}}})",
                "-80..20"},
       }) {
    SCOPED_TRACE(c.assets);
    std::string msg = refusal(c.assets);
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
  }
}

TEST(SceneFiles, SourceFieldsNameClipsAndMixersOfThePack) {
  auto pack = packWithMixer();
  pack->add<AudioClip>(AudioClip::create("horn", 1.0f));
  World w(pack);
  auto rec = std::make_shared<RecordingAudioBackend>();
  installAudio(w, rec);
  w.loadSceneFromText(R"({"objects": [{"name": "Radio", "components": [{"type": "AudioSource",
      "clip": "horn", "volume": 0.5, "loop": true, "spatialBlend": 1, "mixer": "Main",
      "outputMixerGroup": "Radio"}]}]})");
  auto* s = w.find("Radio")->getComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake
  const auto* v = rec->voice(rec->lastStarted());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->clip, "horn");
  EXPECT_TRUE(v->state.loop);
  // The source's 0.5 times Radio's -6 dB, about 0.25.
  EXPECT_NEAR(v->state.gain, 0.5f * dbToGain(-6), 1e-6);
  // Called by name, the way scene wiring reaches a component's methods.
  World::call(*s, "stop");
  EXPECT_FALSE(s->isPlaying());
  World::call(*s, "play");
  EXPECT_TRUE(s->isPlaying());

  // A clip name that the pack lacks stops the load with an error instead of leaving a silent
  // source.
  EXPECT_THROW(w.loadSceneFromText(R"({"objects": [{"name": "X", "components": [{"type": "AudioSource",
      "clip": "missing"}]}]})"),
               LoadError);
}

}  // namespace
}  // namespace ft::test
