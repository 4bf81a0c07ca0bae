#pragma once

// The substitutions that resolve a tutorial program's placeholders on JSON trees: positional macro
// parameters {{N}} and {{N...}}, the loop binder {{name}} and translations ${key}. Each returns a
// new tree and leaves its input untouched, so a template can be expanded any number of times.
//
// A program is downloaded text and substitution multiplies it (a macro's template per call, a
// loop's body per element, an argument's text per placeholder), so every tree built during one
// parse is paid for from one budget; an overrun or a tree nested too deep fails the parse.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "src/foundation/my_json_util.h"

namespace qm {

// Translations by key; empty means none.
using TutorialDictionary = std::unordered_map<std::string, std::string>;
// A macro call's arguments, numbered from 1 in placeholders; empty means none.
using TutorialMacroArgs = std::span<const JsonValue>;

class TutorialExpansionBudget {
 public:
  // Estimated bytes of every node and text built, freed ones included, so time is bounded too.
  static constexpr int64_t MaxOutputBytes = 16 * 1024 * 1024;
  static constexpr int64_t NodeBytes = 32;
  // Depth of a built tree, and of list expansions inside one another.
  static constexpr int MaxNesting = 128;

  // The top-level program element being expanded, named in the failure message.
  void SetProgramElement(std::size_t index) { element_ = index; }
  std::size_t ProgramElement() const { return element_; }

  void SpendNode() { Spend(NodeBytes); }
  void SpendText(std::size_t bytes) { Spend(static_cast<int64_t>(bytes)); }
  void CheckDepth(int depth) const;

  // One more level of list expansion for as long as it lives.
  class Level {
   public:
    explicit Level(TutorialExpansionBudget& budget);
    ~Level() { --budget_.nesting_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    TutorialExpansionBudget& budget_;
  };

 private:
  void Spend(int64_t bytes);

  int64_t spent_ = 0;
  int nesting_ = 0;
  std::size_t element_ = 0;
};

class TutorialPlaceholderSubst {
 public:
  static JsonValue ApplyMacroParams(const JsonValue& node, TutorialMacroArgs args, TutorialExpansionBudget& budget);
  static JsonValue ApplyNamedBinder(const JsonValue& node, std::string_view binderName, const JsonValue& value,
                                    TutorialExpansionBudget& budget);
  static JsonValue ApplyDictionary(const JsonValue& node, const TutorialDictionary* translations,
                                   TutorialExpansionBudget& budget);
  static JsonValue Clone(const JsonValue& node, TutorialExpansionBudget& budget);

  // The digits of a whole-string placeholder "{{N}}" or "{{N...}}", ASCII digits only.
  static std::optional<std::string_view> MatchMacroToken(std::string_view text);
  static std::optional<std::string_view> MatchMacroRestToken(std::string_view text);
  // The number of placeholder digits, saturating far beyond any argument count.
  static std::size_t ParamNumber(std::string_view digits);
  // The digits as a number is written in messages (no leading zeros).
  static std::string ParamText(std::string_view digits);

  // An argument as text: strings unchanged, numbers in the invariant culture, booleans as
  // "true"/"false", null as empty, objects and arrays as compact JSON.
  static std::string ArgToString(const JsonValue& arg);
};

}  // namespace qm
