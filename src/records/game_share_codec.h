#pragma once

// Share links to the game's web player page: "g" carries a whole record, "s" a server short id,
// "gl" a hosted list id.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class GameShareCodec {
 public:
  static constexpr std::string_view GQueryParam = "g";
  static constexpr std::string_view GameListQueryParam = "gl";
  static constexpr std::string_view ShortQueryParam = "s";
  static constexpr std::string_view LegacyShortQueryParam = "short";  // read only
  static constexpr std::size_t GzipThresholdBytes = 256;
  // A decoded code (after gunzip) is never larger; a longer one is refused as undecodable.
  static constexpr std::size_t MaxDecodedBytes = 1 << 20;

  // Share page + "?g=" + code. Blank JSON is an invalid-argument error "Empty JSON".
  static std::string BuildShareUrl(std::string_view json);
  // The UTF-8 bytes, gzip-compressed when longer than GzipThresholdBytes and the result is
  // shorter, as unpadded base64url.
  static std::string EncodeJsonToGParam(std::string_view json);
  // Share page + "?s=" + the trimmed, escaped id. A blank id is an invalid-argument error.
  static std::string BuildShortShareUrl(std::string_view shortId);

  // The JSON carried by raw JSON text, a record link, a text holding one, or a bare code. The
  // error words are internal ("empty", "no_g_param", "invalid_decoded_json" or the decoding
  // failure) and never shown.
  static bool TryDecodeToJson(std::string_view input, std::string& json, std::string& error);
  // Throws std::invalid_argument "Empty g param" for a blank code and std::runtime_error for a
  // code that is no base64url, a damaged gzip stream or one that unpacks beyond MaxDecodedBytes.
  static std::string DecodeGParamToJson(std::string_view gParam);

  // A parameter is looked for in the query of every link in the text (a link, a pasted message
  // holding one) and in words that begin with "name=". Present but empty gives an empty text.
  static std::optional<std::string> ExtractGParam(std::string_view input);
  static std::optional<std::string> ExtractShortParam(std::string_view input);
  static std::optional<std::string> ExtractGameListIdParam(std::string_view input);
  // The trimmed text after the first "?"; none without one or when nothing follows it.
  static std::optional<std::string> ExtractQueryTarget(std::string_view url);
  // The percent-unescaped value of the first "&"-separated part that begins with name + "=".
  static std::optional<std::string> ParseQueryParam(std::string_view query, std::string_view name);
};

}  // namespace qm
