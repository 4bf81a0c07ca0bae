#pragma once

// The seam to the online subsystem (server client, account session, connectivity, preference
// synchronisation, anonymous identity, account screen and prompts). Everything below it reaches the
// server only through here. The subsystem's implementation is installed at start-up (app/); with
// nothing installed (tests of the lower layers) the base answers as a device that never had a
// server: no account session, unreachable, every request ends at once as a failure with status 0
// and "offline", synchronisation does nothing and no screen or prompt exists.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/service_slot.h"

namespace eng {
class RectTransform;
}

namespace qm {

class DispatcherScript;
class UserConf;

// The outcome of a server request.
struct ApiResult {
  bool Success = false;     // transport success and an HTTP status 200-299
  int64_t StatusCode = 0;   // 0 when no answer arrived
  std::string Body;
  std::string ErrorDetail;  // user-facing error text
};

// An answer body's JSON object; none for invalid, oversized or non-object text.
std::optional<JsonValue> ReadAnswerObject(std::string_view body);

// Members of a wire record read by key: missing or of another kind reads as empty, false or 0.
std::string StringMember(const JsonValue& object, const char* key);
bool BoolMember(const JsonValue& object, const char* key);
int32_t Int32Member(const JsonValue& object, const char* key);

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

// The account screen, a component on "LoginProfileController".
class ILoginProfileController : public eng::Component {
 public:
  virtual void Init(DispatcherScript& disp) = 0;
  virtual void OnConnectivityChanged() = 0;
  virtual void ApplyLocalizedLabels() = 0;
};

// The question whether to upload the changes made offline.
class IOfflineSyncPromptPresenter {
 public:
  virtual ~IOfflineSyncPromptPresenter() = default;
  virtual void EnsureBuilt() = 0;
  // Ends when the player has chosen and the upload or the pull is done.
  virtual eng::Routine RunUntilResolved() = 0;
};

// The anonymous player's profile as the server keeps it (AnonymousUserApi.GetMe).
struct AnonymousProfile {
  std::string shortName;
  std::string longName;
  int64_t totalScore = 0;
};

// A first-run step of the online subsystem shown over the start-up overlay.
class IStartupStepPresenter {
 public:
  virtual ~IStartupStepPresenter() = default;
  virtual void RefreshLocalizedLabels() {}
};

// DeviceAgreementOverlayPresenter: ends when the player agreed (the version is stored) or cancelled
// (the cancel action has run).
class IDeviceAgreementPresenter : public IStartupStepPresenter {
 public:
  virtual eng::Routine RunUntilResolved() = 0;
  virtual bool Accepted() const = 0;
};

// OnlineRequiredOverlayPresenter: ends once the server is reachable.
class IOnlineRequiredPresenter : public IStartupStepPresenter {
 public:
  virtual eng::Routine RunUntilOnline() = 0;
};

// AnonymousNameOverlayPresenter: ends once a name is registered, or the attempt failed.
class IAnonymousNamePresenter : public IStartupStepPresenter {
 public:
  virtual eng::Routine RunUntilRegistered() = 0;
};

class OnlineServices : public ServiceSlot<OnlineServices> {
 public:
  virtual ~OnlineServices() = default;

  // ---- routine host (AuthRuntime) ----
  virtual void RegisterRoutineHost(eng::Component*) {}

  // ---- account session (AuthSession) ----
  // An access token is held, or an offline session with a stored profile.
  virtual bool IsLoggedIn() const { return false; }
  virtual bool HasAccessToken() const { return false; }
  virtual bool IsOfflineSession() const { return false; }
  virtual std::optional<ApiUserProfileResponse> CurrentUser() const { return currentUser_; }
  // Makes the profile the session's current user (none clears it) and stores it locally.
  virtual void SetCurrentUser(std::optional<ApiUserProfileResponse> profile);

  // ---- connectivity (VestroConnectivityService) ----
  // The game server is reachable.
  virtual bool IsOnline() const { return false; }
  // Raised with the new reachability when it changes.
  virtual eng::Signal<bool>& OnlineStateChanged() { return onlineStateChanged_; }
  virtual void StartMonitoring(eng::Component*) {}
  virtual void StopMonitoring() {}
  virtual void ProbeNow() {}

  // ---- server client (VestroAPIClient) ----
  // A routine: POST of `jsonBody` to the server path, with the bearer token when `useAuth`; calls
  // `onComplete` exactly once when it ends.
  virtual eng::Routine PostJson(std::string path, std::string jsonBody, std::function<void(ApiResult)> onComplete,
                                bool useAuth);
  // AnonymousUserApi.PutScore: sends the anonymous player's total score; calls onComplete once with
  // the result and whether a profile came back.
  virtual eng::Routine PutScore(std::string installationId, int64_t totalScore,
                                std::function<void(ApiResult, bool)> onComplete);

  // AnonymousUserApi.GetMe: the installation's profile; calls onComplete once.
  virtual eng::Routine GetMe(std::string installationId,
                             std::function<void(ApiResult, std::optional<AnonymousProfile>)> onComplete);
  // UrlShortsApi.Get: the target a short link stands for; calls onComplete once.
  virtual eng::Routine GetUrlShort(std::string id, std::function<void(ApiResult, std::string)> onComplete);
  // UrlShortsApi.Create: a short id for the query of a long share link; calls onComplete once with
  // the id (empty on failure).
  virtual eng::Routine CreateUrlShort(std::string targetQuery, std::function<void(ApiResult, std::string)> onComplete);
  // GameListApi.Get: a hosted game list; calls onComplete once with the list's record JSON (empty
  // when none came back).
  virtual eng::Routine GetGameList(std::string id, std::function<void(ApiResult, std::string)> onComplete);

  // ---- synchronisation (UserPrefsSyncService, UserOfflinePrefsCache) ----
  // Sends the settings, the tree and the total score of `userConf` to the account (no callback).
  virtual void PushAll(UserConf&) {}
  virtual eng::Routine TrySilentRestoreRoutine(UserConf& userConf);
  virtual eng::Routine TryRestoreOnlineSessionRoutine(UserConf& userConf);
  // The account's offline copy: store the three values as pending, drop its tree, apply it.
  virtual void SavePendingOfflineCopy(UserConf&, int32_t) {}
  virtual void ClearOfflineUserGames(int32_t) {}
  virtual void ApplyPendingOfflineCopy(UserConf&, int32_t) {}
  virtual bool HasPendingChanges(int32_t) const { return false; }

  // ---- screens ----
  // The account screen's component on `go`; null when the subsystem has none.
  virtual ILoginProfileController* AddLoginProfileController(eng::GameObject&) { return nullptr; }
  virtual std::unique_ptr<IOfflineSyncPromptPresenter> CreateOfflineSyncPrompt(eng::RectTransform*, eng::Component*,
                                                                              DispatcherScript&) {
    return nullptr;
  }
  // The first-run steps; null when the subsystem has none (start-up then skips the step).
  virtual std::unique_ptr<IDeviceAgreementPresenter> CreateDeviceAgreementPresenter(
      eng::RectTransform*, std::function<std::string()> /*language*/, std::function<void()> /*onCancel*/) {
    return nullptr;
  }
  virtual std::unique_ptr<IOnlineRequiredPresenter> CreateOnlineRequiredPresenter(eng::RectTransform*,
                                                                                DispatcherScript&) {
    return nullptr;
  }
  virtual std::unique_ptr<IAnonymousNamePresenter> CreateAnonymousNamePresenter(eng::RectTransform*,
                                                                              DispatcherScript&, eng::Component&) {
    return nullptr;
  }

 private:
  std::optional<ApiUserProfileResponse> currentUser_;
  eng::Signal<bool> onlineStateChanged_;
};

}  // namespace qm
