#include "src/puzzle/rules/board_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"

namespace qm {
namespace {

class BoardRulesTest : public ::testing::Test {
 protected:
  BoardRulesTest() { InstallPuzzleNumberRules(); }
  ~BoardRulesTest() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
  }
};

// While generating, grounding carries the steps of its last pass forward; the board it leaves must
// be the one a full pass leaves, also where a pair grounds only one way round (subtraction in N)
// and where the treatments clear or break ungrounded cells.
TEST_F(BoardRulesTest, GroundingCarriedForwardLeavesTheBoardOfAFullPass) {
  for (const std::string set : {"Z", "N", "Z7"}) {
    AllowedNumbers::SetActive(set);
    for (const BaselessCellTreatment baseless :
         {BaselessCellTreatment::Allow, BaselessCellTreatment::Disable, BaselessCellTreatment::Error}) {
      GameSettings settings;
      ASSERT_TRUE(settings.SetNumberSetCode(set));
      settings.BaselessCellTreatment = baseless;
      for (unsigned seed = 1; seed <= 40; ++seed) {
        BoardModel carried(8, 8);
        BoardModel fresh(8, 8);
        BoardRules carrying(carried);
        BoardRules full(fresh);
        carrying.mode = {&settings, true, true};
        full.mode = {&settings, true, false};
        std::mt19937 random(seed);
        const auto value = [&] { return static_cast<int32_t>(random() % 9) + (set == "Z" ? -3 : 1); };
        for (BoardRules* rules : {&carrying, &full}) rules->SetSource(3, 3, 2);
        for (BoardRules* rules : {&carrying, &full}) rules->SetSource(4, 3, 3);
        for (BoardRules* rules : {&carrying, &full}) rules->SetSource(3, 4, 1);
        for (int move = 0; move < 30; ++move) {
          // Mostly next to the sources, where cells ground, at times further out.
          const int x = static_cast<int>(random() % (move % 4 == 3 ? 8 : 4)) + (move % 4 == 3 ? 0 : 2);
          const int y = static_cast<int>(random() % (move % 4 == 3 ? 8 : 4)) + (move % 4 == 3 ? 0 : 2);
          const int cell = carried.IndexOf(x, y);
          if (carried.State(cell) == HexaState::Source) continue;
          const std::string text = move % 7 == 6 ? std::string() : NumberSet::FormatActive(value());
          for (BoardModel* model : {&carried, &fresh}) model->SetText(cell, text);
          carrying.ProcessCell(cell);
          full.ProcessCell(cell);
          for (int i = 0; i < carried.CellCount(); ++i) {
            const std::string context = set + " seed " + std::to_string(seed) + " move " + std::to_string(move) +
                                        " cell " + std::to_string(i);
            ASSERT_EQ(carried.Text(i), fresh.Text(i)) << context;
            ASSERT_EQ(carried.State(i), fresh.State(i)) << context;
            ASSERT_EQ(carried.IsGrounded(i), fresh.IsGrounded(i)) << context;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qm
