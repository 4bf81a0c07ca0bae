// The value rules of the settings record: effective sign mode and ranges, allowed cell values, and
// keeping the number-set code, sign mode and representation consistent.

#include <algorithm>
#include <limits>
#include <optional>

#include "src/foundation/game_settings.h"
#include "src/foundation/number_rules.h"
#include "src/foundation/text_util.h"

namespace qm {
namespace {

// The position of a code is the numeric value of its preference: index 2 is "2C6" and Base2C6.
// Both conversions rely on this, so a new code must be added here and to the enum at the same
// place, and the upper bound of 11 in NumberRepresentationCodeOf must follow.
constexpr std::array<std::string_view, 12> kRepresentationCodes{
    "10", "2", "2C6", "4", "4C4", "8", "8C4", "8C3S", "8C2", "16", "16C4", "16C2"};

// The preference of a canonical representation code; every other code is Decimal.
NumberRepresentationPreference PreferenceOfCanonicalCode(std::string_view code) {
  const auto found = std::find(kRepresentationCodes.begin(), kRepresentationCodes.end(), code);
  if (found == kRepresentationCodes.end()) return NumberRepresentationPreference::Decimal;
  return static_cast<NumberRepresentationPreference>(found - kRepresentationCodes.begin());
}

// Asks for the current rules on each call instead of keeping a reference. Current() throws
// std::logic_error while none are installed, and so do the methods that come through here.
const NumberRules& Rules() { return NumberRules::Current(); }

}  // namespace

// A code that does not parse counts as NonNegative here, whereas ResolvedNumberSetCode falls back
// to the stored sign mode. The callers in these rules therefore pass a code that is already
// resolved or parsed.
NumberSignMode GameSettings::SignModeOfNumberSetCode(std::string_view code) {
  const auto facts = Rules().ParseNumberSet(code);
  return facts ? facts->signMode : qm::NumberSignMode::NonNegative;
}

// The field NumberSignMode hides the enum of the same name inside the class, hence the qm:: prefix
// on the type.
std::string GameSettings::NumberSetCodeOfSignMode(qm::NumberSignMode mode) {
  switch (mode) {
    case qm::NumberSignMode::NonNegative:
      return "N+0";
    case qm::NumberSignMode::PositiveOnly:
      return "N";
    default:
      return "Z";
  }
}

NumberSignMode GameSettings::EffectiveNumberSignMode() const {
  // A running session decides before the record's own code is looked at.
  if (const auto session = Rules().AllowedNumbersSession()) {
    return session->signMode;
  }
  return SignModeOfNumberSetCode(ResolvedNumberSetCode());
}

namespace {

using ValueRange = NumberRules::ValueRange;

// The effective range rules, for a sign mode and an optional representation range.
int32_t EffectiveMinimumOf(int32_t stored, qm::NumberSignMode mode, std::optional<ValueRange> range) {
  // Each step can only raise the value. A stored -5 becomes 1 for PositiveOnly, and -200 becomes
  // -32 for AllIntegers with a range of -32 to 31. The range's largest value is not applied, so 40
  // stays 40 with that same range.
  int32_t minimum = stored;
  if (mode == qm::NumberSignMode::PositiveOnly) minimum = std::max(1, minimum);
  if (mode == qm::NumberSignMode::NonNegative) minimum = std::max(0, minimum);
  if (range) minimum = std::max(minimum, range->min);
  return minimum;
}

int32_t EffectiveMaximumOf(int32_t stored, int32_t effectiveMinimum, std::optional<ValueRange> range) {
  int32_t maximum = stored;
  if (range) maximum = std::min(maximum, range->max);
  // The minimum is applied last and wins. With a stored 7, a minimum of 40 and a range up to 31,
  // the result is 40, so the maximum is never below the minimum but may exceed the range.
  return std::max(maximum, effectiveMinimum);
}

}  // namespace

int32_t GameSettings::EffectiveMinimum(int32_t stored) const {
  // Takes the sign mode of the session, if there is one, and the active representation rather than
  // the one stored in this record.
  return EffectiveMinimumOf(stored, EffectiveNumberSignMode(), Rules().ActiveRepresentationRange());
}

int32_t GameSettings::EffectiveMinSourceValue() const { return EffectiveMinimum(MinSourceValue); }

int32_t GameSettings::EffectiveMaxSourceValue() const {
  // A source maximum counts as at least 1 before the range is applied, so a stored 0 with a
  // minimum of 0 gives 0 to 1. The target maximum has no such floor.
  return EffectiveMaximumOf(std::max(MaxSourceValue, 1), EffectiveMinSourceValue(),
                            Rules().ActiveRepresentationRange());
}

int32_t GameSettings::EffectiveMinTargetValue() const { return EffectiveMinimum(MinTargetValue); }

int32_t GameSettings::EffectiveMaxTargetValue() const {
  return EffectiveMaximumOf(MaxTargetValue, EffectiveMinTargetValue(), Rules().ActiveRepresentationRange());
}

void GameSettings::BringValueRangesIntoEffect() {
  // Both inputs come from the record itself, so a running session or another active representation
  // cannot leak into the stored bounds.
  const qm::NumberSignMode mode = SignModeOfNumberSetCode(ResolvedNumberSetCode());
  const std::optional<ValueRange> range = Rules().RepresentationRange(NumberRepresentationCode());
  // A minimum above the representation's largest value would still lie outside it.
  const auto minimum = [&](int32_t stored) {
    const int32_t effective = EffectiveMinimumOf(stored, mode, range);
    return range ? std::min(effective, range->max) : effective;
  };
  // Each minimum is stored before its maximum, which is computed from the new value. With -32 to
  // 31, a source range of 40 to 7 becomes 31 to 31.
  MinSourceValue = minimum(MinSourceValue);
  MaxSourceValue = EffectiveMaximumOf(std::max(MaxSourceValue, 1), MinSourceValue, range);
  MinTargetValue = minimum(MinTargetValue);
  MaxTargetValue = EffectiveMaximumOf(MaxTargetValue, MinTargetValue, range);
}

GameSettings::BoundLimits GameSettings::StoredBoundLimits(bool isTarget, bool isMaximum) const {
  const qm::NumberSignMode mode = SignModeOfNumberSetCode(ResolvedNumberSetCode());
  const std::optional<ValueRange> range = Rules().RepresentationRange(NumberRepresentationCode());
  // Passing the smallest integer as the stored value yields the floor that sign mode and range
  // impose: 1 for "N", or -99999 for "Z" with a range starting there.
  BoundLimits limits{EffectiveMinimumOf(std::numeric_limits<int32_t>::min(), mode, range),
                     range ? range->max : std::numeric_limits<int32_t>::max()};
  // The source maximum is raised to 1 by the effective rules.
  if (isMaximum && !isTarget) limits.lowest = std::max(limits.lowest, 1);
  return limits;
}

std::string GameSettings::ResolvedNumberSetCode() const {
  // Returns the canonical spelling, "Z7" for "z7", and leaves the field as it is.
  if (const auto facts = Rules().ParseNumberSet(NumberSetCode)) return facts->code;
  return NumberSetCodeOfSignMode(NumberSignMode);
}

// All checks come before the first assignment, so a refused code changes nothing. The value bounds
// are not adjusted on success either.
bool GameSettings::SetNumberSetCode(std::string_view code) {
  if (IsBlank(code)) return false;
  const auto facts = Rules().ParseNumberSet(code);
  if (!facts) return false;
  NumberSetCode = facts->code;
  // Must precede the coercion below, which reads this field.
  NumberSignMode = SignModeOfNumberSetCode(facts->code);
  if (facts->isFinite) {
    // Finite sets are shown in decimal only, so even a plain radix such as Base8 is dropped for
    // "Z5".
    NumberRepresentation = NumberRepresentationPreference::Decimal;
  } else {
    CoerceNumberRepresentationForSignMode();
  }
  return true;
}

bool GameSettings::CoerceNumberRepresentationForSignMode() {
  if (NumberSignMode == qm::NumberSignMode::AllIntegers) return false;
  // A complement code gives way to the plain code of its radix: "16C2" becomes "16".
  const std::string code = NumberRepresentationCodeOf(NumberRepresentation);
  // Without a 'C' the search gives npos and substr returns the whole code, so plain codes map to
  // themselves. An out-of-range preference has the code "10" and is thus reset to Decimal.
  const NumberRepresentationPreference plain = PreferenceOfCanonicalCode(code.substr(0, code.find('C')));
  if (plain == NumberRepresentation) return false;
  NumberRepresentation = plain;
  return true;
}

bool GameSettings::AllowsNegativeInput() const {
  if (Rules().AllowedNumbersSession()) return Rules().SessionAllowsMinus();
  const auto facts = Rules().ParseNumberSet(ResolvedNumberSetCode());
  // Checked before the stored sign mode, which may still say AllIntegers next to a finite code
  // such as "Z3".
  if (facts && facts->isFinite) return false;
  return NumberSignMode == qm::NumberSignMode::AllIntegers;
}

std::string GameSettings::NumberRepresentationCode() const {
  return NumberRepresentationCodeOf(NumberRepresentation);
}

std::string GameSettings::NumberRepresentationCodeOf(NumberRepresentationPreference preference) {
  const auto index = static_cast<int32_t>(preference);
  if (index < 1 || index > 11) return "10";
  return std::string(kRepresentationCodes[static_cast<std::size_t>(index)]);
}

NumberRepresentationPreference GameSettings::NumberRepresentationPreferenceOf(std::string_view code) {
  // Accepts other spellings, such as "16c2". Decimal is also the answer for an unknown code, so
  // callers cannot tell the two apart.
  const auto normalized = Rules().NormalizeRepresentationCode(code);
  if (!normalized) return NumberRepresentationPreference::Decimal;
  return PreferenceOfCanonicalCode(*normalized);
}

std::span<const NumberRepresentationPreference> GameSettings::PreferencesForSignMode(
    qm::NumberSignMode mode) {
  if (mode == qm::NumberSignMode::AllIntegers) return AllNumberRepresentationPreferences;
  return StandardNumberRepresentationPreferences;
}

bool GameSettings::IsAllowedCellValue(int32_t value) const {
  const auto session = Rules().AllowedNumbersSession();
  // Membership alone decides for a finite session; sign mode and representation range are skipped.
  // An unbounded session continues below with its own sign mode.
  if (session && session->isFinite) return Rules().SessionContains(value);
  const qm::NumberSignMode mode = EffectiveNumberSignMode();
  if (mode == qm::NumberSignMode::NonNegative && value < 0) return false;
  if (mode == qm::NumberSignMode::PositiveOnly && value < 1) return false;
  const auto range = Rules().ActiveRepresentationRange();
  // Both ends are included: -8 to 7 admits -8 and refuses 8.
  return !range || (value >= range->min && value <= range->max);
}

bool GameSettings::IsAllowedGeneratedCellValue(int32_t value, bool isTarget) const {
  if (!IsAllowedCellValue(value)) return false;
  const auto session = Rules().AllowedNumbersSession();
  // The target range does not apply to finite sessions, whose few values may all lie outside it.
  if (session && session->isFinite) return true;
  if (!isTarget) return true;
  return value >= EffectiveMinTargetValue() && value <= EffectiveMaxTargetValue();
}

}  // namespace qm
