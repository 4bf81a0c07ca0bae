/*
 * Answers the number questions of the settings layer by passing them to NumberSet,
 * NumberRepresentation and AllowedNumbers. Text codes are resolved first, and a code that does not
 * resolve gives nullopt instead of an exception. Questions about the session read the active spec
 * at the time of the call, so answers change when another set becomes active.
 */
#include "src/puzzle/numbers/puzzle_number_rules.h"

#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {
namespace {

NumberRules::NumberSetFacts FactsOf(const NumberSetSpec& spec) {
  return {spec.Code(), AllowedNumbers::ToNumberSignMode(spec.Code()), spec.IsFinite()};
}

}  // namespace

std::optional<NumberRules::NumberSetFacts> PuzzleNumberRules::ParseNumberSet(std::string_view code) const {
  NumberSetSpec spec;
  if (!NumberSet::TryParse(code, spec)) return std::nullopt;
  return FactsOf(spec);
}

namespace {

const NumberRepresentation::Spec* SpecOfCode(std::string_view code) {
  const NumberRepresentation::Spec* spec = nullptr;
  // The pointer is read only after TryGet reports success; otherwise the result is null, which
  // both callers turn into nullopt.
  return NumberRepresentation::TryGet(NumberRepresentation::NormalizeCode(code), spec) ? spec : nullptr;
}

}  // namespace

std::optional<std::string> PuzzleNumberRules::NormalizeRepresentationCode(std::string_view code) const {
  const NumberRepresentation::Spec* spec = SpecOfCode(code);
  if (!spec) return std::nullopt;
  return spec->Code();
}

std::optional<NumberRules::ValueRange> PuzzleNumberRules::ActiveRepresentationRange() const {
  const NumberRepresentation::Spec& active = NumberRepresentation::Active();
  return ValueRange{active.MinValue(), active.MaxValue()};
}

std::optional<NumberRules::ValueRange> PuzzleNumberRules::RepresentationRange(std::string_view code) const {
  const NumberRepresentation::Spec* spec = SpecOfCode(code);
  if (!spec) return std::nullopt;
  return ValueRange{spec->MinValue(), spec->MaxValue()};
}

std::optional<NumberRules::NumberSetFacts> PuzzleNumberRules::AllowedNumbersSession() const {
  if (!AllowedNumbers::HasSession()) return std::nullopt;
  const NumberSetSpec& spec = AllowedNumbers::ActiveSpec();
  if (sessionSpec_ != &spec) {
    // The facts are stored before the address. If building them throws, the old address stays and
    // the next call tries again.
    sessionFacts_ = FactsOf(spec);
    sessionSpec_ = &spec;
  }
  return sessionFacts_;
}

// Unlike AllowedNumbersSession, this and SessionContains do not ask HasSession; they answer for
// whatever spec ActiveSpec returns.
bool PuzzleNumberRules::SessionAllowsMinus() const { return AllowedNumbers::ActiveSpec().AllowsMinus(); }

bool PuzzleNumberRules::SessionContains(int32_t value) const { return AllowedNumbers::ActiveSpec().IsElement(value); }

void InstallPuzzleNumberRules() {
  // The static object lives until the program ends, so the installed pointer stays valid.
  static const PuzzleNumberRules rules;
  NumberRules::Install(&rules);
}

}  // namespace qm
