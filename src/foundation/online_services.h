#pragma once

// What the foundations need of the online subsystem, which sits above them: the account session,
// the reachability flag, one server request, preference synchronisation and the per-account offline
// copy. The online subsystem installs its implementation at start-up; until then (and in tests that
// install nothing) the built-in offline stand-in answers: no account session, server unreachable,
// every request ends at once as a failure with status 0 and "offline", synchronisation does nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/routine.h"

namespace qm {

class UserConf;

// The outcome of a server request.
struct ApiResult {
  bool Success = false;     // transport success and an HTTP status 200-299
  int64_t StatusCode = 0;   // 0 when no answer arrived
  std::string Body;
  std::string ErrorDetail;  // user-facing error text
};

// The account profile record; JSON keys as the member names, in this order.
struct ApiUserProfileResponse {
  int32_t id = 0;
  std::string username;
  std::string email;
  std::string pending_email;
  bool email_verified = false;
  std::string auth_provider;
  std::string terms_version;
  std::string terms_accepted_at;
  bool newsletter_opt_in = false;

  // Members of the wrong type or missing read as their defaults; none when the text is not a JSON
  // object.
  static std::optional<ApiUserProfileResponse> FromJson(std::string_view json);
  std::string ToJson() const;
};

// Body of POST "/users/me/accept-terms".
struct ApiAcceptTermsRequest {
  std::string terms_version;
  bool newsletter_opt_in = false;

  std::string ToJson() const;
};

class OnlineServices {
 public:
  virtual ~OnlineServices() = default;

  // The account session: an access token is held, or an offline session with a stored profile.
  virtual bool IsLoggedIn() const = 0;
  virtual bool HasAccessToken() const = 0;
  virtual bool IsOfflineSession() const = 0;
  virtual std::optional<ApiUserProfileResponse> CurrentUser() const = 0;
  // Makes the profile the session's current user (none clears it).
  virtual void SetCurrentUser(std::optional<ApiUserProfileResponse> profile) = 0;

  // The game server is reachable.
  virtual bool IsOnline() const = 0;

  // A routine: POST of `jsonBody` to the server path, with the bearer token when `useAuth`; calls
  // `onComplete` exactly once when it ends.
  virtual eng::Routine PostJson(std::string path, std::string jsonBody, std::function<void(ApiResult)> onComplete,
                                bool useAuth) = 0;

  // Sends the settings, the tree and the total score of `userConf` to the account (no callback).
  virtual void PushAll(UserConf& userConf) = 0;
  // The account's offline copy: store the three values as pending, drop its tree, apply it.
  virtual void SavePendingOfflineCopy(UserConf& userConf, int32_t userId) = 0;
  virtual void ClearOfflineUserGames(int32_t userId) = 0;
  virtual void ApplyPendingOfflineCopy(UserConf& userConf, int32_t userId) = 0;

  // Installs the process-wide implementation (not owned; null restores the offline stand-in).
  static void Install(OnlineServices* services);
  static OnlineServices& Current();
};

}  // namespace qm
