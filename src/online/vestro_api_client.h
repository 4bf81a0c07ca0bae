#pragma once

// Every request to the game server: base URL plus path, an optional JSON body, the account's
// bearer token when asked for, the configured time-out; the outcome reaches the callback exactly
// once. An authenticated request refused with 401 renews the access token once and is sent again.
//
// Renewal is shared: while one refresh is in flight, other requests that get a 401 wait for its
// outcome instead of starting their own. Only a refusal of the refresh (400, 401, 403) ends the
// session; a refresh without an answer or with a server error keeps the session and its offline
// copy, and the request fails with that refresh's status.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/platform/http_client.h"
#include "src/foundation/online_services.h"

namespace qm {

struct ApiRefreshRequest {
  std::string refresh_token;
  std::string ToJson() const;
};

struct ApiTokenResponse {
  std::string access_token;
  std::string refresh_token;
  std::string token_type;
  // None when the text is not a JSON object.
  static std::optional<ApiTokenResponse> FromJson(std::string_view json);
};

// The routine host for long-lived server work (the root dispatcher).
class AuthRuntime {
 public:
  static eng::Component* CoroutineHost();
  static void SetCoroutineHost(eng::Component* host);
};

class VestroAPIClient {
 public:
  using Callback = std::function<void(ApiResult)>;

  static eng::Routine Get(std::string path, Callback onComplete, bool useAuth);
  static eng::Routine PostJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth);
  static eng::Routine PutJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth);
  static eng::Routine PatchJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth);
  static eng::Routine Delete(std::string path, Callback onComplete, bool useAuth);

  // The outcome of a finished transfer.
  static ApiResult BuildResult(const eng::HttpResult& response);
  // Refreshes in flight (0 or 1).
  static bool IsRefreshInFlight();

 private:
  static eng::Routine SendRequest(std::string method, std::string path, std::string jsonBody, Callback onComplete,
                                  bool useAuth, int authRetryBudget);
};

}  // namespace qm
