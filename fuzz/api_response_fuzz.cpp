// Reads arbitrary bytes as the game server's answers and the server configuration text: the error
// detail of a failure body, the token answer, the profile and the anonymous player's records. Nothing may crash; a detail
// stays within its cap; a configuration keeps a time-out above 0 and a base URL without a
// trailing '/'.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/online/anonymous_user_api.h"
#include "src/online/api_error_detail_parser.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_api_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto detail = qm::ApiErrorDetailParser::Parse(text)) {
    if (detail->size() > qm::ApiErrorDetailParser::MaxDetailBytes) std::abort();
  }
  if (qm::ApiErrorDetailParser::CapDetail(text).size() > qm::ApiErrorDetailParser::MaxDetailBytes) std::abort();
  (void)qm::ApiTokenResponse::FromJson(text);
  (void)qm::ApiUserProfileResponse::FromJson(text);
  (void)qm::ApiAnonymousUserResponse::FromJson(text);
  (void)qm::ApiUserPrefsResponse::FromJson(text);

  qm::VestroAPIConfig::Reset();
  qm::VestroAPIConfig::ApplyText(text);
  const std::string& base = qm::VestroAPIConfig::BaseUrl();
  if (qm::VestroAPIConfig::TimeoutSeconds() <= 0 || base.empty() || base.back() == '/') std::abort();
  return 0;
}
