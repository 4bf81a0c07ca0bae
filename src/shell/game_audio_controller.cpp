/*
 * Plays sounds as one-shots on a single audio source on the controller's own object. A move
 * outcome is mapped to a resource path, and the path to a clip through a process-wide cache. Init
 * has to run first, because playback looks up the source added there and does nothing without it.
 */
#include "src/shell/game_audio_controller.h"

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace qm {
namespace {

std::shared_ptr<eng::AudioClip> Clip(const char* path) {
  static std::map<std::string, std::shared_ptr<eng::AudioClip>> cache;
  auto found = cache.find(path);
  // A failed load is stored as null too, so a missing clip is not loaded again.
  if (found == cache.end()) found = cache.emplace(path, eng::AudioClip::Load(path)).first;
  return found->second;
}

const char* ClipOf(MoveSoundOutcome outcome) {
  switch (outcome) {
    case MoveSoundOutcome::CellDeleted: return "Media/cell_deleted";
    case MoveSoundOutcome::WrongMove: return "Media/wrong_move";
    case MoveSoundOutcome::UnconnectedMove: return "Media/unconnected_move";
    case MoveSoundOutcome::GoodMove: return "Media/good_move";
    case MoveSoundOutcome::None: break;
  }
  return nullptr;
}

}  // namespace

void GameAudioController::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  gameObject()->GetOrAddComponent<eng::AudioSource>();
}

void GameAudioController::ApplyVolumes(int /*musicPercent*/, int effectsPercent) {
  // 150 gives 1, 50 gives 0.5 and -5 gives 0.
  effectsVolume = static_cast<float>(effectsPercent < 0 ? 0 : effectsPercent > 100 ? 100 : effectsPercent) / 100.0f;
}

void GameAudioController::PlayOneShot(const char* path) {
  // ClipOf returns null for None, which ends here.
  if (!path || !eng::AudioDevice::IsOpen()) return;
  auto* source = GetComponent<eng::AudioSource>();
  if (std::shared_ptr<eng::AudioClip> clip = Clip(path); clip && source) source->PlayOneShot(clip, effectsVolume);
}

void GameAudioController::OnMoveOutcome(MoveSoundOutcome outcome) { PlayOneShot(ClipOf(outcome)); }
void GameAudioController::PlayClick() { PlayOneShot("Media/click"); }
void GameAudioController::PlayVictory() { PlayOneShot("Media/victory"); }

void GameAudioController::StopSfx() {
  if (auto* source = GetComponent<eng::AudioSource>()) source->Stop();
}

std::optional<float> GameAudioController::VictoryFanfareDurationSeconds() const {
  // Without an open device or a clip there is no length, and the caller has to handle that.
  if (!eng::AudioDevice::IsOpen()) return std::nullopt;
  std::shared_ptr<eng::AudioClip> clip = Clip("Media/victory");
  return clip ? std::optional<float>(clip->length()) : std::nullopt;
}

}  // namespace qm
