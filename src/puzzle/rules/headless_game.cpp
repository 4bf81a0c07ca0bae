/*
 * Plays a puzzle from set-up to win on a bare board model. The constructor places the record and
 * settles its implied cells; each Commit then writes text, has the rules process that cell and
 * judges the targets. Judging advances currentTargetIndex_ or sets won_, after which Commit
 * refuses further moves. ReplaySolution goes through Commit too, so a recorded solution meets the
 * same checks as a player's move.
 */
#include "src/puzzle/rules/headless_game.h"

#include <utility>

#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "src/puzzle/cells/triple_rule.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

HeadlessGame::HeadlessGame(Game game, int columns, int rows, const GameSettings* settings)
    : game_(std::move(game)), board_(columns, rows) {
  board_.SetSettings(settings);
  board_.RememberAllowedValues(true);
  board_.SetRulesEngine(this);
  rules_.mode = {settings, true, false};
  game_.tm = CreatorTargeting::InferFromGame(&game_);
  // The implied cells are empty on the clean board, so grounding and the treatments after each of
  // them would change nothing that the next one's check reads: once at the end gives the same board.
  const std::vector<int> implied = rules_.PlaceGame(game_, true);
  for (const int cell : implied) BoardRules::CheckWithNeighbours(board_, cell);
  if (!implied.empty()) {
    rules_.SetGroundedFlagGlobally();
    rules_.ApplyPlayFieldTreatments(false);
  }
}

bool HeadlessGame::Commit(int x, int y, std::string_view text) {
  const int cell = board_.IndexOf(x, y);
  // A negative index means off the board, so this must come before the state lookup.
  if (won_ || cell < 0) return false;
  const HexaState state = board_.State(cell);
  if (!TripleRule::IsEditableState(state) ||
      PlayFieldPresentation::IsReadOnly(state, board_.Settings(cell), true, board_.IsLocked(cell))) {
    return false;
  }
  board_.SetText(cell, text);
  rules_.ProcessCell(cell);
  JudgeTargets();
  return true;
}

void HeadlessGame::JudgeTargets() {
  const GameSettings* settings = rules_.mode.settings;
  if (BoardRules::IsAllValueOnlyTargets(game_.t)) {
    // Here the index comes from the sync alone; the win is judged separately over the whole field.
    currentTargetIndex_ = rules_.SyncValueOnlyTargets(game_).currentTargetIndex;
    won_ = BoardRules::HasCompleteSolutionOnField(board_, game_, settings);
    return;
  }
  if (!BoardRules::HasValidSolutionOnField(board_, game_, currentTargetIndex_, settings)) return;
  // With two targets, index 0 is below 1 and gets promoted, while index 1 wins.
  if (currentTargetIndex_ >= game_.TargetCount() - 1) {
    won_ = true;
    return;
  }
  {
    const GameEntry& entry = game_.t[static_cast<std::size_t>(currentTargetIndex_)];
    currentTargetIndex_ = rules_.PromoteTarget(game_, currentTargetIndex_, board_.IndexOf(entry[0], entry[1]));
    // Promotion turns a future target into an editable one, so grounding and treatments are
    // refreshed before the next move.
    rules_.SetGroundedFlagGlobally();
    rules_.ApplyPlayFieldTreatments(false);
  }
}

bool HeadlessGame::ReplaySolution() {
  if (!game_.sol) return false;
  for (const GameEntry& entry : *game_.sol) {
    // A value-only target can be reached before its solution ends.
    if (won_) return true;
    if (entry.size() < 3) return false;
    if (!Commit(entry[0], entry[1], NumberSet::FormatActive(entry[2]))) return false;
    const int cell = board_.IndexOf(entry[0], entry[1]);
    // The winning move is exempt from the grounding check.
    if (!board_.IsGrounded(cell) && !won_) return false;
  }
  return won_;
}

}  // namespace qm
