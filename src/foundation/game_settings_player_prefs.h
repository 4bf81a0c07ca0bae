#pragma once

// The persisted subset of the settings: what survives a restart under "GAME_SETTINGS" and travels
// to and from the game server. The key names are a fixed format: "RequireTargetNumber" carries the
// targeting mode and "HighlightDisabledCells" the inverted flag.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/foundation/game_settings.h"

namespace qm {

class GameSettingsPlayerPrefs {
 public:
  // Field names are the JSON keys; the initial values are those of a text that lacks the key.
  int32_t MinSourceValue = 0;
  int32_t MaxSourceValue = 0;
  int32_t NumberSignMode = 0;
  std::string NumberSetCode;
  int32_t NumberRepresentation = 0;
  int32_t HighlightDisabledCells = 0;
  int32_t BaselessCellTreatment = 0;
  int32_t ContradictingCellTreatment = 0;
  int32_t TargetNumberDisplay = 0;
  int32_t RequireTargetNumber = 0;
  int32_t MinTargetValue = 0;
  int32_t MaxTargetValue = 0;
  int32_t CurrentGameLevel = 0;
  std::string LanguageCode;
  std::string UiStyleCode;
  int32_t ShareFormat = 0;
  int32_t BackgroundMusicVolumePercent = 100;
  int32_t SoundEffectsVolumePercent = 100;
  bool NonNegativeNumbersOnly = false;

  static GameSettingsPlayerPrefs FromGameSettings(const GameSettings& record);
  void ApplyTo(GameSettings& record) const;
  // Whether both stand for the same settings; false for a missing other.
  bool Matches(const GameSettingsPlayerPrefs* other) const;

  // One compact object with all nineteen keys in field order.
  std::string ToJson() const;
  // A record with the initial values, then every known key of the text. Keys may come in any
  // order; unknown keys, and values of another JSON type than the field's, are ignored; integers
  // beyond 32 bits are held at the nearest 32-bit bound. Throws JsonReadError when the text is not
  // a JSON object.
  static GameSettingsPlayerPrefs FromJson(std::string_view text);

 private:
  // The sign mode the stored fields stand for when "NumberSetCode" is blank or does not parse.
  qm::NumberSignMode StoredSignMode() const;
  std::string ResolvedNumberSetCode() const;
};

// The order in which the settings screen lists the share formats.
class ShareFormatDropdownHelper {
 public:
  static constexpr std::array<GameShareFormat, 2> Formats{GameShareFormat::Classic,
                                                          GameShareFormat::Base64Url};
  static int32_t IndexOf(GameShareFormat format);
  static GameShareFormat FormatAt(int32_t index);
};

}  // namespace qm
