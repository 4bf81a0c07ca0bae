#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/number_sign_mode.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

// The process-wide active number set. Before the first game set-up there is no session and the
// active set is "Z"; from the first SetActive on the session stays on.
class AllowedNumbers {
 public:
  static constexpr std::string_view CodeAllIntegers = "Z";
  static constexpr std::string_view CodePositive = "N";
  static constexpr std::string_view CodeNonNegative = "N+0";
  static constexpr std::array<std::string_view, 3> AllCodes = {"Z", "N", "N+0"};

  static const std::string& ActiveCode();
  static bool HasSession();
  // Permutation and unparseable codes make "Z" active; starts the session.
  static void SetActive(std::string_view code);
  // Ends the session and makes "Z" active again.
  static void ResetForTests();

  // False for a blank or unparseable code; otherwise true with the canonical code.
  static bool TryGet(std::string_view code, std::string& normalized);
  // Blank gives "Z"; a parseable code its canonical code; anything else the trimmed text in upper case.
  static std::string NormalizeCode(std::string_view code);
  static bool IsAllIntegersCode(std::string_view code);
  // The code parses to a finite set (cyclic, permutation or direct sum).
  static bool IsFiniteGroupCode(std::string_view code);
  static bool AllowsComplementRepresentations();
  // The active set, parsed when it was made active (the active code changes only there).
  static const NumberSetSpec& ActiveSpec();

  // The localisation key naming an integer set, none for other codes.
  static std::optional<std::string> DisplayNameKey(std::string_view code);
  // The set's name for the player; a code that does not parse comes back unchanged.
  static std::string FormatDisplayName(std::string_view code);
  static NumberSignMode ToNumberSignMode(std::string_view code);
  static std::string FromNumberSignMode(NumberSignMode mode);
  // No value gives "Z"; a parseable text its canonical code (permutation codes included); anything
  // else throws std::logic_error("Unknown allowed numbers n=<text>").
  static std::string ParseCodeOrThrow(std::optional<std::string_view> value);
};

}  // namespace qm
