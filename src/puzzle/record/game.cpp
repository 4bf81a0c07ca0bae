/*
 * Holds a puzzle record, converts it to and from JSON and answers questions about its targets. The
 * length of a target entry carries its meaning: one number is a value, two are a position, three
 * are a position and a value. FromDict settles the representation first, because cell values are
 * read through it, then parses the lists and finally checks that all values can be shown. ToJson
 * writes the reverse and leaves out defaults. CreatorTargeting works out the targeting mode from
 * the entry lengths and turns comma-separated text into value-only targets and back.
 */
#include "src/puzzle/record/game.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "src/foundation/errors.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/code_text.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {
namespace {

constexpr const char* kAtLeastMessage = "Expected an array of at least [x, y] or [v].";
constexpr const char* kTripleMessage = "Expected an array of [x, y, v].";

// The first three numbers of an entry, padded with 0.
GameEntry Triple(const GameEntry& entry) {
  // {7} becomes {7, 0, 0}, and a fourth number is dropped. Code that reads index 2 of a copied
  // source or solution entry relies on this length.
  GameEntry triple(3, 0);
  std::copy_n(entry.begin(), std::min<std::size_t>(entry.size(), 3), triple.begin());
  return triple;
}

GameEntries Triples(const GameEntries& entries) {
  GameEntries copy;
  copy.reserve(entries.size());
  for (const GameEntry& entry : entries) copy.push_back(Triple(entry));
  return copy;
}

// The text a JSON value stands for: a string itself, anything else its JSON text.
std::string TextOf(const JsonValue& value) {
  return value.is_string() ? value.get<std::string>() : MyJsonUtil::ToJson(value);
}

// The value of an integral number within 32 bits, else none.
std::optional<int32_t> WholeInt32(const JsonValue& value) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Unsigned numbers are handled first because the JSON library counts them as integers too, and a
  // large one would turn negative when read as int64_t.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u <= static_cast<uint64_t>(kMax)) return static_cast<int32_t>(u);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<int64_t>();
    if (i >= kMin && i <= kMax) return static_cast<int32_t>(i);
    return std::nullopt;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 3.0 is read as 3 and 3.5 is refused. NaN fails the first comparison and infinity the range
    // test, so the cast, which is undefined for values out of range, is not reached with either.
    if (std::trunc(d) == d && d >= static_cast<double>(kMin) && d <= static_cast<double>(kMax)) {
      return static_cast<int32_t>(d);
    }
    return std::nullopt;
  }
  if (value.is_string()) return code_text::ParseInvariantInt(value.get<std::string>());
  return std::nullopt;
}

// A position or gv: the decimal text of the item as a 32-bit integer.
int32_t ParseInt32Item(const JsonValue& item, std::string_view what) {
  if (const auto value = WholeInt32(item)) return *value;
  throw FormatError("Cannot read " + std::string(what) + " '" + TextOf(item) + "' as a 32-bit integer");
}

// The low 32 bits of a 64-bit integer.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Treats an absent key and an explicit null alike. The returned pointer refers into the object and
// is valid as long as that stays alive and unchanged.
const JsonValue* Member(const JsonValue& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const JsonValue& RequiredList(const JsonValue& object, const char* key, const char* message) {
  const JsonValue* list = Member(object, key);
  if (list == nullptr) throw std::logic_error(message);
  return *list;
}

// Refuses values that formatting would later fail on: outside the representation's range, or not
// an element of a finite number set.
void RequireHoldableValues(const Game& game, const NumberRepresentation::Spec& representation) {
  NumberSetSpec set;
  // The set is consulted only when it is finite; with an infinite set such as N, the
  // representation's range is the sole test here.
  const bool finite = NumberSet::TryParse(game.n, set) && set.IsFinite();
  const auto check = [&](int32_t v) {
    if (!representation.IsInRange(v)) {
      throw std::logic_error("Cell value " + std::to_string(v) + " cannot be shown in representation " +
                             representation.Code());
    }
    if (finite && !set.IsElement(v)) {
      throw std::logic_error("Cell value " + std::to_string(v) + " is not an element of " + set.Code());
    }
  };
  for (const GameEntry& entry : game.t) {
    // A two-number target is a bare position, so it has no value to check.
    if (entry.size() == 1) check(entry[0]);
    if (entry.size() >= 3) check(entry[2]);
  }
  for (const auto* list : {&game.s, game.sol ? &*game.sol : nullptr, game.st ? &*game.st : nullptr}) {
    if (list == nullptr) continue;
    // Index 2 exists because FromDict parses these three lists with allowMissingValue off, which
    // makes every entry a triple.
    for (const GameEntry& entry : *list) check(entry[2]);
  }
}

TargetingMode ModeOfNumber(int64_t value) {
  if (value == 1) return TargetingMode::PositionOnly;
  if (value == 2) return TargetingMode::ValueOnly;
  return TargetingMode::ValueAndPosition;
}

}  // namespace

// ---- Game ----

Game::Game(const Game& source)
    : s(Triples(source.s)),
      msg(source.msg),
      r(source.r.empty() ? "10" : source.r),
      n(source.n.empty() ? "Z" : source.n),
      tm(source.tm),
      gv(source.gv) {
  // Targets are copied at their own length instead of through Triples, since padding [7] to [7, 0,
  // 0] would turn a value into a position. An empty entry becomes the position (0, 0).
  t.reserve(source.t.size());
  for (const GameEntry& entry : source.t) t.push_back(entry.empty() ? GameEntry{0, 0} : entry);
  if (source.sol) sol = Triples(*source.sol);
  if (source.st) st = Triples(*source.st);
}

Game& Game::operator=(const Game& source) {
  // Goes through the copy constructor, so assignment applies the same defaults and padding. The
  // temporary has to bind to a move assignment; if this were the only assignment operator, the
  // line would call itself without end.
  if (this != &source) *this = Game(source);
  return *this;
}

std::string Game::RepresentationCode() const { return NumberRepresentation::NormalizeCode(r); }

bool Game::IsDecimalRepresentation() const { return NumberRepresentation::IsDecimalCode(r); }

const NumberRepresentation::Spec& Game::Representation() const {
  return NumberRepresentation::Get(RepresentationCode());
}

std::string Game::AllowedNumbersCode() const { return AllowedNumbers::NormalizeCode(n); }

bool Game::IsDefaultAllowedNumbers() const { return AllowedNumbers::IsAllIntegersCode(n); }

TargetingMode Game::TargetingModeResolved() const {
  // ValueAndPosition also stands for an unset mode, so in that case the entry lengths decide:
  // targets [[7], [9]] give ValueOnly. Any other stored mode wins over the lengths.
  return tm != TargetingMode::ValueAndPosition ? tm : CreatorTargeting::InferFromTargets(t);
}

bool Game::HasRequiredTargetValue(int32_t i) const {
  // A position-only game requires no value, even if its entries still carry a third number.
  if (TargetingModeResolved() == TargetingMode::PositionOnly) return false;
  if (i < 0 || i >= TargetCount()) return false;
  const std::size_t size = t[static_cast<std::size_t>(i)].size();
  return size == 1 || size >= 3;
}

bool Game::HasTargetLocation(int32_t i) const {
  return i >= 0 && i < TargetCount() && t[static_cast<std::size_t>(i)].size() > 1;
}

GameCell Game::getTarget(int32_t i) const {
  // A negative index turns into a huge unsigned one, so at() throws for it as well as for an index
  // past the end. An entry shorter than three numbers also throws.
  const GameEntry& entry = t.at(static_cast<std::size_t>(i));
  return GameCell{entry.at(0), entry.at(1), entry.at(2)};
}

std::pair<int32_t, int32_t> Game::getTargetHexCoord(int32_t i) const {
  const GameEntry& entry = t.at(static_cast<std::size_t>(i));
  return {entry.at(0), entry.at(1)};
}

int32_t Game::getTargetX(int32_t i) const { return getTargetHexCoord(i).first; }

int32_t Game::getTargetY(int32_t i) const { return getTargetHexCoord(i).second; }

int32_t Game::getTargetValue(int32_t i) const {
  const GameEntry& entry = t.at(static_cast<std::size_t>(i));
  // A value-only target keeps its value at index 0. A two-number target has none, and at(2)
  // throws.
  return entry.size() == 1 ? entry[0] : entry.at(2);
}

GameCell Game::getSource(int32_t i) const {
  const GameEntry& entry = s.at(static_cast<std::size_t>(i));
  return GameCell{entry.at(0), entry.at(1), entry.at(2)};
}

GameIdxBounds Game::GetIdxBounds() const {
  std::optional<GameIdxBounds> bounds;
  const auto include = [&](const GameEntries& entries) {
    for (const GameEntry& entry : entries) {
      // Value-only targets have no position and must not be taken for coordinates.
      if (entry.size() < 2) continue;
      // Seeds the box with the first cell instead of 0, so cells (3, 4) and (5, 2) give x from 3
      // to 5 and y from 2 to 4.
      if (!bounds) bounds = GameIdxBounds{entry[0], entry[1], entry[0], entry[1]};
      bounds->minX = std::min(bounds->minX, entry[0]);
      bounds->minY = std::min(bounds->minY, entry[1]);
      bounds->maxX = std::max(bounds->maxX, entry[0]);
      bounds->maxY = std::max(bounds->maxY, entry[1]);
    }
  };
  include(t);
  include(s);
  // The solution widens the box, but the saved state does not take part.
  if (sol) include(*sol);
  return bounds.value_or(GameIdxBounds{});
}

Game Game::FromJsonOnField(std::string_view text, int32_t columns, int32_t rows) {
  Game game = FromJson(text);
  game.RequireCellsOnField(columns, rows);
  return game;
}

void Game::RequireCellsOnField(int32_t columns, int32_t rows) const {
  const auto check = [&](const GameEntries& entries) {
    for (const GameEntry& entry : entries) {
      if (entry.size() < 2) continue;
      // Columns and rows are exclusive limits: on a field 5 wide, x runs from 0 to 4. Unlike the
      // bounds above, this check includes the saved state.
      if (entry[0] < 0 || entry[0] >= columns || entry[1] < 0 || entry[1] >= rows) {
        throw std::logic_error("Cell [" + std::to_string(entry[0]) + ", " + std::to_string(entry[1]) +
                               "] lies off the " + std::to_string(columns) + " x " + std::to_string(rows) +
                               " field.");
      }
    }
  };
  check(t);
  check(s);
  if (sol) check(*sol);
  if (st) check(*st);
}

std::string Game::FormatValue(int32_t v) const {
  NumberSetSpec set;
  // A finite set writes its elements in its own notation, so 179 in Z12+Z5 reads "b3" whatever the
  // representation. Infinite sets use the representation.
  if (NumberSet::TryParse(AllowedNumbersCode(), set) && set.IsFinite()) return set.Format(v);
  return Representation().Format(v);
}

void Game::PrepareForListPlayRestore() {
  // The solution stands in for a missing or empty state. The copy must come before the reset
  // below, which discards the solution in every case.
  if ((!st || st->empty()) && sol && !sol->empty()) st = *sol;
  sol.reset();
}

// Drops the parts that do not belong to the chosen kind of save. With a solution, target values
// stay even in position-only games; the other two kinds trim them.
void Game::ApplyLoadSaveKind(GameSaveKind kind) {
  switch (kind) {
    case GameSaveKind::TaskOnly:
      sol.reset();
      st.reset();
      OmitPositionOnlyTargetValues();
      break;
    case GameSaveKind::WithSolution:
      st.reset();
      break;
    case GameSaveKind::WithState:
      sol.reset();
      OmitPositionOnlyTargetValues();
      break;
  }
}

void Game::OmitPositionOnlyTargetValues() {
  // When the mode is inferred, position-only already means that all entries have two numbers, so
  // there is something to trim only if the mode was set explicitly. The trimmed entries then infer
  // the same mode.
  if (TargetingModeResolved() != TargetingMode::PositionOnly) return;
  for (GameEntry& entry : t) {
    if (entry.size() > 2) entry.resize(2);
  }
}

std::string Game::ToJson() const {
  const NumberRepresentation::Spec& spec = Representation();
  // Outside decimal, cell values are written as strings in the representation's digits, and the
  // "r" key below tells the reader how to read them. Decimal values are plain numbers and need no
  // key.
  const bool asString = !IsDecimalRepresentation();
  std::string out = "{\"t\":";
  // Targets alone may be shorter than three numbers; the other lists are filled up to triples.
  AppendXyValueArr(out, t, spec, asString, true);
  out += ",\"s\":";
  AppendXyValueArr(out, s, spec, asString, false);
  if (sol) {
    out += ",\"sol\":";
    AppendXyValueArr(out, *sol, spec, asString, false);
  }
  if (st) {
    out += ",\"st\":";
    AppendXyValueArr(out, *st, spec, asString, false);
  }
  if (asString) out += ",\"r\":" + MyJsonUtil::ToJson(JsonValue(RepresentationCode()));
  if (!IsDefaultAllowedNumbers()) out += ",\"n\":" + MyJsonUtil::ToJson(JsonValue(AllowedNumbersCode()));
  // Writes the resolved mode, so a mode that was inferred from the entry lengths is stored
  // explicitly.
  if (const TargetingMode mode = TargetingModeResolved(); mode != TargetingMode::ValueAndPosition) {
    out += ",\"tm\":" + std::to_string(static_cast<int32_t>(mode));
  }
  if (gv) out += ",\"gv\":" + std::to_string(*gv);
  if (msg && !msg->empty()) out += ",\"msg\":" + MyJsonUtil::ToJson(JsonValue(*msg));
  out += "}";
  return out;
}

Game Game::FromJson(std::string_view text) {
  const auto dict = MyJsonUtil::Json2Dict(text);
  if (!dict) throw std::logic_error("String " + std::string(text) + " cannot be parsed to the game");
  return FromDict(*dict);
}

Game Game::FromDict(const JsonValue& gDict) {
  if (!gDict.is_object()) throw std::invalid_argument("gDict");
  Game game;
  // The representation comes before the lists because their string values are parsed with it. An
  // unknown code is an error and does not fall back to decimal.
  if (const JsonValue* rValue = Member(gDict, "r")) {
    const std::string text = TextOf(*rValue);
    const NumberRepresentation::Spec* found = nullptr;
    if (!NumberRepresentation::TryGet(NumberRepresentation::NormalizeCode(text), found)) {
      throw std::logic_error("Unknown number representation r=" + text);
    }
    game.r = found->Code();
  }
  const NumberRepresentation::Spec& spec = NumberRepresentation::Get(game.r);
  std::optional<std::string> nText;
  if (const JsonValue* nValue = Member(gDict, "n")) nText = TextOf(*nValue);
  // The view refers to nText, which must therefore stay alive through this call.
  game.n = AllowedNumbers::ParseCodeOrThrow(nText ? std::optional<std::string_view>(*nText) : std::nullopt);
  if (const JsonValue* tmValue = Member(gDict, "tm")) game.tm = ParseTargetingMode(*tmValue);
  game.t = ParseTriplesList(&RequiredList(gDict, "t", "There is no key \"t\" (=target)"), spec, true);
  game.s = ParseTriplesList(&RequiredList(gDict, "s", "There is no key \"s\" (=source)"), spec, false);
  if (const JsonValue* solValue = Member(gDict, "sol")) game.sol = ParseTriplesList(solValue, spec, false);
  if (const JsonValue* stValue = Member(gDict, "st")) game.st = ParseTriplesList(stValue, spec, false);
  if (const JsonValue* msgValue = Member(gDict, "msg")) game.msg = GameMessage::Clamp(TextOf(*msgValue));
  if (const JsonValue* gvValue = Member(gDict, "gv")) game.gv = ParseInt32Item(*gvValue, "gv");
  // Comes last, since it needs the number set and every list that can hold a cell value.
  RequireHoldableValues(game, spec);
  return game;
}

void Game::AppendXyValueArr(std::string& builder, const GameEntries& entries,
                            const NumberRepresentation::Spec& spec, bool asString, bool allowMissingValue) {
  const auto value = [&](int32_t v) {
    // Values depend on the representation, while positions below are plain decimal numbers in any
    // case.
    return asString ? MyJsonUtil::ToJson(JsonValue(spec.Format(v))) : std::to_string(v);
  };
  const auto position = [](int32_t p) { return std::to_string(p); };
  builder += '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) builder += ", ";
    const GameEntry& e = entries[i];
    builder += '[';
    if (allowMissingValue && e.size() == 1) {
      builder += value(e[0]);
    } else if (allowMissingValue && e.size() == 2) {
      builder += position(e[0]) + ", " + position(e[1]);
    } else if (allowMissingValue && e.empty()) {
      builder += "0, 0";
    } else if (e.size() >= 3) {
      builder += position(e[0]) + ", " + position(e[1]) + ", " + value(e[2]);
    } else if (e.size() == 2) {
      // Reached for lists that need a value: [1, 2] is written as [1, 2, 0]. Anything shorter
      // becomes the cell (0, 0) with value 0.
      builder += position(e[0]) + ", " + position(e[1]) + ", " + value(0);
    } else {
      builder += "0, 0, " + value(0);
    }
    builder += ']';
  }
  builder += ']';
}

GameEntries Game::ParseTriplesList(const JsonValue* list, const NumberRepresentation::Spec& spec,
                                   bool allowMissingValue) {
  if (list == nullptr || list->is_null()) return {};
  if (!list->is_array()) {
    throw InvalidCastError(std::string("Cannot cast a JSON ") + list->type_name() + " to a list of entries");
  }
  GameEntries entries;
  entries.reserve(list->size());
  for (const JsonValue& item : *list) {
    if (item.is_null()) throw std::logic_error(kAtLeastMessage);
    if (!item.is_array()) {
      throw InvalidCastError(std::string("Cannot cast a JSON ") + item.type_name() + " to an entry");
    }
    const std::size_t size = item.size();
    // A one-number entry is a value, which only targets may have. The other lists need three
    // numbers and get a different message for one number than for two.
    if (size == 0 || (!allowMissingValue && size < 2)) throw std::logic_error(kAtLeastMessage);
    if (!allowMissingValue && size == 2) throw std::logic_error(kTripleMessage);
    if (size == 1) {
      entries.push_back({ParseValueToken(item[0], spec)});
    } else if (size == 2) {
      entries.push_back({ParseInt32Item(item[0], "position"), ParseInt32Item(item[1], "position")});
    } else {
      // Numbers after the third are ignored.
      entries.push_back({ParseInt32Item(item[0], "position"), ParseInt32Item(item[1], "position"),
                         ParseValueToken(item[2], spec)});
    }
  }
  return entries;
}

int32_t Game::ParseValueToken(const JsonValue& token, const NumberRepresentation::Spec& spec) {
  if (token.is_null()) throw std::logic_error("Missing cell value.");
  // A JSON integer is taken as the number itself in every representation, whereas the string "101"
  // is read in the representation's digits. It is reduced to its low 32 bits, so 4294967295
  // becomes -1.
  if (token.is_number_integer()) return Low32(token.get<int64_t>());
  const std::string text = TextOf(token);
  if (token.is_number_float()) {
    const double truncated = std::trunc(token.get<double>());
    // Fractions are cut towards zero, so 2.9 gives 2. The limits stay just inside the 64-bit
    // range, outside of which the cast would be undefined. NaN fails both comparisons and ends in
    // the exception below.
    if (truncated >= -9.2e18 && truncated <= 9.2e18) return Low32(static_cast<int64_t>(truncated));
  } else {
    int value = 0;
    if (spec.TryParse(text, value)) return value;
    // Decimal gets a second chance with the general integer reader; other representations must
    // match their own format.
    if (spec.Code() == NumberRepresentation::CodeDecimal) {
      if (const auto decimal = code_text::ParseInvariantInt(text)) return *decimal;
    }
  }
  throw std::logic_error("Cannot parse cell value '" + text + "' for representation " + spec.Code());
}

TargetingMode Game::ParseTargetingMode(const JsonValue& value) {
  // Accepts a number, a numeric string or a name in any letter case. Whatever is not recognised
  // means ValueAndPosition, so an odd mode does not stop a game from loading.
  if (value.is_number_integer()) return ModeOfNumber(value.get<int64_t>());
  if (value.is_number_float()) {
    const double truncated = std::trunc(value.get<double>());
    return truncated == 1 ? TargetingMode::PositionOnly
                          : truncated == 2 ? TargetingMode::ValueOnly : TargetingMode::ValueAndPosition;
  }
  if (!value.is_string()) return TargetingMode::ValueAndPosition;
  // Copied into a string at once, because the text being trimmed is a temporary that ends with
  // this statement.
  const std::string text(TrimWhiteSpace(value.get<std::string>()));
  if (text.empty()) return TargetingMode::ValueAndPosition;
  if (const auto number = code_text::ParseInvariantInt(text)) return ModeOfNumber(*number);
  const auto isAny = [&](std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return code_text::EqualsIgnoreCaseAscii(text, name); });
  };
  if (isAny({"p", "pos", "position", "positiononly"})) return TargetingMode::PositionOnly;
  if (isAny({"v", "val", "value", "valueonly"})) return TargetingMode::ValueOnly;
  return TargetingMode::ValueAndPosition;
}

std::string Game::ToString() const {
  // Short entries are labelled by their length, so the text shows which numbers are really there;
  // an empty entry reads ERROR.
  const auto list = [](const GameEntries& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) out += ",";
      const GameEntry& e = entries[i];
      if (e.empty()) {
        out += "ERROR";
      } else if (e.size() == 1) {
        out += "{v:" + std::to_string(e[0]) + "}";
      } else if (e.size() == 2) {
        out += "{x:" + std::to_string(e[0]) + ",y:" + std::to_string(e[1]) + "}";
      } else {
        out += "{x:" + std::to_string(e[0]) + ",y:" + std::to_string(e[1]) + ",v:" + std::to_string(e[2]) + "}";
      }
    }
    return out + "]";
  };
  return "{TARGET:" + list(t) + ", SOURCE:" + list(s) + "}";
}

// ---- CreatorTargeting ----

std::string CreatorTargeting::LabelOf(TargetingMode mode) {
  switch (mode) {
    case TargetingMode::PositionOnly:
      return HexLocalization::Get(LabelKeyPositionOnly);
    case TargetingMode::ValueOnly:
      return HexLocalization::Get(LabelKeyValueOnly);
    default:
      return HexLocalization::Get(LabelKeyValueAndPosition);
  }
}

TargetingMode CreatorTargeting::ModeFromDropdownIndex(int32_t index) {
  // The inverse of DropdownIndexOf. Index 0 and any index out of range mean ValueAndPosition.
  if (index == 1) return TargetingMode::PositionOnly;
  if (index == 2) return TargetingMode::ValueOnly;
  return TargetingMode::ValueAndPosition;
}

int32_t CreatorTargeting::DropdownIndexOf(TargetingMode mode) {
  if (mode == TargetingMode::PositionOnly) return 1;
  if (mode == TargetingMode::ValueOnly) return 2;
  return 0;
}

TargetingMode CreatorTargeting::InferFromTargets(const GameEntries& t) {
  // Needed because all_of is true for an empty list, which would otherwise report ValueOnly.
  if (t.empty()) return TargetingMode::ValueAndPosition;
  const auto allOfSize = [&](std::size_t size) {
    return std::all_of(t.begin(), t.end(), [&](const GameEntry& e) { return e.size() == size; });
  };
  if (allOfSize(1)) return TargetingMode::ValueOnly;
  if (allOfSize(2)) return TargetingMode::PositionOnly;
  // Also the answer for mixed lengths, such as [[7], [1, 2]].
  return TargetingMode::ValueAndPosition;
}

TargetingMode CreatorTargeting::InferFromGame(const Game* game) {
  if (game == nullptr) return TargetingMode::ValueAndPosition;
  return game->TargetingModeResolved();
}

std::vector<int32_t> CreatorTargeting::ParseCommaSeparatedValues(std::string_view text,
                                                                 const NumberRepresentation::Spec* spec) {
  // A null spec means the representation active at the time of the call.
  const NumberRepresentation::Spec& representation = spec ? *spec : NumberRepresentation::Active();
  std::vector<int32_t> values;
  if (IsBlank(text)) return values;
  // Includes the bounds check, so asking about i + 1 at the end of the text is fine.
  const auto isDigit = [&](std::size_t i) { return i < text.size() && representation.IsDigitAllowed(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    // A minus counts as a sign only directly before a digit. Any other character that is no digit
    // separates values, so in decimal "3, -5;7" gives 3, -5 and 7, and "4-2" gives 4 and -2.
    const bool minusStart = text[i] == '-' && isDigit(i + 1);
    if (!minusStart && !isDigit(i)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    if (minusStart) ++i;
    while (isDigit(i)) ++i;
    int value = 0;
    // A run of digits that the representation cannot read, for instance one out of its range, is
    // left out without an error.
    if (representation.TryParse(text.substr(start, i - start), value)) values.push_back(value);
  }
  return values;
}

GameEntries CreatorTargeting::ToValueOnlyTargets(const std::vector<int32_t>& values) {
  GameEntries targets;
  targets.reserve(values.size());
  for (int32_t v : values) targets.push_back({v});
  return targets;
}

std::string CreatorTargeting::FormatCommaSeparatedValues(const Game* game) {
  if (game == nullptr) return {};
  std::string out;
  bool first = true;
  for (const GameEntry& entry : game->t) {
    if (entry.size() != 1) continue;
    // The flag marks the first value written, not the first entry, because entries with a position
    // are skipped and the list index would put commas in the wrong place.
    if (!first) out += ",";
    out += game->FormatValue(entry[0]);
    first = false;
  }
  return out;
}

}  // namespace qm
