// One committed move on the 10 x 12 play field, with about half of its cells filled by a grounded
// construction, and on the same field with every cell filled: the re-check of the cell and its
// neighbours, grounding, the treatments and the move group, as the play screen runs them after the
// editing machine commits. Each run reports the median and p99 of the timed moves; the board is
// restored by an untimed undo.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "engine/core/random.h"
#include "engine/platform/scene_templates.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "testing/puzzle/game_logic_fakes_testing.h"
#include "src/puzzle/numbers/number_set.h"
#include "testing/harness.h"

namespace {

using qm::HexaScript;
using qm::HexaState;

constexpr int kColumns = 10;
constexpr int kRows = 12;
constexpr int kFilledCells = 60;

enum class Fill { Half, Full };

struct Board {
  explicit Board(Fill fill) {
    field = qm::test_support::CreatePlayField(host, kColumns, kRows);
    if (fill == Fill::Full) {
      // Zeros satisfy every triple, so each cell is forced in turn and the whole field fills; the
      // value-only target is never reached.
      qm::test_support::StartGame(host, qm::Game::FromJson(R"({"t":[[5]],"s":[[4,5,0],[5,5,0],[4,6,0]]})"));
      for (bool wrote = true; wrote;) {
        wrote = false;
        for (const auto& column : field->HpArr()->data()) {
          for (const qm::CellRef& ref : column) {
            if (!ref->Text().empty() || !ref->IsEditable() || ref->IsStrictConstructionLocked()) continue;
            qm::test_support::CommitTypedValue(host, *ref, "0");
            wrote = true;
          }
        }
      }
      return;
    }
    qm::test_support::StartGame(host, qm::Game::FromJson(R"({"t":[[9,11,99999]],"s":[[4,5,1],[5,5,2],[4,6,3]]})"));
    for (int filled = 0; filled < kFilledCells; ++filled) {
      const std::vector<Candidate> open = OpenCells();
      if (open.empty()) break;
      const Candidate& pick = open[static_cast<size_t>(random.Range(0, static_cast<int>(open.size())))];
      qm::test_support::CommitTypedValue(host, *pick.cell, qm::NumberSet::FormatActive(pick.value));
    }
  }
  ~Board() {
    host.logic.reset();
    qm::AllowedNumbers::ResetForTests();
    eng::SceneTemplates::Clear();
  }

  struct Candidate {
    HexaScript* cell;
    int32_t value;
  };
  // Empty unlocked cells whose triples force one small value.
  std::vector<Candidate> OpenCells() {
    std::vector<Candidate> open;
    for (const auto& column : field->HpArr()->data()) {
      for (const qm::CellRef& ref : column) {
        HexaScript* cell = ref.get();
        if (!cell || !cell->Text().empty() || cell->MyState() != HexaState::None ||
            cell->IsStrictConstructionLocked()) {
          continue;
        }
        int32_t value = 0;
        bool reachable = false;
        if (qm::GameLogic::TryGetUniqueImpliedThreeGroupValue(cell, &host.settings, value, reachable) && reachable &&
            value > -1000 && value < 1000) {
          open.push_back({cell, value});
        }
      }
    }
    return open;
  }
  std::vector<HexaScript*> FilledCells() {
    std::vector<HexaScript*> filled;
    for (const auto& column : field->HpArr()->data()) {
      for (const qm::CellRef& ref : column) {
        if (ref && ref->MyState() == HexaState::SetAndGrounded) filled.push_back(ref.get());
      }
    }
    return filled;
  }

  // Outlive the scene, which the harness tears down.
  qm::test_support::FakeGameLogicHost host;
  qm::test_support::FakeGameLogicServices services;
  qm::testing::Harness harness;
  qm::FieldScript* field = nullptr;
  eng::Random random{0x5eed};
};

// Times `move(board, i)` per iteration, undoes it untimed, and reports median and p99.
template <class Move>
void RunMoves(benchmark::State& state, Move&& move, Fill fill = Fill::Half) {
  Board board(fill);
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    move(board, i++);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    qm::test_support::UndoMove(board.host);
  }
  int withText = 0;
  for (const auto& column : board.field->HpArr()->data()) {
    for (const qm::CellRef& ref : column) withText += ref->Text().empty() ? 0 : 1;
  }
  state.counters["filled"] = withText;
  state.counters["cells"] = kColumns * kRows;
  ReportPercentiles(state, std::move(micros), "us");
}

// The forced value into an open cell: the common good move.
void BM_CommitGroundedValue(benchmark::State& state) {
  RunMoves(state, [open = std::vector<Board::Candidate>()](Board& board, int i) mutable {
    if (open.empty()) open = board.OpenCells();
    const Board::Candidate& pick = open[static_cast<size_t>(i) % open.size()];
    qm::test_support::CommitTypedValue(board.host, *pick.cell, qm::NumberSet::FormatActive(pick.value));
  });
}
BENCHMARK(BM_CommitGroundedValue);

// A filled cell deleted: everything built on it is cleared by the cascade in the same move.
void BM_DeleteWithCascade(benchmark::State& state) {
  RunMoves(state, [filled = std::vector<HexaScript*>()](Board& board, int i) mutable {
    if (filled.empty()) filled = board.FilledCells();
    qm::test_support::CommitTypedValue(board.host, *filled[static_cast<size_t>(i) % filled.size()], "");
  });
}
BENCHMARK(BM_DeleteWithCascade);

// A wrong value in a filled cell.
void BM_CommitWrongValue(benchmark::State& state) {
  RunMoves(state, [filled = std::vector<HexaScript*>()](Board& board, int i) mutable {
    if (filled.empty()) filled = board.FilledCells();
    qm::test_support::CommitTypedValue(board.host, *filled[static_cast<size_t>(i) % filled.size()], "777");
  });
}
BENCHMARK(BM_CommitWrongValue);

// On the field with every cell filled: a value committed again, the whole move cycle over every
// cell.
void BM_FullFieldCommit(benchmark::State& state) {
  RunMoves(
      state,
      [filled = std::vector<HexaScript*>()](Board& board, int i) mutable {
        if (filled.empty()) filled = board.FilledCells();
        qm::test_support::CommitTypedValue(board.host, *filled[static_cast<size_t>(i) % filled.size()], "0");
      },
      Fill::Full);
}
BENCHMARK(BM_FullFieldCommit);

// On the field with every cell filled: a wrong value, which breaks the triples around it.
void BM_FullFieldWrongValue(benchmark::State& state) {
  RunMoves(
      state,
      [filled = std::vector<HexaScript*>()](Board& board, int i) mutable {
        if (filled.empty()) filled = board.FilledCells();
        qm::test_support::CommitTypedValue(board.host, *filled[static_cast<size_t>(i) % filled.size()], "7");
      },
      Fill::Full);
}
BENCHMARK(BM_FullFieldWrongValue);

}  // namespace

BENCHMARK_MAIN();
