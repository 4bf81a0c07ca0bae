#pragma once

// Sound through SDL_mixer: clips decoded from assets (WAV, OGG) and sources that play them.
//
// A source's play position and whether it plays follow the engine's real-time clock
// (Time::realtimeSinceStartup, minus the time the output was paused), not the mixer, so tests with
// a manual clock see exact values and a silent output behaves like a real one.
//
// Stop keeps the play position; Play starts from it (set `time` to 0 to rewind). A clip that ran
// to its end without looping goes back to 0.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

struct Mix_Chunk;

namespace eng {

// The process-wide output.
class AudioDevice {
 public:
  enum class Mode {
    Default,  // the system's output; when it cannot open, SDL's silent dummy driver
    Silent,   // the dummy driver only (headless runs)
  };
  // Opens the output once; later calls report whether it is open. Without any output, clips do
  // not load (they are absent) and sources play nothing.
  static bool Open(Mode mode = Mode::Default);
  static bool IsOpen();
  // Halts every channel and closes the output (shutdown).
  static void Close();
};

// The global pause and volume of the output.
class AudioListener {
 public:
  static bool pause();
  // Pausing freezes every source; un-pausing resumes those not paused on their own.
  static void SetPause(bool paused);
  static float volume();
  // 0..1, applied on top of every source.
  static void SetVolume(float volume);
};

class AudioClip {
 public:
  // The resource "<path>.wav" or "<path>.ogg"; null (with a warning) when missing or undecodable.
  // Opens the output with Mode::Default if nothing opened it yet.
  static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
  static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Seconds.
  float length() const { return length_; }

 private:
  friend class AudioSource;
  AudioClip(std::string name, Mix_Chunk* chunk);

  std::string name_;
  Mix_Chunk* chunk_;
  float length_ = 0;
};

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip stops the source and rewinds it.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  float volume() const { return volume_; }
  // Clamped to 0..1; applies to what is playing.
  void SetVolume(float volume);
  // 0 most important .. 256 least; when every channel is busy, a new sound takes the channel of the
  // least important one that is not more important than itself.
  int priority() const { return priority_; }
  void SetPriority(int priority);

  // Positional settings, kept for the record; output is always plain 2D.
  float spatialBlend = 0;
  float dopplerLevel = 1;
  float reverbZoneMix = 1;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  // Plays when enabled; off by default, so a new source never starts by itself.
  bool playOnAwake = false;

  void Play();
  // Halts the clip and every one-shot; the play position is kept.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once at volume × volumeScale alongside whatever plays; one-shots overlap.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);

  // The clip or a one-shot is audible (not paused, not ended).
  bool isPlaying() const;
  // Play position of the clip in seconds.
  float time() const;
  // Clamped to [0, length]; a playing source continues from there.
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Voice;
  friend class AudioListener;

  double Elapsed() const;  // of the clip since `position_` was taken, while playing
  void StartClip();
  void HaltVoice(Voice& voice);
  void ApplyVolumes();
  void ForEachChannel(void (*action)(int));
  void PruneOneShots() const;

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  int priority_ = 128;

  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;  // clip position at `mark_`
  double mark_ = 0;      // audio time when playback (re)started from `position_`
  std::unique_ptr<Voice> main_;
  mutable std::vector<Voice> oneShots_;
};

}  // namespace eng
