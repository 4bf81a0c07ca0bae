/*
 * Reads a raw record as a game or a list and reports whether it offers a solution or, failing
 * that, progress; the two flags are never both true.
 */
#include "src/records/save_kind_inspection.h"

#include <optional>
#include <string>

#include "src/records/game_record_io.h"

namespace qm::records {

bool GameSaveKindSupport::TryInspectRaw(std::string_view raw, bool& hasSolution, bool& hasState) {
  hasSolution = false;
  hasState = false;
  std::optional<Game> game;
  std::optional<GameList> list;
  std::string error;
  // Both outs are already false here, so a failed read needs no further cleanup.
  if (!GameRecordIo::TryDeserializeRecord(raw, game, list, error)) return false;
  if (list) {
    hasSolution = list->IsSolved();
    hasState = !hasSolution && HasProgress(&*list);
  } else {
    hasSolution = HasSolution(&*game);
    hasState = HasState(&*game) && !hasSolution;
  }
  return true;
}

}  // namespace qm::records
