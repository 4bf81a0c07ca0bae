#pragma once

// The app's sounds: background music while a game is played, short effects for clicks and move
// verdicts, and a victory fanfare under which the music is silent. Nothing plays in the creator
// mode; the music stops whenever a screen or overlay covers the game and starts from the beginning
// when play resumes. The tutorial can take the music over.
//
// (Lives in namespace `audio` until it replaces the plain controller of the same name.)

#include <memory>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/puzzle/rules/game_move_sound.h"

namespace qm {

class DispatcherScript;

// What the controller needs to know of the app's state.
class IGameAudioHost {
 public:
  virtual ~IGameAudioHost() = default;
  // Player or tutorial mode.
  virtual bool IsPlayLikeMode() const = 0;
  // In game, the play screen shown, nothing covering it.
  virtual bool IsGameAudible() const = 0;
};

class GameAudioController final : public eng::Component {
 public:
  static constexpr int BackgroundMusicPriority = 0;
  static constexpr int SfxPriority = 128;
  static constexpr int FanfarePriority = 32;
  static constexpr float TutorialFanfareDuckFactor = 0.0f;
  static constexpr float DefaultVictoryFanfareDurationSeconds = 7.0f;
  // A victory clip this short or shorter counts as missing for the fanfare's duration.
  static constexpr float MinVictoryClipSeconds = 0.1f;

  std::shared_ptr<eng::AudioClip> backgroundMusic, clickSound, goodMoveSound, cellDeletedSound, unconnectedMoveSound,
      victorySound, wrongMoveSound;

  void Init(DispatcherScript& dispatcher);
  // For hosts other than the dispatcher (and tests); applies the settings' volumes too.
  void Init(std::shared_ptr<IGameAudioHost> host);
  void ApplyVolumes(int musicPercent, int effectsPercent);
  void RefreshMusicState();
  void OnHostFocusGained();
  void PlayClick();
  void OnMoveOutcome(MoveSoundOutcome outcome);
  void PlayVictory();
  float VictoryFanfareDurationSeconds() const;
  void StopSfx();
  void BeginTutorialMusic(std::string_view kind, bool cyclic);
  void EndTutorialMusic(std::string_view kind);

  eng::AudioSource* MusicAudioSource() const { return musicSource.get(); }
  eng::AudioSource* SfxAudioSource() const { return sfxSource.get(); }
  eng::AudioSource* VictoryAudioSource() const { return victorySource.get(); }
  bool IsMusicDucked() const { return musicDuckedForFanfare; }
  bool TutorialOwnsMusic() const { return tutorialOwnsMusic; }
  int MusicVolumePercent() const { return musicVolumePercent; }
  int SfxVolumePercent() const { return sfxVolumePercent; }

  void Awake() override;
  void Update() override;

 private:
  void LoadMissingClips();
  void EnsureSources();
  eng::AudioSource* EnsureSource(const char* childName, bool loop, int priority);
  bool MusicShouldPlay() const;
  bool PlayLike() const;
  float MusicVolume() const;
  void ApplyMusicVolume();
  void PlayFanfare(const std::shared_ptr<eng::AudioClip>& clip, bool loop, bool restoreWhenDone);
  void RestoreAfterFanfare();
  void ForceRestartAndRefresh();
  static eng::Routine UnlockAgainAfterTwoFrames(eng::Handle<GameAudioController> self);

  std::shared_ptr<IGameAudioHost> host;
  eng::Handle<eng::AudioSource> musicSource, sfxSource, victorySource;
  int musicVolumePercent = 100;
  int sfxVolumePercent = 100;
  bool musicWasInterrupted = false;
  bool tutorialOwnsMusic = false;
  bool musicDuckedForFanfare = false;
  bool waitingFanfareRestore = false;
  bool forceRestartMusic = false;
  bool audioUnlockHandled = false;
};

}  // namespace qm
