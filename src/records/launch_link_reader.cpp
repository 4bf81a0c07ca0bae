/*
 * Sorts a link's query into slots that name one thing to open. Capture takes a whole link, while
 * ApplyResolvedTarget takes the bare target a short id led to. Both send record codes through one
 * shared reader, so the second first puts the share page's address in front of its code.
 */
#include "src/records/launch_link_reader.h"

#include "src/foundation/application_settings.h"
#include "src/foundation/text_util.h"
#include "src/foundation/uri_text.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"

namespace qm {
namespace {

// A record read from the text goes into the list or the game slot.
bool ReadRecordInto(std::string_view text, LaunchLinkSlots& slots) {
  std::string error;
  return GameRecordIo::TryDeserializeRecord(text, slots.pendingGame, slots.pendingList, error);
}

}  // namespace

LaunchLinkSlots LaunchLinkReader::Capture(std::string_view url) {
  LaunchLinkSlots slots;
  if (IsBlank(url)) return slots;
  // An empty parameter counts as absent: "?s=&gl=L" falls through to the list id.
  if (const auto shortId = GameShareCodec::ExtractShortParam(url); shortId && !shortId->empty()) {
    slots.pendingShortId = *shortId;
  } else if (const auto listId = GameShareCodec::ExtractGameListIdParam(url); listId && !listId->empty()) {
    slots.pendingHostedListId = *listId;
  } else if (const auto code = GameShareCodec::ExtractGParam(url); code && !code->empty()) {
    ReadRecordInto(url, slots);
  }
  return slots;
}

bool LaunchLinkReader::ApplyResolvedTarget(std::string_view target, LaunchLinkSlots& slots) {
  // Cleared before the checks, so a blank or unknown target also leaves no earlier game or list
  // behind.
  slots.pendingGame.reset();
  slots.pendingList.reset();
  slots.pendingHostedListId.clear();
  if (IsBlank(target)) return false;
  std::string_view text = TrimWhiteSpace(target);
  if (!text.empty() && text.front() == '?') text.remove_prefix(1);
  if (text.substr(0, 3) == "gl=") {
    slots.pendingHostedListId = UriText::UnescapeDataString(text.substr(3));
    return true;
  }
  if (text.substr(0, 2) == "g=") {
    return ReadRecordInto(ApplicationSettings::GameWebGlShareBaseUrl() + "?" + std::string(text), slots);
  }
  return false;
}

}  // namespace qm
