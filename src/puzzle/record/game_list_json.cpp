// The list record's JSON forms and their reader.
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/code_text.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"

namespace qm {
namespace {

// An object whose schema equals one of these exactly is taken for a list before its games array is
// looked at.
constexpr std::string_view kSiblingListSchemas[] = {GameApp::GameListSchema, "zintola.gamelist", "pombrel.gamelist"};

JsonValue ListMap(const GameList& list, bool withSchema) {
  JsonValue map = JsonValue::object();
  // Without these two members a reader falls back to the default schema and version, so other
  // values do not survive the compact form.
  if (withSchema) {
    map["schema"] = list.schema.empty() ? std::string(GameApp::GameListSchema) : list.schema;
    map["v"] = list.v;
  }
  if (const auto msg = GameMessage::Clamp(list.msg)) map["msg"] = *msg;
  JsonValue games = JsonValue::array();
  // The game's JSON text is parsed again so that it nests as an object and not as a quoted string.
  for (const Game& game : list.games) games.push_back(*MyJsonUtil::Json2Dict(game.ToJson()));
  map["games"] = std::move(games);
  return map;
}

// A failure inside the reading: the caller reports it as an invalid record.
[[noreturn]] void Refuse(const char* message) { throw std::logic_error(message); }

Game GameOf(const JsonValue& element) {
  if (!element.is_object()) Refuse("Game list element must be an object");
  return Game::FromDict(element);
}

// The result of one parse: a list, or the localisation key of the reason.
struct Parsed {
  std::optional<GameList> list;
  // The view does not own its text, so it needs something lasting to point at, such as the
  // literals in ParseTrimmed.
  std::string_view errorKey;
};

// Needs text that is not empty, because it reads the first character at once; TryParse refuses
// blank input before calling. Some refusals come back as a key with its own message, while those
// that throw all end under one general message in TryParse.
Parsed ParseTrimmed(std::string_view text) {
  GameList list;
  // A bare array carries only games, so schema, version and message keep the defaults of a new
  // GameList.
  if (text.front() == '[') {
    const auto array = MyJsonUtil::Json2Lst(text);
    if (!array) Refuse("Expected JSON array");
    for (const JsonValue& element : *array) list.games.push_back(GameOf(element));
  } else {
    const auto object = MyJsonUtil::Json2Dict(text);
    if (!object) return {std::nullopt, "clipboard.invalid_json"};
    if (!GameList::LooksLikeListObject(*object)) return {std::nullopt, "clipboard.no_zintola"};
    if (const auto schema = object->find("schema"); schema != object->end() && !schema->is_null()) {
      // A schema outside the known ones is kept as it stands, since a games array was enough to
      // get this far.
      list.schema = schema->is_string() ? schema->get<std::string>() : MyJsonUtil::ToJson(*schema);
    }
    if (const auto v = object->find("v"); v != object->end()) {
      const std::string text = v->is_string() ? v->get<std::string>() : MyJsonUtil::ToJson(*v);
      // A number and its quoted form are read alike: 2 and "2" both give 2. Text that does not
      // parse leaves the default version.
      if (const auto parsed = code_text::ParseInvariantInt(text)) list.v = *parsed;
    }
    if (const auto msg = object->find("msg"); msg != object->end() && !msg->is_null()) {
      list.msg = GameMessage::Clamp(msg->is_string() ? msg->get<std::string>() : MyJsonUtil::ToJson(*msg));
    }
    const auto games = object->find("games");
    // An object may have been let through on its schema alone, so the array still has to be
    // checked here.
    if (games == object->end() || !games->is_array()) Refuse("Game list has no games array");
    for (const JsonValue& element : *games) list.games.push_back(GameOf(element));
  }
  if (list.games.empty()) return {std::nullopt, "gamelist.empty"};
  if (list.Count() > GameList::MaxGames) return {std::nullopt, "gamelist.too_many"};
  for (const Game& game : list.games) {
    // One game without a target refuses the whole list, whereas BuildForSave leaves such games
    // out.
    if (!game.TargetExists()) return {std::nullopt, "clipboard.missing_target"};
  }
  return {std::move(list), {}};
}

}  // namespace

std::string GameList::ToJson() const { return MyJsonUtil::ToJson(ListMap(*this, true), JsonEscaping::AsciiRecord); }

std::string GameList::ToCompactUrlJson() const {
  return MyJsonUtil::ToJson(ListMap(*this, false), JsonEscaping::AsciiRecord);
}

bool GameList::IsGameListSchema(std::string_view text) {
  for (const std::string_view schema : kSiblingListSchemas) {
    if (text == schema) return true;
  }
  return false;
}

bool GameList::LooksLikeListObject(const JsonValue& object) {
  if (!object.is_object()) return false;
  if (const auto schema = object.find("schema"); schema != object.end() && schema->is_string() &&
                                                  IsGameListSchema(schema->get<std::string>())) {
    return true;
  }
  const auto games = object.find("games");
  // This is how the compact form, which has no schema, is recognised. A "game" member rules the
  // object out.
  return games != object.end() && games->is_array() && !object.contains("game");
}

bool GameList::LooksLikeListJson(std::string_view text) {
  if (IsBlank(text)) return false;
  const std::string_view start = TrimWhiteSpace(text);
  // Decided on the first character alone, so "[" followed by broken JSON still gives true here and
  // fails only in TryParse.
  if (start.front() == '[') return true;
  if (start.front() != '{') return false;
  try {
    const auto object = MyJsonUtil::Json2Dict(start);
    return object && LooksLikeListObject(*object);
  } catch (const std::exception&) {
    return false;
  }
}

bool GameList::TryParse(std::string_view raw, std::optional<GameList>& list, std::string& error) {
  list.reset();
  if (IsBlank(raw)) {
    error = HexLocalization::Get("clipboard.empty");
    return false;
  }
  // The limit counts the bytes of the raw text, surrounding white space included, and applies
  // before any parsing.
  if (raw.size() > MaxRecordTextBytes) {
    error = HexLocalization::Get("clipboard.not_valid");
    return false;
  }
  Parsed parsed;
  try {
    parsed = ParseTrimmed(TrimWhiteSpace(raw));
  } catch (const std::exception& failure) {
    // Games read before the failure are lost with the local list in ParseTrimmed, so the caller's
    // list stays empty.
    eng::Log::Warning("GameList.TryParse: " + eng::TypeName(failure) + ": " + failure.what());
    error = HexLocalization::Get("clipboard.not_valid");
    return false;
  }
  if (!parsed.list) {
    error = HexLocalization::Get(parsed.errorKey);
    return false;
  }
  list = std::move(parsed.list);
  error.clear();
  return true;
}

}  // namespace qm
