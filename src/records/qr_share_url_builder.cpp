/*
 * Makes the link text for QR codes: games and lists are serialized directly in the Base64Url
 * format, while text that is already a web link passes through and other text is wrapped.
 */
#include "src/records/qr_share_url_builder.h"

#include "src/foundation/settings_enums.h"
#include "src/foundation/text_util.h"
#include "src/records/ascii_prefix.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"

namespace qm {

std::string QrShareUrlBuilder::BuildFromGame(const Game& game, GameSaveKind kind,
                                             const std::optional<GameEntries>& stateCells,
                                             std::optional<std::string_view> msg) {
  return GameRecordIo::Serialize(game, kind, stateCells, msg, GameShareFormat::Base64Url);
}

std::string QrShareUrlBuilder::BuildFromList(const GameList& list) {
  return GameRecordIo::SerializeList(list, GameShareFormat::Base64Url);
}

std::string QrShareUrlBuilder::EnsurePlayableUrl(std::string_view payload) {
  const std::string_view trimmed = TrimWhiteSpace(payload);
  if (trimmed.empty()) return std::string(payload);
  if (IsWebLink(trimmed)) {
    return std::string(payload);
  }
  return GameShareCodec::BuildShareUrl(payload);
}

}  // namespace qm
