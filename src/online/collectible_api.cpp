/*
 * Asks the server for the player's collectibles and turns the answer into a list ordered by
 * rating. The request passes ParseList to DeliverRecord, which joins it to the caller's callback.
 */
#include "src/online/collectible_api.h"

#include <algorithm>
#include <utility>

#include "src/online/answer_values.h"
#include "src/online/api_answer.h"
#include "src/online/vestro_api_client.h"

namespace qm {

std::optional<CollectibleApi::Entries> CollectibleApi::ParseList(std::string_view body) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  Entries entries;
  const auto items = object->find("items");
  if (items == object->end() || !items->is_array()) return entries;
  for (const JsonValue& item : *items) {
    if (!item.is_object()) continue;
    entries.push_back({AnswerInt(item, "id", 0), AnswerText(item, "code"), AnswerText(item, "name"),
                       AnswerInt(item, "rating", 0), AnswerText(item, "image_url"), AnswerInt(item, "quantity", 0)});
  }
  // The sort is not stable, so entries of equal rating may come in either order. A missing rating
  // reads as 0 and sorts ahead of positive ones.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.rating < b.rating; });
  return entries;
}

eng::Routine CollectibleApi::GetCollectibles(Callback onComplete) {
  return VestroAPIClient::Get("/collectibles?" + PlayerIdentityQuery(),
                              DeliverRecord(std::move(onComplete), &CollectibleApi::ParseList), PlayerUsesBearer());
}

}  // namespace qm
