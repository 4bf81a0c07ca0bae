#pragma once

// The two sharing endpoint groups: hosted game lists fetched by id, and short links that stand for
// the query of a long share link. No account needed. Each routine delivers its callback once; a
// blank argument is refused without a request (status 0, "empty id" or "empty target").

#include <functional>
#include <optional>
#include <string>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/puzzle/record/game_list.h"

namespace qm {

class GameListApi {
 public:
  struct FetchResult {
    std::optional<std::string> id;
    std::optional<std::string> msg;
    GameList list;
  };
  using Callback = std::function<void(ApiResult, std::optional<FetchResult>)>;

  static eng::Routine Get(std::string id, Callback onComplete);
  // The record of a hosted-list answer body; none when it holds no readable list.
  static std::optional<FetchResult> ReadAnswer(std::string_view body);
};

class UrlShortsApi {
 public:
  struct CreateResult {
    std::string short_id;
  };
  struct FetchResult {
    std::optional<std::string> short_id;
    std::string target;
  };

  static eng::Routine Create(std::string targetQuery,
                             std::function<void(ApiResult, std::optional<CreateResult>)> onComplete);
  static eng::Routine Get(std::string shortId, std::function<void(ApiResult, std::optional<FetchResult>)> onComplete);
  // The records of the answer bodies; none without a non-empty short id or target.
  static std::optional<CreateResult> ReadCreateAnswer(std::string_view body);
  static std::optional<FetchResult> ReadFetchAnswer(std::string_view body);
};

}  // namespace qm
