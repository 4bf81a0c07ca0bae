// Reads arbitrary text as a stored or pasted record (JSON, a link or a bare code). Reading never
// throws; a record that reads writes in both formats and reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "src/records/game_record_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetQuiet(true);
  const std::string text = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  std::optional<qm::Game> game;
  std::optional<qm::GameList> list;
  std::string error;
  if (!qm::GameRecordIo::TryDeserializeRecord(text, game, list, error)) {
    if (game || list || error.empty()) std::abort();
    return 0;
  }
  if (game.has_value() == list.has_value()) std::abort();
  // Writing what was read, reading it and writing again gives the same text.
  const auto write = [](const std::optional<qm::Game>& g, const std::optional<qm::GameList>& l,
                        qm::GameShareFormat format) {
    return g ? qm::GameRecordIo::Serialize(*g, qm::GameSaveKind::WithSolution, std::nullopt, std::nullopt, format)
             : qm::GameRecordIo::SerializeList(*l, format);
  };
  for (const qm::GameShareFormat format : {qm::GameShareFormat::Classic, qm::GameShareFormat::Base64Url}) {
    const std::string written = write(game, list, format);
    std::optional<qm::Game> game2;
    std::optional<qm::GameList> list2;
    if (!qm::GameRecordIo::TryDeserializeRecord(written, game2, list2, error)) std::abort();
    if (game2.has_value() != game.has_value() || write(game2, list2, format) != written) std::abort();
  }
  return 0;
}
