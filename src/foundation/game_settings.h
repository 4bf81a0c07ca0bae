#pragma once

// The one settings record of the process: the player's preferences (kept across restarts through
// GameSettingsPlayerPrefs) side by side with the program's own layout and look, which every load
// rebuilds from the defaults so that a stored or server copy can never change them.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/draw.h"
#include "engine/input/input_events.h"
#include "src/foundation/hexa_state.h"
#include "src/foundation/number_sign_mode.h"
#include "src/foundation/settings_enums.h"

namespace qm {

// Colours and label style of one visual state of a cell.
struct HexaTextAttr {
  HexaTextAttr() = default;
  HexaTextAttr(eng::Color bg1Color, eng::Color bg2Color, eng::Color textColor, bool isBold,
               bool isItalic, bool isUnderline, bool isStrikethrough);

  eng::Color Bg2Color{0, 0, 0, 0};   // upper background layer "Background2"
  eng::Color Bg1Color{0, 0, 0, 0};   // lower background layer "Background1"
  eng::Color TextColor{0, 0, 0, 0};
  bool IsBold = false;
  bool IsItalic = false;
  bool IsUnderline = false;
  bool IsStrikethrough = false;

  // Bg1 black, Bg2 white, text black, no styles.
  static const HexaTextAttr defaultAttr;

  // For log lines.
  std::string ToString() const;

  friend bool operator==(const HexaTextAttr&, const HexaTextAttr&) = default;
};

// One key of a keypad layout: its grid place and its text (a "@" token or a plain text).
struct KeyTextPlace {
  int32_t IdxX = 0;
  int32_t IdxY = 0;
  std::string Text;
  friend bool operator==(const KeyTextPlace&, const KeyTextPlace&) = default;
};

// One serialised key row of a layout.
struct KeyMapping {
  eng::KeyCode Key = eng::KeyCode::None;
  int32_t IdxX = 0;
  int32_t IdxY = 0;
  std::string Text;
  friend bool operator==(const KeyMapping&, const KeyMapping&) = default;
};

using KeyTextMap = std::map<eng::KeyCode, KeyTextPlace>;

// One keypad layout.
struct ChoiceFieldStruct {
  KeyTextMap KeysAndTexts;
  // Serialised form of KeysAndTexts, kept in step by the two hooks below.
  std::vector<KeyMapping> _keyMappings;
  float BackgroundFromXPercent = 0;
  float BackgroundToXPercent = 0;
  float BackgroundFromYPercent = 0;
  float BackgroundToYPercent = 0;
  float FromXPercent = 0;
  float ToXPercent = 0;
  float FromYPercent = 0;
  float ToYPercent = 0;
  eng::Color BackgroundColor{0, 0, 0, 0};
  int32_t ColumnCount = 0;
  int32_t HalfRowCount = 0;

  // Rebuilds _keyMappings from KeysAndTexts, one row per key.
  void SyncBeforeSerialize();
  // Rebuilds KeysAndTexts from _keyMappings; older texts become tokens; a later row for a key wins.
  void SyncAfterDeserialize();

  friend bool operator==(const ChoiceFieldStruct&, const ChoiceFieldStruct&) = default;
};

struct ChoiceFieldEntry {
  std::string Name;
  ChoiceFieldStruct Settings;
};

struct HexaColorEntry {
  HexaState State = HexaState::None;
  HexaTextAttr Attributes;
};

class GameSettings {
 public:
  // ---- class constants ----
  static constexpr int32_t CLICK_DEFINITION_MAX_PIXELS_DIFF_FOR_CLICK = 40;
  static constexpr double CLICK_DEFINITION_MAX_SECONDS_DIFF_FOR_CLICK = 0.7;
  static constexpr int32_t CHANGING_INPUT_AUTO_CONFIRM_MILLISECONDS = 3150;
  static constexpr float TargetInfoBarFromYPercent = 83;
  static constexpr float TargetInfoBarToYPercent = 87.5f;
  static constexpr float GameMessageBarFromYPercent = 87.5f;
  static constexpr float GameMessageBarToYPercent = 91;
  static constexpr float AwardsBarFromYPercent = 91;
  static constexpr float AwardsBarToYPercent = 95;
  static constexpr int32_t MinGameLevel = 1;
  static constexpr int32_t MaxGameLevel = 10;
  static constexpr std::array<std::string_view, 6> SupportedLanguageCodes{"en", "de", "it",
                                                                          "ru", "fr", "es"};
  static constexpr std::string_view InvalidLanguageFallbackCode = "en";
  static constexpr std::array<std::string_view, 3> SupportedUiStyleCodes{"classic", "dark",
                                                                         "dynamic"};
  static constexpr std::string_view InvalidUiStyleFallbackCode = "classic";
  static constexpr std::array<NumberRepresentationPreference, 12> AllNumberRepresentationPreferences{
      NumberRepresentationPreference::Decimal,  NumberRepresentationPreference::Base2,
      NumberRepresentationPreference::Base2C6,  NumberRepresentationPreference::Base4,
      NumberRepresentationPreference::Base4C4,  NumberRepresentationPreference::Base8,
      NumberRepresentationPreference::Base8C4,  NumberRepresentationPreference::Base8C3S,
      NumberRepresentationPreference::Base8C2,  NumberRepresentationPreference::Base16,
      NumberRepresentationPreference::Base16C4, NumberRepresentationPreference::Base16C2};
  static constexpr std::array<NumberRepresentationPreference, 5>
      StandardNumberRepresentationPreferences{
          NumberRepresentationPreference::Decimal, NumberRepresentationPreference::Base2,
          NumberRepresentationPreference::Base4, NumberRepresentationPreference::Base8,
          NumberRepresentationPreference::Base16};

  // ---- fields, in declaration order ----
  std::map<HexaState, HexaTextAttr> HexaTypesColors;
  // Serialised overrides of the colour table.
  std::vector<HexaColorEntry> _hexaColorEntries;
  float EndOfGameBlinkPeriodSeconds = 0.1f;
  std::vector<eng::Color> EndOfGameChangingColorList;
  float PlayFieldBackgroundFromXPercent = 0;
  float PlayFieldBackgroundToXPercent = 100;
  float PlayFieldBackgroundFromYPercent = 28;
  float PlayFieldBackgroundToYPercent = 83;
  float PlayFieldFromXPercent = 0.2f;
  float PlayFieldToXPercent = 99.8f;
  float PlayFieldFromYPercent = 28.1f;
  float PlayFieldToYPercent = 82.9f;
  eng::Color PlayFieldBackgroundColor{0.75f, 1, 0.75f, 1};
  int32_t PlayFieldColumnCount = 10;
  int32_t PlayFieldHalfRowCount = 12;
  std::map<std::string, ChoiceFieldStruct> ChoiceFields;
  // Serialised form of ChoiceFields.
  std::vector<ChoiceFieldEntry> _choiceFieldEntries;
  float FocusScaleFactor = 1.1f;
  int32_t ChangingInputAutoConfirmMilliseconds = CHANGING_INPUT_AUTO_CONFIRM_MILLISECONDS;
  int32_t MinSourceValue = 0;
  int32_t MaxSourceValue = 7;
  qm::NumberSignMode NumberSignMode = qm::NumberSignMode::AllIntegers;
  std::string NumberSetCode = "Z";
  NumberRepresentationPreference NumberRepresentation = NumberRepresentationPreference::Decimal;
  bool HighlightDisabledCells = false;
  qm::BaselessCellTreatment BaselessCellTreatment = qm::BaselessCellTreatment::Disable;
  qm::ContradictingCellTreatment ContradictingCellTreatment = qm::ContradictingCellTreatment::Error;
  qm::TargetNumberDisplay TargetNumberDisplay = qm::TargetNumberDisplay::EmptyCell;
  qm::TargetingMode TargetingMode = qm::TargetingMode::ValueAndPosition;
  int32_t MinTargetValue = 0;
  int32_t MaxTargetValue = 100;
  eng::Color FocusLensColor{1, 1, 1, 1};
  float XHexagonScaleMult = 1;
  float YHexagonScaleMult = 0.8660254f;
  float XSquareScaleMult = 0.95f;
  float YSquareScaleMult = 0.95f;
  int32_t MaxCellDigitCount = 6;
  int32_t CurrentGameLevel = 1;
  int64_t TotalScore = 0;
  std::string LanguageCode = "en";
  std::string UiStyleCode = "classic";
  GameShareFormat ShareFormat = GameShareFormat::Classic;
  int32_t BackgroundMusicVolumePercent = 100;
  int32_t SoundEffectsVolumePercent = 100;
  float MinimalYXRatioPercent = 100;
  float VirtualScreenMarginBrightnessPercent = 35;

  // A record with the defaults: the eight keypad layouts and the default colour table.
  GameSettings();

  // The process-wide record, created on first use.
  static GameSettings& Standard();

  static std::string NormalizeLanguageCode(std::string_view code);
  static std::string NormalizeUiStyleCode(std::string_view code);
  // Older key texts become their "@" tokens; any other text is returned unchanged.
  static std::string NormalizeChoiceFieldToken(std::string_view text);

  // (x, y) sprite scale of a cell relative to the grid step.
  std::pair<float, float> GetCellScaleMults(bool isSquare) const;

  // Put default values back into parts of the record.
  void ApplyPersistedSettingsDefaults();
  void ApplyProgramDefaults();
  void ApplyGeometryDefaults();
  void ApplyColorDefaults();
  void ApplyLevelDefaults();

  // The after-read hook, then every missing layout added from the defaults.
  void EnsureChoiceFieldsSynced();
  void OnBeforeSerialize();
  void OnAfterDeserialize();

  // ---- value rules (the number facts come from NumberRules::Current()) ----
  qm::NumberSignMode EffectiveNumberSignMode() const;
  int32_t EffectiveMinSourceValue() const;
  int32_t EffectiveMaxSourceValue() const;
  int32_t EffectiveMinTargetValue() const;
  int32_t EffectiveMaxTargetValue() const;
  // Replaces the stored source and target bounds by their effective values for the record's own
  // number set and representation (a minimum also no higher than the representation's largest
  // value), so bounds read from outside cannot lie beyond what a game can hold or cross.
  void BringValueRangesIntoEffect();
  // The values a stored source or target bound may take so that the effective range rules keep
  // it as it stands, for the record's own number set and representation.
  struct BoundLimits {
    int32_t lowest = 0;
    int32_t highest = 0;
  };
  BoundLimits StoredBoundLimits(bool isTarget, bool isMaximum) const;
  std::string ResolvedNumberSetCode() const;
  bool SetNumberSetCode(std::string_view code);
  // True when it changed the representation.
  bool CoerceNumberRepresentationForSignMode();
  bool AllowsNegativeInput() const;
  std::string NumberRepresentationCode() const;
  bool IsAllowedCellValue(int32_t value) const;
  bool IsAllowedGeneratedCellValue(int32_t value, bool isTarget) const;

  static std::string NumberRepresentationCodeOf(NumberRepresentationPreference preference);
  static NumberRepresentationPreference NumberRepresentationPreferenceOf(std::string_view code);
  static std::span<const NumberRepresentationPreference> PreferencesForSignMode(
      qm::NumberSignMode mode);
  // "Z", "N+0" or "N".
  static std::string NumberSetCodeOfSignMode(qm::NumberSignMode mode);
  // The sign mode of a number-set code: every finite set and every unparseable code is NonNegative.
  static qm::NumberSignMode SignModeOfNumberSetCode(std::string_view code);

 private:
  // Merges every default key map into the layout of the same key (layouts the record lacks are
  // left out).
  void MergeDefaultKeyMaps();
  void AddMissingLayouts();
  void RebuildHexaTypesColors();
  int32_t EffectiveMinimum(int32_t stored) const;
};

}  // namespace qm
