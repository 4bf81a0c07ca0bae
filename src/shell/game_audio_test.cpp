/*
 * Checks the audio controller against a silent device and a fake host, stepping the engine's
 * frames by hand. The fixture builds a controller with music at 80 percent and effects at 50, so
 * the music is already playing when a test starts. Tests change the host's flags and then call
 * RefreshMusicState, since the controller asks the host and is not told of changes.
 */
#include "src/shell/game_audio.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "src/foundation/game_settings.h"
#include "testing/harness.h"

namespace qm {
namespace {

using eng::AudioSource;

// By default the host allows everything; a test switches off one flag to imitate the creator mode
// or a covered game.
struct FakeHost final : IGameAudioHost {
  bool playLike = true;
  bool audible = true;
  bool IsPlayLikeMode() const override { return playLike; }
  bool IsGameAudible() const override { return audible; }
};

class GameAudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(eng::AudioDevice::Open(eng::AudioDevice::Mode::Silent)); }
  GameAudioTest() {
    controller = eng::GameObject::Create("Dispatcher")->AddComponent<GameAudioController>();
    controller->Init(host);
    controller->ApplyVolumes(80, 50);
  }
  // Steps whole frames until `seconds` of (real) time have passed.
  void Advance(double seconds) {
    // Adding 0.5 rounds to the nearest frame of 10 ms: 1 s makes 100 frames and 0.06 s makes 6.
    const int frames = static_cast<int>(seconds * 100 + 0.5);
    h.StepFrames(frames, 0.01);
  }
  AudioSource* music() const { return controller->MusicAudioSource(); }
  AudioSource* sfx() const { return controller->SfxAudioSource(); }
  AudioSource* fanfare() const { return controller->VictoryAudioSource(); }

  qm::testing::Harness h;
  // Built from the harness's engine, so it must be declared after the harness; members are
  // initialised in declaration order.
  eng::InputSystem input{h.engine()};
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  GameAudioController* controller;
};

TEST_F(GameAudioTest, ClipsAndSourcesAreSetUp) {
  for (const auto* clip : {&controller->backgroundMusic, &controller->clickSound, &controller->goodMoveSound,
                           &controller->cellDeletedSound, &controller->unconnectedMoveSound, &controller->victorySound,
                           &controller->wrongMoveSound}) {
    EXPECT_NE(*clip, nullptr);
  }
  struct Case {
    AudioSource* source;
    const char* name;
    bool loop;
    int priority;
  };
  for (const Case& c : {Case{music(), "BackgroundMusicSource", true, 0}, Case{sfx(), "SfxSource", false, 128},
                        Case{fanfare(), "VictorySource", false, 32}}) {
    ASSERT_NE(c.source, nullptr) << c.name;
    EXPECT_EQ(c.source->gameObject()->name(), c.name);
    EXPECT_EQ(c.source->loop(), c.loop) << c.name;
    EXPECT_EQ(c.source->priority(), c.priority) << c.name;
    EXPECT_EQ(c.source->spatialBlend, 0);
    EXPECT_TRUE(c.source->bypassReverbZones);
  }
  // Volumes: music 0.8, effects source at 1 (each effect is scaled), the fanfare at the music's.
  EXPECT_FLOAT_EQ(music()->volume(), 0.8f);
  EXPECT_FLOAT_EQ(sfx()->volume(), 1);
  EXPECT_FLOAT_EQ(fanfare()->volume(), 0.8f);
  // Out-of-range values are clamped, not refused.
  controller->ApplyVolumes(150, -5);
  EXPECT_EQ(controller->MusicVolumePercent(), 100);
  EXPECT_EQ(controller->SfxVolumePercent(), 0);
}

TEST_F(GameAudioTest, MusicFollowsTheGameAndRestartsAfterAnInterruption) {
  EXPECT_TRUE(music()->isPlaying());
  EXPECT_EQ(music()->clip(), controller->backgroundMusic);
  Advance(1);
  // A position well past the start makes the later rewind visible; the bound of 0.9 leaves room
  // for frame steps.
  EXPECT_GT(music()->time(), 0.9f);
  host->audible = false;  // the menu opens
  controller->RefreshMusicState();
  EXPECT_FALSE(music()->isPlaying());
  host->audible = true;
  controller->RefreshMusicState();
  EXPECT_TRUE(music()->isPlaying());
  // The host's interruption set the rewind flag, so the music starts from 0 and not from about 1
  // s.
  EXPECT_LT(music()->time(), 0.05f);
  // A stop by volume 0 does not rewind.
  Advance(1);
  controller->ApplyVolumes(0, 50);
  EXPECT_FALSE(music()->isPlaying());
  controller->ApplyVolumes(80, 50);
  // The host still allowed music at volume 0, so no interruption was noted and the position of
  // about 1 s is kept.
  EXPECT_GT(music()->time(), 0.9f);
}

TEST_F(GameAudioTest, EachMoveOutcomePlaysItsOwnClip) {
  struct Case {
    MoveSoundOutcome outcome;
    std::shared_ptr<eng::AudioClip> clip;
  };
  for (const Case& c : {Case{MoveSoundOutcome::GoodMove, controller->goodMoveSound},
                        Case{MoveSoundOutcome::CellDeleted, controller->cellDeletedSound},
                        Case{MoveSoundOutcome::UnconnectedMove, controller->unconnectedMoveSound},
                        Case{MoveSoundOutcome::WrongMove, controller->wrongMoveSound}}) {
    controller->OnMoveOutcome(c.outcome);
    // The effect lasts exactly as long as its clip.
    Advance(c.clip->length() - 0.03);
    // Probed 0.03 s before the end and then 0.03 s after it, so a wrong clip of another length
    // would fail one of the two checks.
    EXPECT_TRUE(sfx()->isPlaying()) << static_cast<int>(c.outcome);
    Advance(0.06);
    EXPECT_FALSE(sfx()->isPlaying()) << static_cast<int>(c.outcome);
  }
  controller->OnMoveOutcome(MoveSoundOutcome::None);
  EXPECT_FALSE(sfx()->isPlaying());
  controller->PlayClick();
  EXPECT_TRUE(sfx()->isPlaying());
}

TEST_F(GameAudioTest, ASecondMoveSoundCutsTheFirst) {
  // The first clip has to be clearly longer; otherwise it would be over by the time of the check
  // and the test would prove nothing.
  ASSERT_GT(controller->goodMoveSound->length(), controller->wrongMoveSound->length() + 0.1f);
  controller->OnMoveOutcome(MoveSoundOutcome::GoodMove);
  controller->OnMoveOutcome(MoveSoundOutcome::WrongMove);
  // Just past the second clip's end, a first clip still running would keep the source playing.
  Advance(controller->wrongMoveSound->length() + 0.03);
  EXPECT_FALSE(sfx()->isPlaying());
}

TEST_F(GameAudioTest, SilentSettingsAndTheCreatorPlayNothing) {
  controller->ApplyVolumes(80, 0);
  controller->PlayClick();
  controller->OnMoveOutcome(MoveSoundOutcome::GoodMove);
  EXPECT_FALSE(sfx()->isPlaying());

  controller->ApplyVolumes(0, 50);
  // The fanfare depends on the music volume, so it stays silent although the effects are at 50
  // percent.
  controller->PlayVictory();
  EXPECT_FALSE(fanfare()->isPlaying());
  EXPECT_FALSE(music()->isPlaying());
  // The length is reported even while the fanfare is muted.
  EXPECT_FLOAT_EQ(controller->VictoryFanfareDurationSeconds(), controller->victorySound->length());

  // Both volumes are raised again, so the silence below can come only from the creator mode.
  controller->ApplyVolumes(80, 50);
  host->playLike = false;
  controller->RefreshMusicState();
  controller->PlayClick();
  controller->OnMoveOutcome(MoveSoundOutcome::GoodMove);
  controller->PlayVictory();
  EXPECT_FALSE(music()->isPlaying());
  EXPECT_FALSE(sfx()->isPlaying());
  EXPECT_FALSE(fanfare()->isPlaying());
}

TEST_F(GameAudioTest, TheFanfareSilencesTheMusicForItsLength) {
  const float length = controller->VictoryFanfareDurationSeconds();
  EXPECT_FLOAT_EQ(length, controller->victorySound->length());
  EXPECT_GT(length, 1.0f);
  controller->PlayVictory();
  EXPECT_TRUE(fanfare()->isPlaying());
  EXPECT_TRUE(controller->IsMusicDucked());
  EXPECT_EQ(music()->volume(), 0);
  EXPECT_FLOAT_EQ(fanfare()->volume(), 0.8f);
  // The two steps end 0.02 s past the fanfare, which gives Update a frame in which to see that it
  // stopped and restore the volume.
  Advance(length - 0.03);
  EXPECT_EQ(music()->volume(), 0);
  Advance(0.05);
  EXPECT_FALSE(controller->IsMusicDucked());
  EXPECT_FLOAT_EQ(music()->volume(), 0.8f);

  // StopSfx ends a running fanfare and gives the music back.
  controller->PlayVictory();
  // Stopped right after its start, so the restored volume comes from StopSfx and not from the
  // fanfare running out.
  controller->StopSfx();
  EXPECT_FALSE(fanfare()->isPlaying());
  EXPECT_FLOAT_EQ(music()->volume(), 0.8f);
}

TEST_F(GameAudioTest, FanfareDurationWithoutAUsableClipIsSevenSeconds) {
  controller->victorySound = nullptr;
  EXPECT_EQ(controller->VictoryFanfareDurationSeconds(), 7.0f);
  // With no clip, the victory call returns before it ducks the music.
  controller->PlayVictory();
  EXPECT_FALSE(controller->IsMusicDucked());
}

TEST_F(GameAudioTest, TheTutorialTakesTheMusicOver) {
  // The lower-case name is accepted, and a call that is not cyclic plays the fanfare once.
  controller->BeginTutorialMusic("fanfare", false);
  EXPECT_TRUE(controller->TutorialOwnsMusic());
  EXPECT_TRUE(fanfare()->isPlaying());
  EXPECT_EQ(music()->volume(), 0);
  host->audible = false;
  controller->RefreshMusicState();  // the automatic logic stands aside
  // The music is still running, though at volume 0, because the refresh returned early despite the
  // covered game.
  EXPECT_TRUE(music()->isPlaying());
  // The volume comes back here, but the ownership does not; that takes the second call, with a
  // kind other than the fanfare.
  controller->EndTutorialMusic("FANFARE");
  EXPECT_FALSE(fanfare()->isPlaying());
  EXPECT_FLOAT_EQ(music()->volume(), 0.8f);
  controller->EndTutorialMusic("");
  EXPECT_FALSE(controller->TutorialOwnsMusic());
  // The host is still inaudible, so the handed-back music is not started.
  EXPECT_FALSE(music()->isPlaying());
}

TEST_F(GameAudioTest, TheFirstGestureRestartsTheMusicTwice) {
  Advance(1);
  input.script().Press(eng::KeyCode::Space);
  h.Step(0.01);
  // The key press rewinds the music from about 1 s within the same frame.
  EXPECT_LT(music()->time(), 0.02f);
  h.Step(0.1);
  // One frame later the second restart has not come yet, so the position has moved on.
  EXPECT_GT(music()->time(), 0.05f);
  h.Step(0.1);  // two frames later: from the beginning again
  EXPECT_LT(music()->time(), 0.02f);
  Advance(0.5);
  EXPECT_GT(music()->time(), 0.4f);
  // A second gesture does nothing special.
  input.script().Press(eng::KeyCode::Space);
  h.Step(0.01);
  // The first gesture is already marked as handled, so this press leaves the position alone.
  EXPECT_GT(music()->time(), 0.4f);
}

}  // namespace
}  // namespace qm
