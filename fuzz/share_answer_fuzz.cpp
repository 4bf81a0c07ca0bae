// Reads arbitrary bytes as the game server's answers about shared games: a hosted game list, a
// created short link and a resolved short link, and as a preferences answer. Nothing may crash; a
// list keeps to its size limit; a short link record always carries its id or target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/online/share_link_apis.h"
#include "src/online/user_prefs_sync_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto hosted = qm::GameListApi::ReadAnswer(text)) {
    if (hosted->list.Count() < 1 || hosted->list.Count() > qm::GameList::MaxGames) std::abort();
  }
  if (const auto created = qm::UrlShortsApi::ReadCreateAnswer(text); created && created->short_id.empty()) std::abort();
  if (const auto fetched = qm::UrlShortsApi::ReadFetchAnswer(text); fetched && fetched->target.empty()) std::abort();
  (void)qm::UserPrefsSyncService::ReadPrefsAnswer(text);
  return 0;
}
