// Play state of sources across frames, as the recording backend sees it.
#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace ft::test {
namespace {

using SourceTest = AudioWorld;

// Every duration in these tests is a multiple of an eighth of a second, which binary floating
// point holds exactly, so play positions can be compared with EXPECT_DOUBLE_EQ where no rounding
// gets in.
TEST_F(SourceTest, PlayAndStopAcrossFrames) {
  AudioSource& s = source(horn);
  s.loop = true;
  s.play();
  ASSERT_TRUE(s.isPlaying());
  // The id is taken while the voice plays, so that its stop can still be counted once it is no
  // longer live.
  VoiceId id = rec->lastStarted();
  ASSERT_NE(rec->voice(id), nullptr);
  EXPECT_EQ(rec->voice(id)->clip, "horn");
  EXPECT_TRUE(rec->voice(id)->state.loop);

  run(0.5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_DOUBLE_EQ(s.time(), 0.5);

  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_TRUE(rec->live.empty());
  EXPECT_EQ(rec->count(Op::Stop, id), 1u);
  // Time runs on after the stop to show that the loop flag does not start the clip again: the
  // count of starts stays at one.
  run(0.5);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(rec->count(Op::Start), 1u);

  // play() on a playing source restarts it on a new voice.
  s.play();
  run(0.25);
  // Read before the second play(), after which lastStarted() names the new voice.
  VoiceId first = rec->lastStarted();
  s.play();
  EXPECT_EQ(rec->count(Op::Stop, first), 1u);
  EXPECT_EQ(rec->live.size(), 1u);
  EXPECT_EQ(s.time(), 0.0f);
}

// A non-looping clip stops being played once its length has passed at its pitch.
TEST_F(SourceTest, ClipEndsAfterItsLengthAtItsPitch) {
  struct Case {
    float pitch;
    double stillPlayingAt, endedAt;
  };
  // The end is the clip's length divided by the pitch, and the other time is an eighth of a second
  // before it. The 1 s horn at pitch 2 ends at 0.5 s and still plays at 0.375 s.
  for (Case c : {Case{1.0f, 0.875, 1.0}, Case{2.0f, 0.375, 0.5}, Case{0.5f, 1.875, 2.0}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource& s = source(horn);
    s.pitch = c.pitch;
    s.play();
    VoiceId id = rec->lastStarted();
    run(c.stillPlayingAt);
    EXPECT_TRUE(s.isPlaying());
    // time() is the position in the clip, not the time elapsed: 0.375 s at pitch 2 reads 0.75.
    EXPECT_NEAR(s.time(), c.stillPlayingAt * c.pitch, 1e-6);
    // Stops are counted by voice id because the recorder keeps its calls from one case to the
    // next.
    EXPECT_EQ(rec->count(Op::Stop, id), 0u);
    run(c.endedAt - c.stillPlayingAt);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(rec->count(Op::Stop, id), 1u);
    EXPECT_EQ(w.system<AudioSystem>()->voiceCount(), 0u);
  }
}

TEST_F(SourceTest, LoopKeepsPlayingAndWraps) {
  AudioSource& s = source(horn);
  s.loop = true;
  s.play();
  // On a 1 s clip, 2.5 s wraps twice and leaves the position at 0.5. The wrap stays within one
  // voice, so the backend sees no stop and no second start.
  run(2.5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  EXPECT_EQ(rec->count(Op::Stop), 0u);
  EXPECT_EQ(rec->count(Op::Start), 1u);

  // Turning the loop off lets it end at the clip's end.
  s.loop = false;
  // From 0.5 this reaches 0.875, and the last eighth below reaches the end at 1.0. The cleared
  // flag gets to the running voice without another play().
  run(0.375);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FALSE(rec->voice(rec->lastStarted())->state.loop);
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SourceTest, TimeScaleDoesNotSlowAudioButTheListenerPauseFreezesIt) {
  AudioSource& s = source(horn);
  w.time().timeScale = 0;
  s.play();
  run(0.5);
  EXPECT_DOUBLE_EQ(s.time(), 0.5);  // game time stands still, audio does not

  // Taken as a baseline, so that the check below counts just the two calls made here, pause on and
  // pause off.
  const std::size_t pauseCalls = rec->count(Op::ListenerPause);
  AudioListener::setPause(true);
  EXPECT_TRUE(AudioListener::pause());
  EXPECT_TRUE(rec->listenerPaused);
  run(5.0);
  EXPECT_TRUE(s.isPlaying());  // held, not stopped
  EXPECT_DOUBLE_EQ(s.time(), 0.5);
  // A sound started while paused waits too.
  AudioSource& other = source(beep, "Other");
  other.play();
  run(1.0);
  EXPECT_TRUE(other.isPlaying());

  AudioListener::setPause(false);
  EXPECT_FALSE(rec->listenerPaused);
  EXPECT_EQ(rec->count(Op::ListenerPause), pauseCalls + 2);
  // The horn was held at 0.5, so it is now at 0.875 and needs one more eighth. The shorter beep
  // has its whole length to play from here and is over within this step.
  run(0.375);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FALSE(other.isPlaying());
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SourceTest, PauseHoldsTheSourceWhereItIs) {
  AudioSource& s = source(horn);
  s.play();
  run(0.25);
  s.pause();
  VoiceId id = rec->lastStarted();
  // A paused source reports that it is not playing although its voice is kept, whereas under the
  // listener's pause isPlaying() stays true.
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(rec->voice(id)->paused);
  run(3.0);
  EXPECT_DOUBLE_EQ(s.time(), 0.25);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FALSE(rec->voice(id)->paused);
  // The 0.25 s played before the pause and these 0.75 s make up the whole clip; the 3 s between do
  // not count.
  run(0.75);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SourceTest, TimeCanBeSetWhilePlayingAndBeforePlay) {
  AudioSource& s = source(horn);
  s.setTime(0.75f);
  s.play();
  // A position set before play() travels with the start call itself, so no seek follows it.
  EXPECT_DOUBLE_EQ(rec->calls.back().offset, 0.75);
  run(0.125);
  // The clip stands at 0.875 here, an eighth from its end. Going back to 0.5 leaves half a second,
  // so it must outlast the next 0.375 s.
  s.setTime(0.5f);
  EXPECT_EQ(rec->calls.back().op, Op::Seek);
  run(0.375);
  EXPECT_TRUE(s.isPlaying());
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SourceTest, OneShotsFromASourcePlayBesideItsClip) {
  AudioSource& s = source(horn);
  s.volume = 0.5f;
  s.playOneShot(beep.get(), 0.5f);
  s.playOneShot(beep.get());
  // One-shots alone make the source count as playing; its own clip has not been started yet.
  EXPECT_TRUE(s.isPlaying());
  auto voices = rec->voicesOf("beep");
  ASSERT_EQ(voices.size(), 2u);
  // The gain is the source's volume times the one-shot's own scale: 0.5 * 0.5 = 0.25, and 0.5 * 1
  // when no scale is given.
  EXPECT_FLOAT_EQ(rec->voice(voices[0])->state.gain, 0.25f);
  EXPECT_FLOAT_EQ(rec->voice(voices[1])->state.gain, 0.5f);
  s.play();  // the clip does not cut the one-shots
  EXPECT_EQ(rec->live.size(), 3u);
  run(0.25);
  EXPECT_TRUE(rec->voicesOf("beep").empty());
  EXPECT_TRUE(s.isPlaying());
  s.playOneShot(beep.get());
  s.stop();  // stop ends both
  EXPECT_TRUE(rec->live.empty());
}

TEST_F(SourceTest, ClipAtPointPlaysThereAndEnds) {
  AudioSource::playClipAtPoint(horn.get(), {3, 0, -4}, 0.8f);
  VoiceId id = rec->lastStarted();
  ASSERT_NE(rec->voice(id), nullptr);
  EXPECT_EQ(rec->voice(id)->state.position, glm::vec3(3, 0, -4));
  EXPECT_FLOAT_EQ(rec->voice(id)->state.gain, 0.8f);
  EXPECT_FLOAT_EQ(rec->voice(id)->state.spatialBlend, 1.0f);
  run(0.875);
  EXPECT_NE(rec->voice(id), nullptr);
  run(0.125);
  EXPECT_EQ(rec->voice(id), nullptr);

  // A scene load ends what was played at a point.
  AudioSource::playClipAtPoint(horn.get(), {0, 0, 0});
  // No time has passed since the start, so the load is what ends the voice, not the clip's length.
  w.loadSceneFromText(R"({"objects": []})");
  EXPECT_TRUE(rec->live.empty());
}

TEST_F(SourceTest, DeactivatingOrDisablingStopsTheSource) {
  AudioSource& s = source(horn);
  s.loop = true;
  s.play();
  s.playOneShot(beep.get());
  s.gameObject().setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(rec->live.empty());
  s.play();  // refused while inactive
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(errors(), 1u);
  EXPECT_TRUE(log::capturedContains("/Speaker"));

  s.gameObject().setActive(true);
  s.play();
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(rec->live.empty());

  s.setEnabled(true);
  s.play();
  // Deactivating and disabling are checked at once, but destruction is checked after a frame has
  // run.
  w.destroy(s.gameObject());
  w.frame(0.125);
  EXPECT_TRUE(rec->live.empty());
}

TEST_F(SourceTest, PlayOnAwakePlaysTheFirstTimeTheSourceIsEnabledOnAnActiveObject) {
  GameObject& o = w.createObject("Radio");
  // Inactive before the component is added, so that clip and loop are in place when the source is
  // first enabled.
  o.setActive(false);
  auto& s = o.addComponent<AudioSource>();
  s.clip = horn.get();
  s.loop = true;
  EXPECT_FALSE(s.isPlaying());
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(rec->count(Op::Start), 1u);
  o.setActive(false);
  o.setActive(true);
  EXPECT_FALSE(s.isPlaying());  // only the first time

  GameObject& quiet = w.createObject("Quiet");
  quiet.setActive(false);
  auto& q = quiet.addComponent<AudioSource>();
  q.clip = horn.get();
  // Has to be switched off explicitly: the radio above never sets it and still plays.
  q.playOnAwake = false;
  quiet.setActive(true);
  EXPECT_FALSE(q.isPlaying());
}

TEST_F(SourceTest, VoicesFollowTheirSourceAndTheListener) {
  auto& ear = w.createObject("Camera").addComponent<AudioListener>();
  ear.transform().setPosition({1, 2, 3});
  AudioSource& s = source(horn);
  s.spatialBlend = 1;
  s.loop = true;
  s.play();
  w.frame(0.125);
  EXPECT_EQ(rec->listenerPosition, glm::vec3(1, 2, 3));
  // Counted after a frame has brought the voice up to date, so the next frame has no change to
  // send.
  std::size_t updates = rec->count(Op::Update);
  w.frame(0.125);
  EXPECT_EQ(rec->count(Op::Update), updates);  // nothing changed, nothing sent

  s.transform().setPosition({10, 0, 0});
  s.pitch = 9;  // limited to 3
  s.mute = true;
  // Changes made on the source reach its voice in the frame, which is why the voice is read after
  // it.
  w.frame(0.125);
  const auto* v = rec->voice(rec->lastStarted());
  EXPECT_EQ(v->state.position, glm::vec3(10, 0, 0));
  EXPECT_FLOAT_EQ(v->state.pitch, 3.0f);
  EXPECT_FLOAT_EQ(v->state.gain, 0.0f);
  EXPECT_TRUE(s.isPlaying());  // muted sources keep playing

  // A second listener is reported; the first one keeps hearing.
  w.createObject("Other").addComponent<AudioListener>().transform().setPosition({9, 9, 9});
  w.frame(0.125);
  EXPECT_EQ(errors(), 1u);
  EXPECT_EQ(rec->listenerPosition, glm::vec3(1, 2, 3));
}

TEST(AudioWithoutInstall, PlayStateFollowsRealTimeAndInstallAdoptsIt) {
  World w(Pack::empty());
  auto clip = AudioClip::create("horn", 1.0f);
  auto& s = w.createObject("Speaker").addComponent<AudioSource>();
  s.clip = clip.get();
  s.loop = true;
  s.play();
  // Six frames of 0.125 s put the looping clip at 0.75 with no backend to play it.
  for (int i = 0; i < 6; ++i) w.frame(0.125);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_DOUBLE_EQ(s.time(), 0.75);

  auto rec = std::make_shared<RecordingAudioBackend>();
  // Installing starts a voice for the source already playing, at the position it has reached
  // rather than at the beginning.
  AudioSystem& sys = installAudio(w, rec);
  EXPECT_EQ(w.system<AudioSystem>(), &sys);
  ASSERT_EQ(rec->live.size(), 1u);
  EXPECT_DOUBLE_EQ(rec->calls.back().offset, 0.75);
  // From 0.75, the two frames below reach the clip's end at 1.0, so the adopted voice ends like
  // one started by play().
  s.loop = false;
  w.frame(0.125);
  w.frame(0.125);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(rec->live.empty());
}

}  // namespace
}  // namespace ft::test
