#pragma once

// The play screen's sounds in their plain form: the move verdicts, the click and the victory
// fanfare are played from "Media/" as one-shot effects; there is no background music yet.

#include <optional>

#include "engine/core/object.h"
#include "src/puzzle/game_move_sound.h"

namespace qm {

class DispatcherScript;

class GameAudioController final : public eng::Component {
 public:
  void Init(DispatcherScript& disp);
  void RefreshMusicState() {}
  void OnHostFocusGained() {}
  void ApplyVolumes(int musicPercent, int effectsPercent);
  void OnMoveOutcome(MoveSoundOutcome outcome);
  void PlayClick();
  void PlayVictory();
  void StopSfx();
  std::optional<float> VictoryFanfareDurationSeconds() const;

 private:
  void PlayOneShot(const char* path);

  DispatcherScript* disp = nullptr;
  float effectsVolume = 1;
};

}  // namespace qm
