/*
 * Sends HTTP requests as coroutines and hides an expired access token from the caller where it
 * can. The verb methods all lead to SendRequest, which runs one Exchange, gets the answer as an
 * ApiResult made by BuildResult, and on a 401 may go through TryRefreshToken before repeating
 * itself. Requests meet in one static RefreshState: the one that starts a refresh sets it, the
 * others wait on its flag and then read the outcome. Nothing locks that state, so the routines
 * must all run on one thread.
 */
#include "src/online/vestro_api_client.h"

#include <memory>

#include "engine/core/log.h"
#include "src/foundation/my_json_util.h"
#include "src/online/api_error_detail_parser.h"
#include "src/online/auth_session.h"
#include "src/online/vestro_api_config.h"

namespace qm {

namespace {

// Renewed leads to a repeat of the request, Refused hands the caller its original 401, and Failed
// hands it the refresh's own failure.
enum class RefreshOutcome { Renewed, Refused, Failed };

struct RefreshState {
  bool inFlight = false;
  RefreshOutcome outcome = RefreshOutcome::Failed;
  ApiResult failure;  // what a Failed refresh delivers to the requests that waited on it
};

RefreshState& Refresh() {
  static RefreshState state;
  return state;
}

eng::Handle<eng::Component>& Host() {
  static eng::Handle<eng::Component> host;
  return host;
}

bool IsRefusal(int64_t status) { return status == 400 || status == 401 || status == 403; }

// One exchange with the server; `out` receives its result.
eng::Routine Exchange(std::string method, std::string path, std::string jsonBody, std::string bearer,
                      std::shared_ptr<ApiResult> out) {
  eng::HttpRequestSpec spec;
  spec.method = std::move(method);
  spec.url = VestroAPIConfig::BaseUrl() + path;
  spec.timeoutSeconds = VestroAPIConfig::TimeoutSeconds();
  spec.connectTimeoutSeconds = VestroAPIConfig::TimeoutSeconds();
  if (!jsonBody.empty()) {
    spec.body = std::move(jsonBody);
    spec.headers.emplace_back("Content-Type", "application/json");
  }
  if (!bearer.empty()) spec.headers.emplace_back("Authorization", "Bearer " + bearer);
  auto request = std::make_unique<eng::HttpRequest>(std::move(spec));
  // The lambda holds a bare pointer, which stays valid because this routine's frame owns the
  // request for as long as it waits.
  co_await eng::WaitUntil([r = request.get()] { return r->IsDone(); });
  *out = VestroAPIClient::BuildResult(request->Result());
}

// Clears the in-flight flag however the refresh ends, also when its routine is stopped.
struct InFlightGuard {
  // Failed is set up front so that a refresh stopped halfway still leaves waiting requests an
  // answer: they find Failed and a result with status 0, not the outcome of an earlier refresh.
  InFlightGuard() {
    RefreshState& state = Refresh();
    state.inFlight = true;
    state.outcome = RefreshOutcome::Failed;
    state.failure = ApiResult{false, 0, "", ""};
  }
  ~InFlightGuard() { Refresh().inFlight = false; }
  InFlightGuard(const InFlightGuard&) = delete;
  InFlightGuard& operator=(const InFlightGuard&) = delete;
};

eng::Routine TryRefreshToken() {
  InFlightGuard guard;
  AuthSession& session = AuthSession::Instance();
  auto result = std::make_shared<ApiResult>();
  // Routines are built before they are awaited: GCC 12 mishandles temporaries inside a co_await
  // expression.
  eng::Routine exchange =
      Exchange("POST", "/auth/refresh", ApiRefreshRequest{session.RefreshToken().value_or("")}.ToJson(), "", result);
  co_await std::move(exchange);
  RefreshState& state = Refresh();
  if (result->Success) {
    const auto tokens = ApiTokenResponse::FromJson(result->Body);
    // A 2xx answer with an empty access token counts as unreadable, since storing it would make
    // later requests go out without an Authorization header.
    if (tokens && !tokens->access_token.empty()) {
      // The refresh token is kept across starts only when the player chose to stay logged in.
      session.SetTokens(tokens->access_token, tokens->refresh_token, StayLoggedInStorage::IsEnabled());
      state.outcome = RefreshOutcome::Renewed;
      co_return;
    }
    eng::Log::Warning("VestroAPIClient: token refresh answer unreadable; session kept");
    state.failure = ApiResult{false, 0, "", "unreadable token answer"};
    co_return;
  }
  if (IsRefusal(result->StatusCode)) {
    eng::Log::Warning("VestroAPIClient: token refresh refused (" + std::to_string(result->StatusCode) +
                      "); session cleared");
    session.Clear();
    state.outcome = RefreshOutcome::Refused;
    co_return;
  }
  eng::Log::Warning("VestroAPIClient: token refresh failed (" + std::to_string(result->StatusCode) +
                    "); session kept");
  // The outcome is still Failed from the guard, so only the failure needs filling in, for example
  // with status 502.
  state.failure = *result;
}

}  // namespace

std::string ApiRefreshRequest::ToJson() const {
  JsonValue object = JsonValue::object();
  object["refresh_token"] = refresh_token;
  return MyJsonUtil::ToJson(object);
}

std::optional<ApiTokenResponse> ApiTokenResponse::FromJson(std::string_view json) {
  const auto object = ReadAnswerObject(json);
  if (!object) return std::nullopt;
  return ApiTokenResponse{StringMember(*object, "access_token"), StringMember(*object, "refresh_token"),
                          StringMember(*object, "token_type")};
}

eng::Component* AuthRuntime::CoroutineHost() { return Host().get(); }

void AuthRuntime::SetCoroutineHost(eng::Component* host) { Host() = host; }

ApiResult VestroAPIClient::BuildResult(const eng::HttpResult& response) {
  ApiResult result;
  // A failed transfer gives status 0 whatever the response holds, so callers can tell it from an
  // error answer. A 302 keeps its number but is no success.
  result.StatusCode = response.transportOk ? response.status : 0;
  result.Success = response.transportOk && response.status >= 200 && response.status < 300;
  result.Body = response.body;
  if (!result.Success && !result.Body.empty()) {
    const auto detail = ApiErrorDetailParser::Parse(result.Body);
    result.ErrorDetail = detail && !detail->empty() ? *detail : ApiErrorDetailParser::CapDetail(result.Body);
  }
  return result;
}

bool VestroAPIClient::IsRefreshInFlight() { return Refresh().inFlight; }

// A budget of 1 permits one renewal and one repeat; the other verbs pass the same.
eng::Routine VestroAPIClient::Get(std::string path, Callback onComplete, bool useAuth) {
  return SendRequest("GET", std::move(path), "", std::move(onComplete), useAuth, 1);
}

eng::Routine VestroAPIClient::PostJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth) {
  return SendRequest("POST", std::move(path), std::move(jsonBody), std::move(onComplete), useAuth, 1);
}

eng::Routine VestroAPIClient::PutJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth) {
  return SendRequest("PUT", std::move(path), std::move(jsonBody), std::move(onComplete), useAuth, 1);
}

eng::Routine VestroAPIClient::PatchJson(std::string path, std::string jsonBody, Callback onComplete, bool useAuth) {
  return SendRequest("PATCH", std::move(path), std::move(jsonBody), std::move(onComplete), useAuth, 1);
}

eng::Routine VestroAPIClient::Delete(std::string path, Callback onComplete, bool useAuth) {
  return SendRequest("DELETE", std::move(path), "", std::move(onComplete), useAuth, 1);
}

eng::Routine VestroAPIClient::SendRequest(std::string method, std::string path, std::string jsonBody,
                                          Callback onComplete, bool useAuth, int authRetryBudget) {
  AuthSession& session = AuthSession::Instance();
  // Kept for the comparison below: a 401 only concerns the token that was sent, and the session
  // may hold a newer one by then.
  const std::string sentToken = useAuth ? session.AccessToken().value_or("") : "";
  auto result = std::make_shared<ApiResult>();
  // Method, path and body are copied, not moved, because a repeat needs them again.
  eng::Routine exchange = Exchange(method, path, jsonBody, sentToken, result);
  co_await std::move(exchange);

  if (useAuth && result->StatusCode == 401 && authRetryBudget > 0) {
    RefreshState& state = Refresh();
    // Stays empty when there is no refresh token to use; the 401 is then delivered as it came.
    std::optional<RefreshOutcome> outcome;
    // Say A, B and C were sent with a1. A gets its 401 first and refreshes, B gets one meanwhile
    // and waits, and C gets one after the session has a2 and repeats at once, because a2 differs
    // from a1. Without that check C would spend a second refresh.
    if (state.inFlight) {
      co_await eng::WaitWhile([] { return Refresh().inFlight; });
      outcome = state.outcome;
    } else if (const std::string now = session.AccessToken().value_or(""); !now.empty() && now != sentToken) {
      outcome = RefreshOutcome::Renewed;  // renewed while this request was on its way
    } else if (!session.RefreshToken().value_or("").empty()) {
      co_await TryRefreshToken();
      outcome = state.outcome;
    }
    if (outcome == RefreshOutcome::Renewed) {
      // The repeat reads the session's new token itself and runs with budget 0, so a second 401 is
      // delivered and cannot loop.
      eng::Routine repeat = SendRequest(std::move(method), std::move(path), std::move(jsonBody), std::move(onComplete),
                                        useAuth, authRetryBudget - 1);
      co_await std::move(repeat);
      co_return;
    }
    if (outcome == RefreshOutcome::Failed) {
      // Copied, since several waiting requests may each need this failure.
      if (onComplete) onComplete(state.failure);
      co_return;
    }
  }
  if (onComplete) onComplete(std::move(*result));
}

}  // namespace qm
