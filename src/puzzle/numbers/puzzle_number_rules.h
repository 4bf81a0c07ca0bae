#pragma once

// The number facts that the settings rules read, answered from the number representations and
// number sets of this layer. The dispatcher installs them at start-up before the settings load.

#include "src/foundation/number_rules.h"

namespace qm {

class NumberSetSpec;

class PuzzleNumberRules final : public NumberRules {
 public:
  std::optional<NumberSetFacts> ParseNumberSet(std::string_view code) const override;
  std::optional<std::string> NormalizeRepresentationCode(std::string_view code) const override;
  std::optional<ValueRange> ActiveRepresentationRange() const override;
  std::optional<ValueRange> RepresentationRange(std::string_view code) const override;
  std::optional<NumberSetFacts> AllowedNumbersSession() const override;
  bool SessionAllowsMinus() const override;
  bool SessionContains(int32_t value) const override;

 private:
  // The facts of the last session set, asked for on every cell check. Active specs are interned
  // and never change, so a NumberSetSpec's address identifies its facts.
  mutable const NumberSetSpec* sessionSpec_ = nullptr;
  mutable NumberSetFacts sessionFacts_;
};

// Installs one process-wide PuzzleNumberRules; calling it again changes nothing.
void InstallPuzzleNumberRules();

}  // namespace qm
