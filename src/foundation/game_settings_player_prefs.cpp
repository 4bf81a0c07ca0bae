/*
 * Carries the player's preferences between the live GameSettings record and a flat JSON text. On
 * the way out, FromGameSettings turns enums and switches into plain numbers and ToJson writes them
 * under fixed key names; on the way back, FromJson fills a default record with the members it can
 * use and ApplyTo turns the numbers into enums again. Stored numbers are kept raw until ApplyTo,
 * which brings enum numbers and volumes into range. Matches compares two records mostly by that
 * interpreted meaning, so its rules and those of ApplyTo must change together.
 */
#include "src/foundation/game_settings_player_prefs.h"

#include <algorithm>
#include <limits>

#include "src/foundation/my_json_util.h"
#include "src/foundation/number_rules.h"

namespace qm {
namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

// The enum's underlying number is what gets stored, so renumbering enumerators would change the
// meaning of preferences already saved.
template <class Enum>
int32_t ToInt(Enum value) {
  return static_cast<int32_t>(value);
}

// A missing member or one of another JSON type, such as "3" or 3.5, leaves the field as it was,
// which in FromJson is its default.
void ReadInt(const JsonValue& object, const char* key, int32_t& field) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_number_integer()) return;
  const int64_t value = member->get<int64_t>();
  // Saturates instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would give
  // -1294967296.
  field = static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

void ReadString(const JsonValue& object, const char* key, std::string& field) {
  const auto member = object.find(key);
  if (member != object.end() && member->is_string()) field = member->get<std::string>();
}

void ReadBool(const JsonValue& object, const char* key, bool& field) {
  const auto member = object.find(key);
  if (member != object.end() && member->is_boolean()) field = member->get<bool>();
}

}  // namespace

GameSettingsPlayerPrefs GameSettingsPlayerPrefs::FromGameSettings(const GameSettings& record) {
  GameSettingsPlayerPrefs prefs;
  prefs.MinSourceValue = record.MinSourceValue;
  prefs.MaxSourceValue = record.MaxSourceValue;
  // Stored beside the set code as a fallback: StoredSignMode reads it when the code cannot be
  // parsed.
  prefs.NumberSignMode = ToInt(record.NumberSignMode);
  prefs.NumberSetCode = record.ResolvedNumberSetCode();
  prefs.NumberRepresentation = ToInt(record.NumberRepresentation);
  // The stored number is inverted: 1 means highlighting is off. ApplyTo and Matches treat every
  // number other than 1 as on.
  prefs.HighlightDisabledCells = record.HighlightDisabledCells ? 0 : 1;
  prefs.BaselessCellTreatment = ToInt(record.BaselessCellTreatment);
  prefs.ContradictingCellTreatment = ToInt(record.ContradictingCellTreatment);
  prefs.TargetNumberDisplay = ToInt(record.TargetNumberDisplay);
  prefs.RequireTargetNumber = ToInt(record.TargetingMode);
  prefs.MinTargetValue = record.MinTargetValue;
  prefs.MaxTargetValue = record.MaxTargetValue;
  prefs.CurrentGameLevel = record.CurrentGameLevel;
  prefs.LanguageCode = record.LanguageCode;
  prefs.UiStyleCode = record.UiStyleCode;
  prefs.ShareFormat = ToInt(record.ShareFormat);
  prefs.BackgroundMusicVolumePercent = record.BackgroundMusicVolumePercent;
  prefs.SoundEffectsVolumePercent = record.SoundEffectsVolumePercent;
  return prefs;
}

// Gives a valid mode for any stored number. The older flag counts only while the mode is 0; an
// explicit nonzero mode wins over it. Otherwise the number is clamped, so 7 reads as 2 and -4 as
// 0.
qm::NumberSignMode GameSettingsPlayerPrefs::StoredSignMode() const {
  // Older records marked the natural numbers with zero by a flag of their own.
  if (NumberSignMode == 0 && NonNegativeNumbersOnly) return qm::NumberSignMode::NonNegative;
  return static_cast<qm::NumberSignMode>(Clamp(NumberSignMode, 0, 2));
}

// A parseable code yields the code reported by the number rules, so spellings that parse to the
// same set compare equal in Matches. Only when parsing fails do the sign mode and the older flag
// decide.
std::string GameSettingsPlayerPrefs::ResolvedNumberSetCode() const {
  if (const auto facts = NumberRules::Current().ParseNumberSet(NumberSetCode)) return facts->code;
  return GameSettings::NumberSetCodeOfSignMode(StoredSignMode());
}

// Overwrites only the preference fields; layouts, colours and TotalScore in the record stay
// untouched. Source and target bounds are copied as stored, without clamping here.
void GameSettingsPlayerPrefs::ApplyTo(GameSettings& record) const {
  record.MinSourceValue = MinSourceValue;
  record.MaxSourceValue = MaxSourceValue;
  // The number set has to be settled before the representation is coerced below, since that step
  // depends on the sign mode. If the code is refused, mode and code are both set from the stored
  // sign mode, which keeps the two in agreement.
  if (!record.SetNumberSetCode(NumberSetCode)) {
    record.NumberSignMode = StoredSignMode();
    record.NumberSetCode = GameSettings::NumberSetCodeOfSignMode(record.NumberSignMode);
  }
  // The range 0 to 11 spans the twelve representation preferences; clamping first keeps a foreign
  // number from becoming an enum value without a name.
  record.NumberRepresentation = static_cast<NumberRepresentationPreference>(Clamp(NumberRepresentation, 0, 11));
  record.HighlightDisabledCells = HighlightDisabledCells != 1;
  record.BaselessCellTreatment = static_cast<qm::BaselessCellTreatment>(Clamp(BaselessCellTreatment, 0, 2));
  record.ContradictingCellTreatment = ContradictingCellTreatment > 0
                                          ? qm::ContradictingCellTreatment::Error
                                          : qm::ContradictingCellTreatment::Disable;
  // The stored number is not consulted: the record gets EmptyCell whatever was saved, and Matches
  // accordingly leaves this field out.
  record.TargetNumberDisplay = qm::TargetNumberDisplay::EmptyCell;
  record.TargetingMode = static_cast<qm::TargetingMode>(Clamp(RequireTargetNumber, 0, 2));
  // Runs after both the sign mode and the representation are in place; called earlier, its
  // correction would be overwritten by the stored representation.
  record.CoerceNumberRepresentationForSignMode();
  record.MinTargetValue = MinTargetValue;
  record.MaxTargetValue = MaxTargetValue;
  record.CurrentGameLevel = CurrentGameLevel;
  record.LanguageCode = LanguageCode;
  record.UiStyleCode = GameSettings::NormalizeUiStyleCode(UiStyleCode);
  record.ShareFormat = ShareFormat > 0 ? GameShareFormat::Base64Url : GameShareFormat::Classic;
  record.BackgroundMusicVolumePercent = Clamp(BackgroundMusicVolumePercent, 0, 100);
  record.SoundEffectsVolumePercent = Clamp(SoundEffectsVolumePercent, 0, 100);
}

// Compares what the values mean rather than their raw numbers: volumes 100 and 150 are equal
// because both clamp to 100, and share formats 1 and 5 are equal because both are positive. Bounds
// and level are compared exactly. A null record never matches.
bool GameSettingsPlayerPrefs::Matches(const GameSettingsPlayerPrefs* other) const {
  if (other == nullptr) return false;
  const GameSettingsPlayerPrefs& o = *other;
  return MinSourceValue == o.MinSourceValue && MaxSourceValue == o.MaxSourceValue &&
         ResolvedNumberSetCode() == o.ResolvedNumberSetCode() &&
         Clamp(NumberRepresentation, 0, 11) == Clamp(o.NumberRepresentation, 0, 11) &&
         (HighlightDisabledCells == 1) == (o.HighlightDisabledCells == 1) &&
         Clamp(BaselessCellTreatment, 0, 2) == Clamp(o.BaselessCellTreatment, 0, 2) &&
         (ContradictingCellTreatment > 0) == (o.ContradictingCellTreatment > 0) &&
         Clamp(RequireTargetNumber, 0, 2) == Clamp(o.RequireTargetNumber, 0, 2) &&
         MinTargetValue == o.MinTargetValue && MaxTargetValue == o.MaxTargetValue &&
         CurrentGameLevel == o.CurrentGameLevel &&
         GameSettings::NormalizeLanguageCode(LanguageCode) ==
             GameSettings::NormalizeLanguageCode(o.LanguageCode) &&
         GameSettings::NormalizeUiStyleCode(UiStyleCode) ==
             GameSettings::NormalizeUiStyleCode(o.UiStyleCode) &&
         (ShareFormat > 0) == (o.ShareFormat > 0) &&
         Clamp(BackgroundMusicVolumePercent, 0, 100) == Clamp(o.BackgroundMusicVolumePercent, 0, 100) &&
         Clamp(SoundEffectsVolumePercent, 0, 100) == Clamp(o.SoundEffectsVolumePercent, 0, 100);
}

// Writes the raw fields, unclamped. Each key must stay identical to the one in FromJson, because a
// renamed key would be skipped there without an error and the default kept.
std::string GameSettingsPlayerPrefs::ToJson() const {
  JsonValue object = JsonValue::object();
  object["MinSourceValue"] = MinSourceValue;
  object["MaxSourceValue"] = MaxSourceValue;
  object["NumberSignMode"] = NumberSignMode;
  object["NumberSetCode"] = NumberSetCode;
  object["NumberRepresentation"] = NumberRepresentation;
  object["HighlightDisabledCells"] = HighlightDisabledCells;
  object["BaselessCellTreatment"] = BaselessCellTreatment;
  object["ContradictingCellTreatment"] = ContradictingCellTreatment;
  object["TargetNumberDisplay"] = TargetNumberDisplay;
  object["RequireTargetNumber"] = RequireTargetNumber;
  object["MinTargetValue"] = MinTargetValue;
  object["MaxTargetValue"] = MaxTargetValue;
  object["CurrentGameLevel"] = CurrentGameLevel;
  object["LanguageCode"] = LanguageCode;
  object["UiStyleCode"] = UiStyleCode;
  object["ShareFormat"] = ShareFormat;
  object["BackgroundMusicVolumePercent"] = BackgroundMusicVolumePercent;
  object["SoundEffectsVolumePercent"] = SoundEffectsVolumePercent;
  object["NonNegativeNumbersOnly"] = NonNegativeNumbersOnly;
  return MyJsonUtil::ToJson(object);
}

GameSettingsPlayerPrefs GameSettingsPlayerPrefs::FromJson(std::string_view text) {
  const auto object = MyJsonUtil::Json2Dict(text);
  // Only text that yields no object at all throws; a single unusable member does not, so partial
  // or older records still load.
  if (!object) throw JsonReadError("GameSettingsPlayerPrefs: the text is not a JSON object");
  GameSettingsPlayerPrefs prefs;
  ReadInt(*object, "MinSourceValue", prefs.MinSourceValue);
  ReadInt(*object, "MaxSourceValue", prefs.MaxSourceValue);
  ReadInt(*object, "NumberSignMode", prefs.NumberSignMode);
  ReadString(*object, "NumberSetCode", prefs.NumberSetCode);
  ReadInt(*object, "NumberRepresentation", prefs.NumberRepresentation);
  ReadInt(*object, "HighlightDisabledCells", prefs.HighlightDisabledCells);
  ReadInt(*object, "BaselessCellTreatment", prefs.BaselessCellTreatment);
  ReadInt(*object, "ContradictingCellTreatment", prefs.ContradictingCellTreatment);
  ReadInt(*object, "TargetNumberDisplay", prefs.TargetNumberDisplay);
  ReadInt(*object, "RequireTargetNumber", prefs.RequireTargetNumber);
  ReadInt(*object, "MinTargetValue", prefs.MinTargetValue);
  ReadInt(*object, "MaxTargetValue", prefs.MaxTargetValue);
  ReadInt(*object, "CurrentGameLevel", prefs.CurrentGameLevel);
  ReadString(*object, "LanguageCode", prefs.LanguageCode);
  ReadString(*object, "UiStyleCode", prefs.UiStyleCode);
  ReadInt(*object, "ShareFormat", prefs.ShareFormat);
  ReadInt(*object, "BackgroundMusicVolumePercent", prefs.BackgroundMusicVolumePercent);
  ReadInt(*object, "SoundEffectsVolumePercent", prefs.SoundEffectsVolumePercent);
  ReadBool(*object, "NonNegativeNumbersOnly", prefs.NonNegativeNumbersOnly);
  return prefs;
}

// A format absent from Formats gives index 0, so the result is a usable list position as long as
// the list is not empty.
int32_t ShareFormatDropdownHelper::IndexOf(GameShareFormat format) {
  const auto found = std::find(Formats.begin(), Formats.end(), format);
  return found == Formats.end() ? 0 : static_cast<int32_t>(found - Formats.begin());
}

GameShareFormat ShareFormatDropdownHelper::FormatAt(int32_t index) {
  // Rejecting negatives before the cast matters: -1 as an unsigned size would index far past the
  // end. An index outside the list gives Classic.
  if (index < 0 || index >= static_cast<int32_t>(Formats.size())) return GameShareFormat::Classic;
  return Formats[static_cast<std::size_t>(index)];
}

}  // namespace qm
