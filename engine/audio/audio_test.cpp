/*
 * Plays generated WAV files on a silent audio device and checks source state and playback
 * position. The suite writes the files and opens the device once; each test then points Resources
 * at the scratch folder, loads two clips and gets a fresh object with one source. Time comes from
 * a manual clock, so nothing moves until a test calls Wait, which advances the clock and runs one
 * engine frame.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/resources.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV of a quiet tone.
void WriteWav(const fs::path& path, double seconds, int rate = 22050) {
  // Whole samples only: 1.0 s at 22050 gives 22050, 0.5 s gives 11025.
  const auto samples = static_cast<uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  // Writes the value's bytes as they lie in memory, so the little-endian fields WAV needs come
  // from a little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so 22050 samples
  // give 36 + 44100 = 44136.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  // The step through int16_t matters: converting a negative double straight to an unsigned type is
  // undefined.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(i * 0.05))));
}

class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = std::make_unique<testing::ScratchDir>();
    dir = scratch->path();
    fs::create_directories(dir / "Media");
    WriteWav(dir / "Media" / "one.wav", 1.0);
    WriteWav(dir / "Media" / "half.wav", 0.5);
    // The file exists, so loading it fails on its content and not on a missing path. The temporary
    // stream closes, and so flushes, at the end of the statement.
    std::ofstream(dir / "Media" / "broken.wav") << "not a sound";
    ASSERT_TRUE(AudioDevice::Open(AudioDevice::Mode::Silent));
  }
  static void TearDownTestSuite() { scratch.reset(); }

  void SetUp() override {
    // The roots are static state shared by all tests, so TearDown puts the old ones back.
    saved = Resources::Roots();
    Resources::SetRoots({dir});
    Log::SetQuiet(true);
    one = AudioClip::Load("Media/one");
    half = AudioClip::Load("Media/half");
    // A fatal failure here skips the test body, which would otherwise use null clips.
    ASSERT_NE(one, nullptr);
    ASSERT_NE(half, nullptr);
    object = GameObject::Create("Sound");
    source = object->AddComponent<AudioSource>();
  }
  void TearDown() override {
    Resources::SetRoots(saved);
    Log::SetQuiet(false);
    // The listener's pause is static too; a test that stopped while paused would freeze the next
    // one.
    AudioListener::SetPause(false);
  }
  // The whole step passes in a single frame, so a sound can start and run far past its end between
  // two checks.
  void Wait(double seconds) {
    clock->Advance(seconds);
    engine.RunFrame();
  }

  static inline std::unique_ptr<testing::ScratchDir> scratch;
  static inline fs::path dir;
  std::vector<fs::path> saved;
  // The engine's unique_ptr owns the clock; this pointer only steers it. It must be declared
  // before the engine, because members are initialised in declaration order.
  ManualClock* clock = new ManualClock;
  Engine engine{std::unique_ptr<Clock>(clock)};
  std::shared_ptr<AudioClip> one, half;
  GameObject* object = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, ClipsFromResources) {
  EXPECT_NEAR(one->length(), 1.0, 1e-3);
  EXPECT_NEAR(half->length(), 0.5, 1e-3);
  EXPECT_EQ(one->name(), "one");
  LogCapture log;
  EXPECT_EQ(AudioClip::Load("Media/missing"), nullptr);
  EXPECT_EQ(AudioClip::Load("Media/broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "broken"));
}

TEST_F(AudioTest, PlaysToTheEnd) {
  EXPECT_FALSE(source->playOnAwake);
  source->SetClip(one);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Wait(0.25);
  EXPECT_NEAR(source->time(), 0.25, 1e-6);
  // 0.25 + 0.8 = 1.05 s runs past the 1.0 s clip, so the source stops and its time returns to 0.
  Wait(0.8);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
  source->Play();  // from the start again
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioTest, LoopsWrapTheTime) {
  source->SetClip(half);
  source->SetLoop(true);
  source->Play();
  // One wrap of the 0.5 s clip: 0.6 - 0.5 = 0.1.
  Wait(0.6);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.1, 1e-3);
}

TEST_F(AudioTest, StopKeepsThePositionAndSeekingRewinds) {
  source->SetClip(one);
  source->Play();
  Wait(0.4);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  Wait(0.3);
  EXPECT_NEAR(source->time(), 0.4, 1e-6);
  // Play after Stop resumes at 0.4 instead of starting over, so 0.1 s more gives 0.5.
  source->Play();
  Wait(0.1);
  EXPECT_NEAR(source->time(), 0.5, 1e-6);
  source->SetTime(0);
  EXPECT_NEAR(source->time(), 0, 1e-6);
  EXPECT_TRUE(source->isPlaying());
  // The clamped position is the clip's end, so there is nothing left to play.
  source->SetTime(5);  // clamped to the clip
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseFreezes) {
  source->SetClip(one);
  source->Play();
  Wait(0.2);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  Wait(0.5);
  EXPECT_NEAR(source->time(), 0.2, 1e-6);
  source->UnPause();
  Wait(0.1);
  EXPECT_NEAR(source->time(), 0.3, 1e-6);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, GlobalPauseFreezesEverySource) {
  source->SetClip(one);
  source->Play();
  source->PlayOneShot(half);
  Wait(0.1);
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  // Two seconds outlast both clips, so either would have ended if the pause did not hold it.
  Wait(2);
  AudioListener::SetPause(false);
  EXPECT_NEAR(source->time(), 0.1, 1e-6);
  Wait(0.3);
  EXPECT_NEAR(source->time(), 0.4, 1e-6);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndStopWithTheSource) {
  // The first one-shot covers 0 to 0.5 s and the second 0.3 to 0.8 s, so at 0.6 s only the second
  // runs and at 0.9 s neither does.
  source->PlayOneShot(half, 0.5f);
  Wait(0.3);
  source->PlayOneShot(half);
  Wait(0.3);
  EXPECT_TRUE(source->isPlaying());  // the second still runs
  Wait(0.3);
  EXPECT_FALSE(source->isPlaying());
  source->PlayOneShot(one);
  source->SetClip(half);
  source->Play();
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  // A null clip is accepted and starts nothing.
  source->PlayOneShot(nullptr);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ChangingTheClipStopsAndRewinds) {
  source->SetClip(one);
  source->Play();
  Wait(0.3);
  source->SetClip(one);  // the same clip changes nothing
  EXPECT_TRUE(source->isPlaying());
  source->SetClip(half);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioTest, DisabledSourcesDoNotPlay) {
  source->SetClip(one);
  source->Play();
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  LogCapture log;
  source->Play();
  source->PlayOneShot(half);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled audio source"));
  object->SetActive(true);
  // Setting the flag starts nothing by itself; it takes effect when the source is next enabled,
  // hence the toggle.
  source->playOnAwake = true;
  source->SetEnabled(false);
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, SettingsAreClamped) {
  source->SetVolume(3);
  EXPECT_EQ(source->volume(), 1);
  source->SetVolume(-1);
  EXPECT_EQ(source->volume(), 0);
  source->SetPriority(999);
  EXPECT_EQ(source->priority(), 256);
  AudioListener::SetVolume(2);
  EXPECT_EQ(AudioListener::volume(), 1);
}

TEST_F(AudioTest, ManySoundsShareTheChannels) {
  // More one-shots than channels: the important source still gets one.
  AudioSource* background = GameObject::Create("Busy")->AddComponent<AudioSource>();
  background->SetPriority(200);
  // None of the 40 one-shots can finish, since the clock stands still. A lower priority number is
  // more important, so 0 wins a channel over 200.
  for (int i = 0; i < 40; ++i) background->PlayOneShot(one);
  source->SetPriority(0);
  source->SetClip(half);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Destroy(background->gameObject());
  engine.RunFrame();
}

}  // namespace
}  // namespace eng
