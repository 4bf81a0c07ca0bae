#pragma once

// The exchange record of one game and the JSON shapes it is written in and read from: the flat
// record, the compact form carried in links, older nested records and bare game objects, also those
// of the two sibling editions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/application_settings.h"
#include "src/foundation/my_json_util.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class GamePayload {
 public:
  static constexpr std::string_view SCHEMA = GameApp::GameSchema;
  static constexpr int32_t VERSION = 1;

  std::string schema{SCHEMA};
  int32_t v = VERSION;
  // Descriptive fields of older records: read when present, never written.
  std::optional<std::string> appId;
  std::optional<std::string> appName;
  std::optional<std::string> appBuild;
  std::optional<std::string> createdUtc;
  std::optional<std::string> kind;
  std::optional<Game> game;
  std::optional<GameEntries> sol;
  std::optional<GameEntries> st;
  std::optional<std::string> gameId;  // read, never written
  std::optional<std::string> msg;     // always clamped

  // The record of `g` for a save kind. A missing `msg` takes the game's own; an empty one writes
  // none. `appId` is accepted and ignored.
  static GamePayload FromGame(const Game& g, GameSaveKind saveKind, const std::optional<GameEntries>& stateCells,
                              std::optional<std::string_view> msg, std::optional<std::string_view> appId = std::nullopt);

  // "schema", "v", then the game's own keys in their order.
  std::string ToJson() const;
  // Only ever embedded in a link: "msg", "game" {t, s, r, n, tm}, "sol", "st".
  std::string ToCompactUrlJson() const;

  // Throws std::invalid_argument "Empty input", JsonReadError for invalid JSON, std::logic_error for
  // a top value that is no object or a record without game, and the game reader's errors.
  static Game ParseGameFromLegacyOrPayload(std::string_view raw);
  // Never throws for bad input; `error` is a localised text and `game` stays none on failure.
  static bool TryParseGameFromLegacyOrPayload(std::string_view raw, std::optional<Game>& game, std::string& error);

  static GamePayload FromDict(const JsonValue& dict);
  static bool IsPayload(const JsonValue& dict);
  static bool IsCompactUrlFormat(const JsonValue& dict);
  static Game ParseCompactUrlFormat(const JsonValue& dict);
  static bool IsGameSchema(std::string_view kind);
  static bool IsLegacyPayloadSchema(std::string_view kind);

  // "sha256:" + base64url of the digest of the task's text: targets, sources, representation,
  // number set and targeting mode, nothing else.
  static std::string ComputeGameId(const Game& taskOnly);
};

}  // namespace qm
