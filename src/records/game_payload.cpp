/*
 * Turns a Game into exchange JSON and back. For writing, FromGame copies the task and adds
 * solution or state by save kind, then ToJson or ToCompactUrlJson produces the text. For reading,
 * TryParseGameFromLegacyOrPayload screens the raw text and maps failures to localised messages,
 * while ParseGameFromLegacyOrPayload picks the shape: a known schema first, then the compact form,
 * then a bare game. Whichever shape was read, the result goes through Checked before it is
 * returned. ComputeGameId stands apart and hashes a text of the task alone.
 */
#include "src/records/game_payload.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/platform/base64.h"
#include "engine/platform/sha256.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/code_text.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"

namespace qm {
namespace {

constexpr std::string_view kGameSchemas[] = {GameApp::GameSchema, "zintola.game", "pombrel.game"};
constexpr std::string_view kLegacySchemas[] = {GameApp::PayloadSchema, "zintola.payload", "pombrel.payload"};

// The parameter is an array of exactly three names, so a longer schema table needs this type
// changed as well.
bool IsOneOf(std::string_view text, const std::string_view (&kinds)[3]) {
  for (const std::string_view kind : kinds) {
    if (text == kind) return true;
  }
  return false;
}

// A member that is null counts as absent. The pointer refers into the given object and must not
// outlive it.
const JsonValue* Member(const JsonValue& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// A value that is no string is taken as its JSON text instead of being refused, so the number 5
// reads as "5".
std::string TextOf(const JsonValue& value) {
  return value.is_string() ? value.get<std::string>() : MyJsonUtil::ToJson(value);
}

std::optional<std::string> TextMember(const JsonValue& object, const char* key) {
  if (const JsonValue* value = Member(object, key)) return TextOf(*value);
  return std::nullopt;
}

// Tests presence alone; whether the two members have the right type is left to the game reader.
bool HasTargetsAndSources(const JsonValue& object) {
  return object.is_object() && object.contains("t") && object.contains("s");
}

// Solution and state cells of a record: an array of [x, y, v].
GameEntries ParseCells(const JsonValue& value, const NumberRepresentation::Spec& spec) {
  // The exact type std::logic_error matters: TryParseGameFromLegacyOrPayload treats it as ordinary
  // bad input and does not log it.
  if (!value.is_array()) throw std::logic_error("Expected an array.");
  return Game::ParseTriplesList(&value, spec, false);
}

// A format version: integers and whole-number texts, fractions truncated; 1 otherwise.
int32_t VersionOf(const JsonValue* value) {
  if (value == nullptr) return GamePayload::VERSION;
  if (value->is_number_integer()) {
    const auto number = value->get<int64_t>();
    if (number >= INT32_MIN && number <= INT32_MAX) return static_cast<int32_t>(number);
  } else if (value->is_number_float()) {
    const double number = value->get<double>();
    // The open bounds admit each fraction that truncates into range: 2147483647.9 gives
    // 2147483647, but 2147483648.0 falls through to VERSION.
    if (number > INT32_MIN - 1.0 && number < INT32_MAX + 1.0) return static_cast<int32_t>(number);
  } else if (value->is_string()) {
    // The text "3" gives 3; "2.9" is no whole number and ends at VERSION.
    if (const auto number = code_text::ParseInvariantInt(value->get<std::string>())) return *number;
  }
  return GamePayload::VERSION;
}

// Cells as the compact form writes them: every element an entry has; values (the third element,
// or a target's only one) as texts of the representation when the game is not decimal.
JsonValue CompactCells(const GameEntries& entries, const Game& game, bool targets) {
  const bool asString = !game.IsDecimalRepresentation();
  const NumberRepresentation::Spec& spec = game.Representation();
  JsonValue list = JsonValue::array();
  for (const GameEntry& entry : entries) {
    JsonValue out = JsonValue::array();
    for (std::size_t i = 0; i < entry.size(); ++i) {
      // Coordinates stay numbers. In 16C2 the targets {-1}, {2, 3, 12} and {4, 4} become ["ff"],
      // [2,3,"c"] and [4,4].
      const bool isValue = i == 2 || (targets && entry.size() == 1);
      if (asString && isValue) {
        out.push_back(spec.Format(entry[i]));
      } else {
        out.push_back(entry[i]);
      }
    }
    list.push_back(std::move(out));
  }
  return list;
}

// Cells read beside the game object are checked as the game reader checks its own: the game must
// write, and read back, with every value one it can show.
Game Checked(Game game) {
  (void)Game::FromJson(game.ToJson());
  // The copy that was read back is dropped; what counts is that a failure of the round trip leaves
  // here as an exception.
  return game;
}

std::string Localized(std::string_view key) { return HexLocalization::Get(key); }

}  // namespace

GamePayload GamePayload::FromGame(const Game& g, GameSaveKind saveKind, const std::optional<GameEntries>& stateCells,
                                  std::optional<std::string_view> msg, std::optional<std::string_view> /*appId*/) {
  Game task;
  task.t = Game(g).t;
  task.s = Game(g).s;
  // Empty codes are filled with the defaults, so the record's task always names a representation
  // and a number set.
  task.r = g.r.empty() ? "10" : g.r;
  task.n = g.n.empty() ? "Z" : g.n;
  // The resolved mode is stored before target values may be dropped below, so the task keeps the
  // mode that g had with its full cells.
  task.tm = g.TargetingModeResolved();
  GamePayload payload;
  if (saveKind == GameSaveKind::WithSolution) {
    payload.sol = g.sol;
  } else if (saveKind == GameSaveKind::TaskOnly || saveKind == GameSaveKind::WithState) {
    // Without a solution, a position-only target loses its value: [4,5,12] is written as [4,5].
    // The WithSolution branch keeps it.
    task.OmitPositionOnlyTargetValues();
    // Missing state cells become an empty list, not none, so the record still carries "st":[]. The
    // state stored in g itself is not used.
    if (saveKind == GameSaveKind::WithState) payload.st = stateCells.value_or(GameEntries{});
  }
  payload.game = std::move(task);
  // A given message wins even when empty, which lets a caller suppress the game's own.
  payload.msg = msg ? GameMessage::Clamp(*msg) : GameMessage::Clamp(g.msg);
  return payload;
}

std::string GamePayload::ToJson() const {
  // Solution, state and message are put into a copy of the game, so Game::ToJson alone decides the
  // key order and how cells are written.
  Game emit = game ? Game(*game) : Game();
  if (sol) emit.sol = *sol;
  if (st) emit.st = *st;
  if (msg && !msg->empty()) emit.msg = GameMessage::Clamp(*msg);
  JsonValue record = JsonValue::object();
  record["schema"] = IsBlank(schema) ? std::string(SCHEMA) : schema;
  record["v"] = v;
  // Parsing the game's text and writing it again gives the whole record one spacing and escaping:
  // the game's "[1, 1, 4]" becomes "[1,1,4]".
  JsonValue gameMap = *MyJsonUtil::Json2Dict(emit.ToJson());
  for (auto& [key, value] : gameMap.items()) record[key] = std::move(value);
  return MyJsonUtil::ToJson(record, JsonEscaping::AsciiRecord);
}

std::string GamePayload::ToCompactUrlJson() const {
  const Game task = game ? Game(*game) : Game();
  JsonValue record = JsonValue::object();
  if (msg && !IsBlank(*msg)) record["msg"] = *msg;
  JsonValue inner = JsonValue::object();
  inner["t"] = CompactCells(task.t, task, true);
  inner["s"] = CompactCells(task.s, task, false);
  // Representation, number set and mode are left out at their defaults, which keeps links short.
  // Their absence therefore has to keep meaning decimal, the default set and ValueAndPosition.
  if (!task.IsDecimalRepresentation()) inner["r"] = task.RepresentationCode();
  if (!task.IsDefaultAllowedNumbers()) inner["n"] = task.AllowedNumbersCode();
  if (const TargetingMode mode = task.TargetingModeResolved(); mode != TargetingMode::ValueAndPosition) {
    inner["tm"] = static_cast<int32_t>(mode);
  }
  record["game"] = std::move(inner);
  if (sol) record["sol"] = CompactCells(*sol, task, false);
  if (st) record["st"] = CompactCells(*st, task, false);
  return MyJsonUtil::ToJson(record, JsonEscaping::AsciiRecord);
}

bool GamePayload::IsGameSchema(std::string_view kind) { return IsOneOf(kind, kGameSchemas); }

bool GamePayload::IsLegacyPayloadSchema(std::string_view kind) { return IsOneOf(kind, kLegacySchemas); }

bool GamePayload::IsPayload(const JsonValue& dict) {
  const std::optional<std::string> schema = TextMember(dict, "schema");
  return schema && (IsGameSchema(*schema) || IsLegacyPayloadSchema(*schema));
}

bool GamePayload::IsCompactUrlFormat(const JsonValue& dict) {
  const JsonValue* inner = Member(dict, "game");
  return inner != nullptr && HasTargetsAndSources(*inner);
}

GamePayload GamePayload::FromDict(const JsonValue& dict) {
  GamePayload payload;
  payload.schema = TextMember(dict, "schema").value_or(std::string(SCHEMA));
  payload.v = VersionOf(Member(dict, "v"));
  payload.appId = TextMember(dict, "appId");
  payload.appName = TextMember(dict, "appName");
  payload.appBuild = TextMember(dict, "appBuild");
  payload.createdUtc = TextMember(dict, "createdUtc");
  payload.kind = TextMember(dict, "kind");
  payload.gameId = TextMember(dict, "gameId");
  if (const auto text = TextMember(dict, "msg")) payload.msg = GameMessage::Clamp(*text);

  const JsonValue* inner = Member(dict, "game");
  const bool innerObject = inner != nullptr && inner->is_object();
  // A legacy schema makes the nested game win even if "t" and "s" also stand at the top. Under
  // another schema the flat cells come first and a nested game is the last choice.
  if (innerObject && IsLegacyPayloadSchema(payload.schema)) {
    payload.game = Game::FromDict(*inner);
  } else if (HasTargetsAndSources(dict)) {
    payload.game = Game::FromDict(dict);
    payload.sol = payload.game->sol;
    payload.st = payload.game->st;
    // The top-level message was read above; the game's own fills in when there was none.
    if (!payload.msg) payload.msg = payload.game->msg;
  } else if (innerObject) {
    payload.game = Game::FromDict(*inner);
  }

  // Cell texts can be read only once the game's representation is known, so this follows the
  // choice of the game. Without a game they are read as decimal.
  const NumberRepresentation::Spec& spec =
      payload.game ? payload.game->Representation() : NumberRepresentation::Get(NumberRepresentation::CodeDecimal);
  // A wrapper object such as "solution":{"sol":..} replaces cells already taken from a flat game.
  // The bare top-level key is tried just when there is no wrapper object and no cells yet. A
  // wrapped value that is no array throws, whereas a bare one is ignored.
  const auto readCells = [&](const char* wrapperKey, const char* key, std::optional<GameEntries>& cells) {
    const JsonValue* wrapper = Member(dict, wrapperKey);
    if (wrapper != nullptr && wrapper->is_object()) {
      if (const JsonValue* value = Member(*wrapper, key)) cells = ParseCells(*value, spec);
    } else if (!cells) {
      if (const JsonValue* value = Member(dict, key); value != nullptr && value->is_array()) {
        cells = ParseCells(*value, spec);
      }
    }
  };
  readCells("solution", "sol", payload.sol);
  readCells("state", "st", payload.st);
  return payload;
}

Game GamePayload::ParseCompactUrlFormat(const JsonValue& dict) {
  // Requires that IsCompactUrlFormat accepted dict, because the member is dereferenced without a
  // check.
  Game game = Game::FromDict(*Member(dict, "game"));
  if (const auto text = TextMember(dict, "msg")) game.msg = GameMessage::Clamp(*text);
  const NumberRepresentation::Spec& spec = game.Representation();
  // Cells beside the game object replace those inside it and are read in the game's
  // representation.
  if (const JsonValue* value = Member(dict, "sol")) game.sol = ParseCells(*value, spec);
  if (const JsonValue* value = Member(dict, "st")) game.st = ParseCells(*value, spec);
  return game;
}

Game GamePayload::ParseGameFromLegacyOrPayload(std::string_view raw) {
  if (IsBlank(raw)) throw std::invalid_argument("Empty input");
  const std::optional<JsonValue> dict = MyJsonUtil::Json2Dict(TrimWhiteSpace(raw));
  if (!dict) throw std::logic_error("Input is not a JSON object.");
  // Must come before the compact test: an older nested record also has a "game" with "t" and "s",
  // but its "solution" and "state" wrappers are read by FromDict alone.
  if (IsPayload(*dict)) {
    GamePayload payload = FromDict(*dict);
    if (!payload.game) throw std::logic_error("Payload has no game.");
    Game game = std::move(*payload.game);
    if (payload.sol) game.sol = std::move(payload.sol);
    if (payload.st) game.st = std::move(payload.st);
    // An empty record message does not erase the one inside the game.
    if (payload.msg && !payload.msg->empty()) game.msg = std::move(payload.msg);
    return Checked(game);
  }
  if (IsCompactUrlFormat(*dict)) return Checked(ParseCompactUrlFormat(*dict));
  return Checked(Game::FromDict(*dict));
}

bool GamePayload::TryParseGameFromLegacyOrPayload(std::string_view raw, std::optional<Game>& game, std::string& error) {
  game.reset();
  const auto fail = [&](std::string_view key) {
    error = Localized(key);
    return false;
  };
  if (IsBlank(raw)) return fail("clipboard.empty");
  if (TrimWhiteSpace(raw).front() != '{') return fail("clipboard.no_zintola");
  // Measured on the untrimmed text and ahead of parsing, so an oversized input costs no JSON work.
  if (raw.size() > MaxRecordTextBytes) return fail("clipboard.not_valid");
  Game parsed;
  try {
    parsed = ParseGameFromLegacyOrPayload(raw);
  } catch (const JsonReadError&) {
    return fail("clipboard.invalid_json");
  } catch (const std::invalid_argument&) {
    return fail("clipboard.empty");
  } catch (const std::exception& failure) {
    // The comparison is with the exact dynamic type. A plain std::logic_error is an expected
    // refusal and stays silent; a class derived from it, such as qm::FormatError, is logged.
    if (typeid(failure) != typeid(std::logic_error)) {
      eng::Log::Warning("TryParseGameFromLegacyOrPayload: " + eng::TypeName(failure) + ": " + failure.what());
    }
    return fail("clipboard.not_valid");
  }
  if (!parsed.TargetExists()) return fail("clipboard.missing_target");
  // Assigned after the last check, so the caller's game stays none on each failing path.
  game = std::move(parsed);
  error.clear();
  return true;
}

// The text is assembled by hand because the id depends on every byte: another key order or spacing
// would give known tasks new ids. A position-only task reads {"t":[[2, 3]],"s":[[0, 0, 1], [1, 0,
// 2]],"tm":1}, with default members left out.
std::string GamePayload::ComputeGameId(const Game& taskOnly) {
  const NumberRepresentation::Spec& spec = taskOnly.Representation();
  const bool asString = !taskOnly.IsDecimalRepresentation();
  std::string text = "{\"t\":";
  Game::AppendXyValueArr(text, taskOnly.t, spec, asString, true);
  text += ",\"s\":";
  Game::AppendXyValueArr(text, taskOnly.s, spec, asString, false);
  if (asString) text += ",\"r\":" + MyJsonUtil::ToJson(JsonValue(taskOnly.RepresentationCode()));
  if (!taskOnly.IsDefaultAllowedNumbers()) text += ",\"n\":" + MyJsonUtil::ToJson(JsonValue(taskOnly.AllowedNumbersCode()));
  if (const TargetingMode mode = taskOnly.TargetingModeResolved(); mode != TargetingMode::ValueAndPosition) {
    text += ",\"tm\":" + std::to_string(static_cast<int32_t>(mode));
  }
  text += "}";
  // The 32-byte digest takes 43 base64url characters without padding, so an id is 50 characters
  // long.
  return "sha256:" + eng::Base64::EncodeUrl(eng::Sha256(text));
}

}  // namespace qm
