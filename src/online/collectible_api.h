#pragma once

// The player's collectibles as the server lists them, for an account (bearer) or an anonymous
// player (installation id). The routine delivers its callback once; the list is none unless the
// answer is a success whose body is a JSON object.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"

namespace qm {

class CollectibleApi {
 public:
  struct CollectibleEntry {
    int32_t id = 0;
    std::string code;
    std::string name;
    int32_t rating = 0;
    std::string image_url;
    int32_t quantity = 0;
  };
  using Entries = std::vector<CollectibleEntry>;
  using Callback = std::function<void(ApiResult, std::optional<Entries>)>;

  static eng::Routine GetCollectibles(Callback onComplete);
  // The "items" objects sorted by rating; empty without an "items" array; none when the body is no
  // JSON object.
  static std::optional<Entries> ParseList(std::string_view body);
};

}  // namespace qm
