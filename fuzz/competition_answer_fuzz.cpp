// Reads arbitrary bytes as the server's collectibles and competition answers. Nothing may crash;
// a collectibles list comes sorted by rating, an active list holds only series with games, and a
// task holds only what its triples make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/online/answer_values.h"
#include "src/online/collectible_api.h"
#include "src/online/competition_api.h"

namespace {

void CheckTask(const std::optional<qm::CompetitionApi::CompetitionGameTask>& block) {
  if (!block || !block->task) return;
  for (const auto* entries : {&block->task->t, &block->task->s}) {
    for (const auto& cell : *entries) {
      if (cell.size() != 3) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto list = qm::CollectibleApi::ParseList(text)) {
    for (size_t i = 1; i < list->size(); ++i) {
      if ((*list)[i - 1].rating > (*list)[i].rating) std::abort();
    }
  }
  if (const auto active = qm::CompetitionApi::ParseActiveList(text)) {
    for (const auto& competition : *active) {
      if (!competition.HasPlayableTasks()) std::abort();
    }
  }
  if (const auto start = qm::CompetitionApi::ParseStart(text)) CheckTask(start->game);
  if (const auto solve = qm::CompetitionApi::ParseSolve(text)) CheckTask(solve->next_game);
  (void)qm::AnswerDateTime::Parse(text);
  return 0;
}
