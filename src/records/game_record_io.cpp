/*
 * Turns games and game lists into JSON or share links, and reads either back from pasted text.
 * Writing builds the JSON and, for a link, hands its compact form to GameShareCodec. Reading goes
 * through TryDeserializeRecord, which limits the size, lets the codec find the JSON and then picks
 * the list or the game parser. The two narrower readers call it and refuse the other kind.
 */
#include "src/records/game_record_io.h"

#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/records/game_payload.h"
#include "src/records/game_share_codec.h"

namespace qm {

std::string GameRecordIo::Serialize(const Game& game, GameSaveKind saveKind, const std::optional<GameEntries>& stateCells,
                                    std::optional<std::string_view> msg, GameShareFormat format) {
  const GamePayload payload = GamePayload::FromGame(game, saveKind, stateCells, msg);
  if (format == GameShareFormat::Base64Url) return GameShareCodec::BuildShareUrl(payload.ToCompactUrlJson());
  return payload.ToJson();
}

std::string GameRecordIo::SerializeList(const GameList& list, GameShareFormat format) {
  if (format == GameShareFormat::Base64Url) return GameShareCodec::BuildShareUrl(list.ToCompactUrlJson());
  return list.ToJson();
}

bool GameRecordIo::TryDeserializeRecord(std::string_view raw, std::optional<Game>& game, std::optional<GameList>& list,
                                        std::string& error) {
  game.reset();
  list.reset();
  if (IsBlank(raw)) {
    error = HexLocalization::Get("clipboard.empty");
    return false;
  }
  // No record, link or message holding one comes near this; the text is not scanned at all.
  if (raw.size() > 2 * MaxRecordTextBytes) {
    error = HexLocalization::Get("clipboard.not_valid");
    return false;
  }
  std::string json;
  std::string reason;
  // The codec's own error word stays in `reason` and is dropped; the caller gets one localised
  // message for whatever went wrong in decoding.
  if (!GameShareCodec::TryDecodeToJson(raw, json, reason)) {
    error = HexLocalization::Get("clipboard.no_zintola");
    return false;
  }
  // The JSON needs its own limit: raw JSON of between one and two times MaxRecordTextBytes gets
  // past the check above, and a compressed code can unpack to more than its own length.
  if (json.size() > MaxRecordTextBytes) {
    error = HexLocalization::Get("clipboard.not_valid");
    return false;
  }
  if (GameList::LooksLikeListJson(json)) return GameList::TryParse(json, list, error);
  return GamePayload::TryParseGameFromLegacyOrPayload(json, game, error);
}

bool GameRecordIo::TryDeserialize(std::string_view raw, std::optional<Game>& game, std::string& error) {
  std::optional<GameList> list;
  if (!TryDeserializeRecord(raw, game, list, error)) return false;
  if (list) {
    error = HexLocalization::Get("gamelist.not_a_single_game");
    return false;
  }
  return true;
}

bool GameRecordIo::TryDeserializeList(std::string_view raw, std::optional<GameList>& list, std::string& error) {
  std::optional<Game> game;
  if (!TryDeserializeRecord(raw, game, list, error)) return false;
  if (game) {
    game.reset();
    error = HexLocalization::Get("gamelist.not_a_list");
    return false;
  }
  return true;
}

}  // namespace qm
