#pragma once

// What the settings rules need to know about number sets and representations. Those live in the
// puzzle layer, above this one; it installs its implementation at start-up (and tests install a
// fake or the real one).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/number_sign_mode.h"

namespace qm {

class NumberRules {
 public:
  struct NumberSetFacts {
    std::string code;  // canonical code
    NumberSignMode signMode = NumberSignMode::NonNegative;  // NonNegative for every finite set
    bool isFinite = false;
  };
  struct ValueRange {
    int32_t min = 0;
    int32_t max = 0;
  };

  virtual ~NumberRules() = default;

  // Facts of a number-set code; none when it is blank or does not parse.
  virtual std::optional<NumberSetFacts> ParseNumberSet(std::string_view code) const = 0;
  // The canonical form of a representation code (a blank code is "10"); none for an unknown code.
  virtual std::optional<std::string> NormalizeRepresentationCode(std::string_view code) const = 0;
  // Range of the process-wide active representation; none while none is active.
  virtual std::optional<ValueRange> ActiveRepresentationRange() const = 0;
  // Range of a representation by code; none for an unknown code.
  virtual std::optional<ValueRange> RepresentationRange(std::string_view code) const = 0;

  // The allowed-numbers session of the running game: none while no session is set.
  virtual std::optional<NumberSetFacts> AllowedNumbersSession() const = 0;
  // Whether the session's active number set lets the player type a minus sign.
  virtual bool SessionAllowsMinus() const = 0;
  // Whether a value is an element of the session's active number set.
  virtual bool SessionContains(int32_t value) const = 0;

  // Installs the process-wide implementation (not owned; null uninstalls).
  static void Install(const NumberRules* rules);
  // Throws std::logic_error when none is installed.
  static const NumberRules& Current();
};

}  // namespace qm
