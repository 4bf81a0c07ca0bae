#pragma once

// The record of one puzzle and its JSON object, as the generator makes it, the rules engine plays
// it and the library, links and the server carry it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/foundation/my_json_util.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/record/game_save_kind.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {

// [x, y, v] (column from the left, row from the bottom, value), [x, y] (a position without a
// value, targets only) or [v] (a value without a position, targets only). An empty entry stands
// for a missing one.
using GameEntry = std::vector<int32_t>;
using GameEntries = std::vector<GameEntry>;

struct GameCell {
  int32_t x = 0;
  int32_t y = 0;
  int32_t v = 0;
  friend bool operator==(const GameCell&, const GameCell&) = default;
};

struct GameIdxBounds {
  int32_t minX = 0;
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;
  friend bool operator==(const GameIdxBounds&, const GameIdxBounds&) = default;
};

class Game {
 public:
  GameEntries t;                    // targets
  GameEntries s;                    // sources [x, y, v]
  std::optional<GameEntries> sol;   // the cells of the target's derivation path
  std::optional<GameEntries> st;    // saved progress: cells the player has filled
  std::optional<std::string> msg;   // at most 255 UTF-16 units after reading
  std::string r = "10";             // number representation code
  std::string n = "Z";              // number-set code
  TargetingMode tm = TargetingMode::ValueAndPosition;  // 0 also means "not set": inferred from t
  std::optional<int32_t> gv;        // best known complexity

  Game() = default;
  // A deep copy: targets keep their length (an empty one becomes [0, 0]), sources and state become
  // triples (padded with 0), solution entries their first three numbers; blank codes become the
  // defaults.
  Game(const Game& source);
  Game& operator=(const Game& source);
  Game(Game&&) noexcept = default;
  Game& operator=(Game&&) noexcept = default;

  friend bool operator==(const Game&, const Game&) = default;

  // ---- derived properties ----
  std::string RepresentationCode() const;
  bool IsDecimalRepresentation() const;
  // Throws std::invalid_argument for an unregistered code.
  const NumberRepresentation::Spec& Representation() const;
  std::string AllowedNumbersCode() const;
  bool IsDefaultAllowedNumbers() const;
  TargetingMode TargetingModeResolved() const;

  // ---- targets and sources ----
  bool TargetExists() const { return !t.empty(); }
  int32_t TargetCount() const { return static_cast<int32_t>(t.size()); }
  bool HasRequiredTargetValue(int32_t i = 0) const;
  bool HasTargetLocation(int32_t i = 0) const;
  // The accessors below throw std::out_of_range for an index or entry that lacks the numbers.
  GameCell getTarget(int32_t i = 0) const;
  std::pair<int32_t, int32_t> getTargetHexCoord(int32_t i = 0) const;
  int32_t getTargetX(int32_t i = 0) const;
  int32_t getTargetY(int32_t i = 0) const;
  int32_t getTargetValue(int32_t i = 0) const;
  GameCell getSource(int32_t i) const;
  GameEntries CopyTargets() const { return t; }
  // Over the located targets, the sources and the solution cells; all 0 when there is none.
  GameIdxBounds GetIdxBounds() const;

  // The element text for a finite number set, else the representation's text. Throws
  // std::out_of_range for a value the representation cannot show (or a finite set does not hold).
  std::string FormatValue(int32_t v) const;

  // ---- editing for save, load and list play ----
  void StripSolution() { sol.reset(); }
  void StripState() { st.reset(); }
  // Without saved progress the solution becomes the progress; the solution is dropped.
  void PrepareForListPlayRestore();
  void ApplyLoadSaveKind(GameSaveKind kind);
  // In position-only mode every target is cut to [x, y].
  void OmitPositionOnlyTargetValues();

  // ---- JSON ----
  std::string ToJson() const;
  // Throws JsonReadError for text that is not JSON, std::logic_error "String <text> cannot be parsed
  // to the game" when the top value is not an object, and the errors of FromDict.
  static Game FromJson(std::string_view text);
  // The same, refusing a game that does not fit a columns x rows field: a located target, source,
  // solution or state cell off the field is an invalid-operation error.
  static Game FromJsonOnField(std::string_view text, int32_t columns, int32_t rows);
  // The refusal of FromJsonOnField for a game already read.
  void RequireCellsOnField(int32_t columns, int32_t rows) const;
  // Reads a game object. Errors: std::invalid_argument "gDict" for a value that is not an object;
  // InvalidCastError for a member of the wrong JSON type; FormatError for a malformed position or
  // gv; std::logic_error with the reader's messages otherwise, also for a value that the game's
  // representation or number set cannot hold. No partial game is returned.
  static Game FromDict(const JsonValue& gDict);

  // Appends one entry list: "[" entries ", " "]", values as strings of `spec` when asString.
  // Targets allow missing values ([v], [x, y]); other lists are written as triples.
  static void AppendXyValueArr(std::string& builder, const GameEntries& entries,
                               const NumberRepresentation::Spec& spec, bool asString,
                               bool allowMissingValue);
  // Reads one entry list; a missing (null) list gives an empty one.
  static GameEntries ParseTriplesList(const JsonValue* list, const NumberRepresentation::Spec& spec,
                                      bool allowMissingValue);
  static int32_t ParseValueToken(const JsonValue& token, const NumberRepresentation::Spec& spec);
  static TargetingMode ParseTargetingMode(const JsonValue& value);

  // For log lines only.
  std::string ToString() const;
};

// The rules of the three targeting modes, shared by the creator's target widgets and the rules
// engine.
class CreatorTargeting {
 public:
  static constexpr std::string_view LabelKeyValueOnly = "creator.targeting_mode.value_only";
  static constexpr std::string_view LabelKeyValueAndPosition = "creator.targeting_mode.value_and_position";
  static constexpr std::string_view LabelKeyPositionOnly = "creator.targeting_mode.position_only";

  // The localised label of a mode; any other value is labelled as ValueAndPosition.
  static std::string LabelOf(TargetingMode mode);
  static TargetingMode ModeFromDropdownIndex(int32_t index);
  static int32_t DropdownIndexOf(TargetingMode mode);
  static TargetingMode InferFromTargets(const GameEntries& t);
  static TargetingMode InferFromGame(const Game* game);
  static TargetingMode Resolve(const Game* game) { return InferFromGame(game); }
  static bool ShouldShowValueInput(TargetingMode mode) { return mode == TargetingMode::ValueOnly; }
  static bool ShouldDisableTargetButton(TargetingMode mode) { return mode == TargetingMode::ValueOnly; }
  // Values scanned out of free text; no spec means the active representation.
  static std::vector<int32_t> ParseCommaSeparatedValues(std::string_view text,
                                                        const NumberRepresentation::Spec* spec = nullptr);
  static GameEntries ToValueOnlyTargets(const std::vector<int32_t>& values);
  // The values of the [v] targets joined by ",".
  static std::string FormatCommaSeparatedValues(const Game* game);
};

}  // namespace qm
