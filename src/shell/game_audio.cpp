/*
 * Runs three child audio sources, one for looping music, one for effects and one for the fanfare,
 * and decides from the host's state, two volume percentages and a few flags what they play. Init
 * comes first: it stores the host, loads the clips, creates the sources and then applies the
 * volumes. Automatic starts and stops of the music go through RefreshMusicState, which steps aside
 * while the tutorial owns the music. Update polls for two events, the first input, which restarts
 * the music, and the end of a fanfare, which lifts the ducking.
 */
#include "src/shell/game_audio.h"

#include <algorithm>
#include <cctype>

#include "engine/input/input.h"
#include "src/foundation/game_settings.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio_clip_loader.h"

namespace qm {
namespace {

// Answers from the dispatcher through a handle. When the handle resolves to null, both answers are
// false, so the next refresh stops the music.
class DispatcherAudioHost final : public IGameAudioHost {
 public:
  explicit DispatcherAudioHost(DispatcherScript& disp) : disp_(&disp) {}
  bool IsPlayLikeMode() const override { return disp_ && disp_->IsPlayLikeMode(); }
  bool IsGameAudible() const override {
    DispatcherScript* d = disp_.get();
    return d && d->MainState() == MainStateType::InGame && d->GameControllerGO &&
           d->GameControllerGO->activeInHierarchy() && !d->IsBlockingOverlayForAudio();
  }

 private:
  eng::Handle<DispatcherScript> disp_;
};

// Matches without regard to case: "fanfare" and "Fanfare" pass, while "fanfares" fails on its
// length, 8 against 7. The length test has to come first, because std::equal is given no end for
// the second range. The cast to unsigned char is needed because toupper is undefined for negative
// char values.
bool IsFanfare(std::string_view kind) {
  constexpr std::string_view kFanfare = "FANFARE";
  return kind.size() == kFanfare.size() && std::equal(kind.begin(), kind.end(), kFanfare.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

bool Playing(const eng::AudioSource* source) { return source && source->isPlaying(); }

}  // namespace

void GameAudioController::Awake() { LoadMissingClips(); }

// Fills only the empty slots, so a clip assigned beforehand is kept. A clip that failed to load is
// tried again on the next call.
void GameAudioController::LoadMissingClips() {
  struct Slot {
    std::shared_ptr<eng::AudioClip>* clip;
    const char* name;
  };
  for (const Slot& s : {Slot{&backgroundMusic, "background"}, Slot{&clickSound, "click"}, Slot{&goodMoveSound, "good_move"},
                        Slot{&cellDeletedSound, "cell_deleted"}, Slot{&unconnectedMoveSound, "unconnected_move"},
                        Slot{&victorySound, "victory"}, Slot{&wrongMoveSound, "wrong_move"}}) {
    if (!*s.clip) *s.clip = GameAudioClipLoader::LoadClip(s.name);
  }
}

// Looks for the child by name before creating it, so a repeated call configures the existing
// source again instead of adding a second one.
eng::AudioSource* GameAudioController::EnsureSource(const char* childName, bool loop, int priority) {
  eng::GameObject* child = gameObject()->FindChild(childName);
  if (!child) child = eng::GameObject::Create(childName, gameObject());
  auto* source = child->GetOrAddComponent<eng::AudioSource>();
  source->playOnAwake = false;
  source->SetLoop(loop);
  source->SetPriority(priority);
  source->spatialBlend = 0;
  source->dopplerLevel = 0;
  source->reverbZoneMix = 0;
  source->rolloffMode = eng::AudioRolloffMode::Linear;
  source->minDistance = 1;
  source->maxDistance = 500;
  source->bypassEffects = true;
  source->bypassListenerEffects = true;
  source->bypassReverbZones = true;
  return source;
}

// Creates a source only where the handle is empty, so playing methods can call it freely. StopSfx
// and EndTutorialMusic dereference the sources straight afterwards and depend on it.
void GameAudioController::EnsureSources() {
  if (!musicSource) musicSource = EnsureSource("BackgroundMusicSource", true, BackgroundMusicPriority);
  if (!sfxSource) sfxSource = EnsureSource("SfxSource", false, SfxPriority);
  if (!victorySource) victorySource = EnsureSource("VictorySource", false, FanfarePriority);
  // A stray source on the controller's own object would play beside ours.
  for (eng::AudioSource* stray : gameObject()->GetComponents<eng::AudioSource>()) {
    // Our three sources sit on child objects, so this loop over the controller's own components
    // does not reach them.
    stray->playOnAwake = false;
    stray->Stop();
    stray->SetEnabled(false);
  }
}

void GameAudioController::Init(DispatcherScript& dispatcher) { Init(std::make_shared<DispatcherAudioHost>(dispatcher)); }

// The sources must exist before ApplyVolumes, which skips missing ones. Its closing refresh can
// already start the music, so the host is set first.
void GameAudioController::Init(std::shared_ptr<IGameAudioHost> audioHost) {
  host = std::move(audioHost);
  LoadMissingClips();
  EnsureSources();
  const GameSettings& settings = GameSettings::Standard();
  ApplyVolumes(settings.BackgroundMusicVolumePercent, settings.SoundEffectsVolumePercent);
}

bool GameAudioController::PlayLike() const { return host && host->IsPlayLikeMode(); }
// PlayLike is false for a null host, so the second operand is not evaluated then.
bool GameAudioController::MusicShouldPlay() const { return PlayLike() && host->IsGameAudible(); }

// At 80 percent this gives 0.8, or 0 while a fanfare ducks the music, since the duck factor is 0.
float GameAudioController::MusicVolume() const {
  const float volume = static_cast<float>(musicVolumePercent) / 100.0f;
  return musicDuckedForFanfare ? volume * TutorialFanfareDuckFactor : volume;
}

void GameAudioController::ApplyMusicVolume() {
  if (eng::AudioSource* music = musicSource.get()) music->SetVolume(MusicVolume());
}

// Clamps both values, so 150 becomes 100 and -5 becomes 0. The fanfare follows the music's
// percentage, not the effects'. The refresh at the end is what stops the music at 0 and starts it
// again above 0.
void GameAudioController::ApplyVolumes(int musicPercent, int effectsPercent) {
  musicVolumePercent = std::clamp(musicPercent, 0, 100);
  sfxVolumePercent = std::clamp(effectsPercent, 0, 100);
  ApplyMusicVolume();
  if (eng::AudioSource* sfx = sfxSource.get()) sfx->SetVolume(1);  // effects scale per sound
  if (eng::AudioSource* fanfare = victorySource.get()) fanfare->SetVolume(static_cast<float>(musicVolumePercent) / 100.0f);
  RefreshMusicState();
}

// Brings the music in line with the host and the volume. Music that should play and already does
// gets just its volume; otherwise it is started, from the beginning if it was interrupted or a
// restart is forced.
void GameAudioController::RefreshMusicState() {
  eng::AudioSource* music = musicSource.get();
  if (tutorialOwnsMusic || !music || !backgroundMusic || !host) return;
  const bool shouldPlay = MusicShouldPlay();
  if (shouldPlay && musicVolumePercent > 0) {
    // The flag is used up only once the music may really play. A restart requested while the game
    // is covered therefore takes effect at the next start.
    const bool forced = std::exchange(forceRestartMusic, false);
    if (!forced && music->isPlaying()) {
      ApplyMusicVolume();
      return;
    }
    music->SetClip(backgroundMusic);
    music->SetLoop(true);
    if (forced || musicWasInterrupted) {
      music->SetTime(0);
      musicWasInterrupted = false;
    }
    ApplyMusicVolume();
    eng::AudioListener::SetPause(false);
    // The music can still be running here only on a forced restart.
    if (music->isPlaying()) music->Stop();
    music->Play();
    return;
  }
  if (music->isPlaying()) {
    music->Stop();
    // A stop by volume 0 does not rewind.
    if (!shouldPlay && musicVolumePercent > 0) musicWasInterrupted = true;
  }
}

void GameAudioController::ForceRestartAndRefresh() {
  eng::AudioListener::SetPause(false);
  forceRestartMusic = true;
  RefreshMusicState();
}

// Static and given a handle, because the controller may be destroyed during the two frames; it is
// resolved only after both waits.
eng::Routine GameAudioController::UnlockAgainAfterTwoFrames(eng::Handle<GameAudioController> self) {
  co_await eng::NextFrame();
  co_await eng::NextFrame();
  if (GameAudioController* controller = self.get()) controller->ForceRestartAndRefresh();
}

void GameAudioController::Update() {
  // The first key or touch restarts the music at once and, through the routine, again two frames
  // later. The flag makes this happen once per controller.
  if (!audioUnlockHandled && (eng::Input::anyKeyDown() || eng::Input::touchCount() > 0)) {
    audioUnlockHandled = true;
    ForceRestartAndRefresh();
    if (isActiveAndEnabled()) StartRoutine(UnlockAgainAfterTwoFrames(this));
  }
  // A looping fanfare is started with this flag off, so it is not restored here.
  if (waitingFanfareRestore && victorySource && !victorySource->isPlaying()) RestoreAfterFanfare();
}

void GameAudioController::OnHostFocusGained() {
  eng::AudioListener::SetPause(false);
  RefreshMusicState();
}

// Returns before ducking when the clip is missing, so the music is not silenced for nothing. A
// caller passing restoreWhenDone as false has to lift the ducking itself.
void GameAudioController::PlayFanfare(const std::shared_ptr<eng::AudioClip>& clip, bool loop, bool restoreWhenDone) {
  EnsureSources();
  eng::AudioSource* fanfare = victorySource.get();
  if (!clip || !fanfare) return;
  musicDuckedForFanfare = true;
  ApplyMusicVolume();
  fanfare->Stop();
  fanfare->SetClip(clip);
  fanfare->SetLoop(loop);
  fanfare->SetVolume(static_cast<float>(musicVolumePercent) / 100.0f);
  fanfare->SetTime(0);
  fanfare->Play();
  waitingFanfareRestore = restoreWhenDone;
}

// Without a music source both flags stay set, so Update tries again in a later frame.
void GameAudioController::RestoreAfterFanfare() {
  if (!musicSource) return;
  musicDuckedForFanfare = false;
  waitingFanfareRestore = false;
  ApplyMusicVolume();
}

void GameAudioController::PlayVictory() {
  if (PlayLike() && musicVolumePercent > 0 && victorySound) PlayFanfare(victorySound, false, true);
}

// A clip of 0.1 s or less, or none, gives 7 s. Mode and volume play no part, so the length is also
// available when the fanfare is muted.
float GameAudioController::VictoryFanfareDurationSeconds() const {
  return victorySound && victorySound->length() > MinVictoryClipSeconds ? victorySound->length()
                                                                        : DefaultVictoryFanfareDurationSeconds;
}

// At 50 percent the click plays at 0.5. Unlike OnMoveOutcome, it does not stop the source first,
// so it does not cut off a running move sound.
void GameAudioController::PlayClick() {
  eng::AudioSource* sfx = sfxSource.get();
  if (!PlayLike() || sfxVolumePercent <= 0 || !sfx || !clickSound) return;
  sfx->PlayOneShot(clickSound, static_cast<float>(sfxVolumePercent) / 100.0f);
}

void GameAudioController::OnMoveOutcome(MoveSoundOutcome outcome) {
  eng::AudioSource* sfx = sfxSource.get();
  if (!PlayLike() || sfxVolumePercent <= 0 || !sfx) return;
  const std::shared_ptr<eng::AudioClip>* clip = nullptr;
  switch (outcome) {
    case MoveSoundOutcome::CellDeleted: clip = &cellDeletedSound; break;
    case MoveSoundOutcome::WrongMove: clip = &wrongMoveSound; break;
    case MoveSoundOutcome::UnconnectedMove: clip = &unconnectedMoveSound; break;
    case MoveSoundOutcome::GoodMove: clip = &goodMoveSound; break;
    case MoveSoundOutcome::None: break;
  }
  // None leaves the pointer null and returns here, before the Stop, so a sound still running is
  // not cut.
  if (!clip || !*clip) return;
  sfx->Stop();  // a new verdict cuts the previous one
  sfx->PlayOneShot(*clip, static_cast<float>(sfxVolumePercent) / 100.0f);
}

void GameAudioController::StopSfx() {
  EnsureSources();
  sfxSource->Stop();
  victorySource->Stop();
  // A looping fanfare ducks the music without waiting for its end, so both flags are tested.
  if (musicDuckedForFanfare || waitingFanfareRestore) RestoreAfterFanfare();
}

void GameAudioController::BeginTutorialMusic(std::string_view kind, bool cyclic) {
  LoadMissingClips();
  EnsureSources();
  // Ownership is taken even at volume 0, so the automatic logic stays aside if the volume is
  // raised later.
  tutorialOwnsMusic = true;
  if (musicVolumePercent <= 0) return;
  if (IsFanfare(kind)) {
    if (victorySound) PlayFanfare(victorySound, cyclic, !cyclic);
    return;
  }
  musicDuckedForFanfare = false;
  waitingFanfareRestore = false;
  if (Playing(victorySource.get())) victorySource->Stop();
  eng::AudioSource* music = musicSource.get();
  if (!backgroundMusic || !music) return;
  // Background music that is already running keeps its position; only its looping and volume
  // change.
  const bool restart = !music->isPlaying() || music->clip() != backgroundMusic;
  music->SetClip(backgroundMusic);
  music->SetLoop(cyclic);
  ApplyMusicVolume();
  if (restart) music->Play();
}

// Ending a fanfare lifts the ducking but leaves the tutorial in charge of the music. Ending
// another kind stops both sources and hands the music back.
void GameAudioController::EndTutorialMusic(std::string_view kind) {
  EnsureSources();
  if (IsFanfare(kind)) {
    if (victorySource->isPlaying()) victorySource->Stop();
    if (musicDuckedForFanfare || waitingFanfareRestore) RestoreAfterFanfare();
    return;
  }
  musicSource->Stop();
  victorySource->Stop();
  musicWasInterrupted = false;
  // Has to be cleared before the refresh below, which would otherwise return at once.
  tutorialOwnsMusic = false;
  musicDuckedForFanfare = false;
  waitingFanfareRestore = false;
  RefreshMusicState();
}

}  // namespace qm
