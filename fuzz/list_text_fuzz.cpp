// Reads arbitrary text as a game list. Parsing never throws; a list that reads writes and reads
// back to the same text in both of its JSON forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "src/puzzle/record/game_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetQuiet(true);
  const std::string text = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  (void)qm::GameList::LooksLikeListJson(text);
  std::optional<qm::GameList> list;
  std::string error;
  if (!qm::GameList::TryParse(text, list, error)) {
    if (list || error.empty()) std::abort();
    return 0;
  }
  if (list->Count() < 1 || list->Count() > qm::GameList::MaxGames) std::abort();
  for (const std::string& written : {list->ToJson(), list->ToCompactUrlJson()}) {
    std::optional<qm::GameList> again;
    if (!qm::GameList::TryParse(written, again, error)) std::abort();
    if (again->ToCompactUrlJson() != list->ToCompactUrlJson()) std::abort();
  }
  return 0;
}
