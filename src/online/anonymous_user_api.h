#pragma once

// The anonymous player's four server calls: register, fetch, update the total score, merge into
// the logged-in account. Stateless; each routine delivers its callback exactly once, with a record
// only for a success whose body reads as one. The installation id is the player's only
// credential: it is never logged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"

namespace qm {

struct ApiAnonymousUserResponse {
  std::string installation_id;
  std::string short_name;
  std::string long_name;
  int64_t total_score = 0;
  std::string last_activity_at;
  // None when the text is not a JSON object.
  static std::optional<ApiAnonymousUserResponse> FromJson(std::string_view json);
};

struct ApiUserPrefsResponse {
  std::string game_settings;
  std::string user_games;
  int64_t total_score = 0;
  bool local_import_done = false;
  static std::optional<ApiUserPrefsResponse> FromJson(std::string_view json);
};

class AnonymousUserApi {
 public:
  using UserCallback = std::function<void(ApiResult, std::optional<ApiAnonymousUserResponse>)>;
  using PrefsCallback = std::function<void(ApiResult, std::optional<ApiUserPrefsResponse>)>;

  static eng::Routine Register(std::string installationId, std::string shortName, UserCallback onComplete);
  static eng::Routine GetMe(std::string installationId, UserCallback onComplete);
  // A negative total goes out as 0.
  static eng::Routine PutScore(std::string installationId, int64_t totalScore, UserCallback onComplete);
  // With the account's bearer token; 404 means there was nothing to merge.
  static eng::Routine Merge(std::string installationId, PrefsCallback onComplete);
};

}  // namespace qm
