/*
 * Decides from a cell's state, the settings and the field flags whether the cell may be typed into
 * and which state gives it its colours, and loads the picture drawn on a target. The functions
 * keep no data between calls, so they can be called in any order. IsReadOnly and
 * VisualStateForColors both ask BaselessDisable, so a construction lock that stops typing also
 * changes how the cell is drawn.
 */
#include "src/puzzle/cells/play_field_presentation.h"

#include <vector>

#include "engine/world/sprite.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/triple_rule.h"

namespace qm {

namespace {

// Without settings the baseless-cell treatment counts as Disable.
bool BaselessDisable(const GameSettings* settings) {
  return !settings || settings->BaselessCellTreatment == BaselessCellTreatment::Disable;
}

}  // namespace

bool PlayFieldPresentation::IsReadOnly(HexaState state, const GameSettings* settings, bool isPlayField,
                                       bool isStrictConstructionLocked) {
  if (!TripleRule::IsEditableState(state)) return true;
  // Conflict is settled before the lock is looked at. On the play field only the treatment Disable
  // blocks it, so under Error even a locked conflict cell stays open for typing.
  if (state == HexaState::Conflict) {
    return !isPlayField ||
           (settings && settings->ContradictingCellTreatment == ContradictingCellTreatment::Disable);
  }
  return isPlayField && isStrictConstructionLocked && BaselessDisable(settings);
}

HexaState PlayFieldPresentation::VisualStateForColors(HexaState state, const GameSettings* settings,
                                                      bool isPlayField, bool isStrictConstructionLocked) {
  // Sources and targets keep their own colours even when locked. Off the play field nothing is
  // remapped, so a Disabled keypad cell is still drawn as Disabled.
  if (state == HexaState::Source || TripleRule::IsAnyTargetState(state) || !isPlayField) return state;
  // Without settings the contradicting-cell treatment counts as Error and highlighting as off.
  const bool conflictDisabled =
      settings && settings->ContradictingCellTreatment == ContradictingCellTreatment::Disable;
  const bool hide = !settings || !settings->HighlightDisabledCells;
  const bool lockApplies = BaselessDisable(settings) && isStrictConstructionLocked;
  if (hide) {
    // With highlighting off, a lock that applies hides filled cells too: Set, locked and without
    // settings, comes out as None.
    if (lockApplies || (state == HexaState::Conflict && conflictDisabled) || state == HexaState::Disabled) {
      return HexaState::None;
    }
  } else if (lockApplies) {
    return HexaState::Disabled;
  }
  // Conflict keeps its own colours only with highlighting on, the treatment Disable and no lock
  // that applies.
  if (state == HexaState::Conflict && !conflictDisabled) return HexaState::None;
  return state;
}

HexaState PlayFieldPresentation::UngroundedFilledState(const GameSettings* settings, bool isPlayField) {
  return settings && isPlayField && settings->BaselessCellTreatment == BaselessCellTreatment::Error
             ? HexaState::Error
             : HexaState::SetAndUngrounded;
}

bool PlayFieldPresentation::ShouldShowTargetBullseye(HexaState state, const GameSettings* /*settings*/,
                                                     bool isPlayField, GameModeType gameMode,
                                                     bool /*hasRequiredTargetValue*/) {
  return isPlayField && gameMode == GameModeType::Vezuzazuv &&
         (state == HexaState::Target || state == HexaState::TargetMutable);
}

std::shared_ptr<eng::Sprite> PlayFieldPresentation::LoadTargetBullseyeSprite() {
  if (auto sprite = LoadSprite(TargetBullseyeResourcePath)) return sprite;
  return LoadSprite(TargetBullseyeResourcePathFallback);
}

std::shared_ptr<eng::Sprite> PlayFieldPresentation::LoadSprite(std::string_view path) {
  if (auto sprite = eng::LoadSprite(path)) return sprite;
  const std::vector<std::shared_ptr<eng::Sprite>> all = eng::LoadAllSprites(path);
  // Calling front() on an empty vector is undefined, hence the test.
  return all.empty() ? nullptr : all.front();
}

}  // namespace qm
