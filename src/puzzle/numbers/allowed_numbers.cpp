/*
 * Keeps the number set that is active for the whole process and translates set codes into
 * canonical codes, display names and sign modes. SetActive parses a code, stores its canonical
 * form with a shared spec and advances the epoch; ActiveCode, ActiveSpec and HasSession read that
 * state back. The remaining conversions mostly parse the code they are given, and differ in what
 * they do when it does not parse.
 */
#include "src/puzzle/numbers/allowed_numbers.h"

#include <map>
#include <stdexcept>

#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/code_text.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {

namespace {

// spec points into the map of Interned and is not owned here; SetActive writes it together with
// code, so both describe the same set.
struct ActiveState {
  std::string code;
  bool hasSession = false;
  const NumberSetSpec* spec = nullptr;
};

// One spec per canonical code for the whole process, so a reference from ActiveSpec stays valid
// (and keeps its meaning) after the active set changes. Canonical codes are few, so this stays small.
const NumberSetSpec& Interned(const NumberSetSpec& spec) {
  // Map entries keep their address when others are inserted, and none is erased. try_emplace
  // leaves an existing entry untouched, so equal codes share one spec.
  static std::map<std::string, NumberSetSpec, std::less<>> specs;
  return specs.try_emplace(spec.Code(), spec).first->second;
}

ActiveState& State() {
  static ActiveState state{"Z", false, &Interned(NumberSet::ParseIntegers("Z"))};
  return state;
}

}  // namespace

const std::string& AllowedNumbers::ActiveCode() { return State().code; }

bool AllowedNumbers::HasSession() { return State().hasSession; }

void AllowedNumbers::SetActive(std::string_view code) {
  NumberSetSpec spec;  // "Z" unless the sanitised code parses
  // A code that does not parse raises no error: "Z" becomes active and the session still counts as
  // started.
  NumberSet::TryParse(NumberSet::SanitizeCodeForApp(code), spec);
  ActiveState& state = State();
  state.spec = &Interned(spec);
  state.code = spec.Code();
  state.hasSession = true;
  // Advances after all three fields are written, and also when the same code is set again.
  ActiveNumbersEpoch::Advance();
}

void AllowedNumbers::ResetForTests() {
  SetActive(CodeAllIntegers);
  // SetActive has just set the flag, so it must be cleared afterwards.
  State().hasSession = false;
}

const NumberSetSpec& AllowedNumbers::ActiveSpec() { return *State().spec; }

bool AllowedNumbers::TryGet(std::string_view code, std::string& normalized) {
  NumberSetSpec spec;
  if (!NumberSet::TryParse(code, spec)) return false;
  normalized = spec.Code();
  return true;
}

std::string AllowedNumbers::NormalizeCode(std::string_view code) {
  if (IsBlank(code)) return std::string(CodeAllIntegers);
  std::string normalized;
  if (TryGet(code, normalized)) return normalized;
  // Unknown codes are kept, trimmed and in upper case, so a result of this function is not proof
  // of a valid code.
  return code_text::ToUpperAscii(TrimWhiteSpace(code));
}

bool AllowedNumbers::IsAllIntegersCode(std::string_view code) {
  return IsBlank(code) || NormalizeCode(code) == CodeAllIntegers;
}

bool AllowedNumbers::IsFiniteGroupCode(std::string_view code) {
  NumberSetSpec spec;
  return NumberSet::TryParse(code, spec) && spec.IsFinite();
}

bool AllowedNumbers::AllowsComplementRepresentations() {
  // Without a session the active code is not consulted.
  return !HasSession() || ActiveCode() == CodeAllIntegers;
}

std::optional<std::string> AllowedNumbers::DisplayNameKey(std::string_view code) {
  const std::string normalized = NormalizeCode(code);
  if (normalized == CodePositive) return "settings.number_sign.positive_only";
  if (normalized == CodeNonNegative) return "settings.number_sign.non_negative";
  if (normalized == CodeAllIntegers) return "settings.number_sign.all_integers";
  return std::nullopt;
}

std::string AllowedNumbers::FormatDisplayName(std::string_view code) {
  NumberSetSpec spec;
  if (!NumberSet::TryParse(code, spec)) return std::string(code);
  switch (spec.Kind()) {
    case NumberSetKind::Integers:
      // An integer set without a name key of its own is shown as all integers.
      return HexLocalization::Get(DisplayNameKey(code).value_or("settings.number_sign.all_integers"));
    case NumberSetKind::Cyclic:
      return HexLocalization::Format("game.number_set.cyclic", {"n", std::to_string(spec.Moduli()[0])});
    case NumberSetKind::Permutation:
      return HexLocalization::Format("game.number_set.permutation", {"n", std::to_string(spec.PermDegree())});
    case NumberSetKind::DirectSum:
      break;
  }
  std::string name;
  // Direct sums have no localised name; their canonical code is shown with spaces around each
  // plus.
  for (char ch : spec.Code()) name += ch == '+' ? std::string(" + ") : std::string(1, ch);
  return name;
}

NumberSignMode AllowedNumbers::ToNumberSignMode(std::string_view code) {
  NumberSetSpec spec;
  if (!NumberSet::TryParse(code, spec)) return NumberSignMode::NonNegative;
  if (spec.Code() == CodeAllIntegers) return NumberSignMode::AllIntegers;
  if (spec.Code() == CodePositive) return NumberSignMode::PositiveOnly;
  // Finite sets and the other remaining codes end up here, as unparsable ones do above, so
  // converting back with FromNumberSignMode does not restore them.
  return NumberSignMode::NonNegative;
}

std::string AllowedNumbers::FromNumberSignMode(NumberSignMode mode) {
  switch (mode) {
    case NumberSignMode::NonNegative:
      return std::string(CodeNonNegative);
    case NumberSignMode::PositiveOnly:
      return std::string(CodePositive);
    case NumberSignMode::AllIntegers:
      break;
  }
  return std::string(CodeAllIntegers);
}

std::string AllowedNumbers::ParseCodeOrThrow(std::optional<std::string_view> value) {
  // Only an absent value defaults to all integers. A present one must parse, without the fallbacks
  // of NormalizeCode.
  if (!value) return std::string(CodeAllIntegers);
  std::string normalized;
  if (!TryGet(*value, normalized)) throw std::logic_error("Unknown allowed numbers n=" + std::string(*value));
  return normalized;
}

}  // namespace qm
