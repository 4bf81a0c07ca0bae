#pragma once

// Small look-ups the shell's screens share.

#include "src/shell/dispatcher_script.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/user_conf.h"

namespace qm {

// The running settings record; null before the dispatcher has loaded it.
inline GameSettings* SettingsOf(const DispatcherScript* disp) {
  return disp && disp->MyUserConf ? disp->MyUserConf->MyGameSettings : nullptr;
}

// The layout column's ratio limit of the running settings (the standard one before they load).
inline float MinimalYXRatioPercentOf(const DispatcherScript* disp) {
  const GameSettings* settings = SettingsOf(disp);
  return static_cast<float>((settings ? *settings : GameSettings::Standard()).MinimalYXRatioPercent);
}

}  // namespace qm
