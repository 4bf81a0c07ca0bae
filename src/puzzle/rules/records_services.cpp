/*
 * Provides the fallbacks used while no implementation is installed: both routines finish at once,
 * and the serializers ignore the requested share format.
 */
#include "src/puzzle/rules/records_services.h"

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"

namespace qm {

eng::Routine RecordsServices::PostSolveRoutine(Game, int32_t) { co_return; }

std::string RecordsServices::SerializeGame(const Game& game, GameSaveKind kind, std::string_view msg,
                                           GameShareFormat) {
  Game copy(game);
  copy.ApplyLoadSaveKind(kind);
  // An empty msg leaves the copy's message as the save kind left it.
  if (!msg.empty()) copy.msg = GameMessage::Clamp(msg);
  return copy.ToJson();
}

std::string RecordsServices::SerializeList(const GameList& list, GameShareFormat) { return list.ToJson(); }

eng::Routine RecordsServices::ConsumeHostedGameListRoutine(DispatcherScript&) { co_return; }

}  // namespace qm
