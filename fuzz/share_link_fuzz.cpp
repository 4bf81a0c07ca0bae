// Reads arbitrary text as a pasted link, message, bare code or launch link: the parameter finders,
// the launch-link reader and the decoder never throw, and whatever JSON a code carries encodes
// back to a code that decodes to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "src/records/game_share_codec.h"
#include "src/records/launch_link_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qm::GameShareCodec;
  eng::Log::SetQuiet(true);
  const std::string text = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  (void)GameShareCodec::ExtractShortParam(text);
  (void)GameShareCodec::ExtractGameListIdParam(text);
  (void)GameShareCodec::ExtractQueryTarget(text);
  (void)GameShareCodec::ParseQueryParam(text, "g");
  const qm::LaunchLinkSlots captured = qm::LaunchLinkReader::Capture(text);
  if (captured.pendingGame && captured.pendingList) std::abort();
  qm::LaunchLinkSlots applied;
  qm::LaunchLinkReader::ApplyResolvedTarget(text, applied);
  std::string json;
  std::string error;
  if (!GameShareCodec::TryDecodeToJson(text, json, error)) {
    if (error.empty() || !json.empty()) std::abort();
    return 0;
  }
  if (json.size() <= GameShareCodec::MaxDecodedBytes &&
      GameShareCodec::DecodeGParamToJson(GameShareCodec::EncodeJsonToGParam(json)) != json) {
    std::abort();
  }
  return 0;
}
