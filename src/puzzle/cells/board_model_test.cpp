/*
 * Compares the mask of filled neighbours, which the model updates by toggling bits, with one
 * counted afresh after every write. A wrong toggle would stay in the mask, so the check runs at
 * each step and names the first one that fails.
 */
#include "src/puzzle/cells/board_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qm {
namespace {

// The mask a cell's neighbours give when asked one by one.
uint32_t FilledAroundByHand(const BoardModel& model, int index) {
  uint32_t mask = 0;
  for (int place = 0; place < static_cast<int>(BoardModel::AroundSteps.size()); ++place) {
    const int other = model.Around(index, place);
    if (other >= 0 && model.IsFilled(other)) mask |= uint32_t{1} << place;
  }
  return mask;
}

void ExpectMasksMatch(const BoardModel& model, const std::string& context) {
  for (int i = 0; i < model.CellCount(); ++i) {
    // The assertion leaves only this helper, at the first differing cell; the test's own loop goes
    // on.
    ASSERT_EQ(model.FilledAroundMask(i), FilledAroundByHand(model, i)) << context << " cell " << i;
  }
}

TEST(BoardModelTest, FilledAroundMaskFollowsEveryTextWrite) {
  BoardModel model(6, 5);
  // The fixed seed repeats the same writes on every run.
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    const int cell = static_cast<int>(random() % static_cast<unsigned>(model.CellCount()));
    // Texts are written, replaced by other texts, written again unchanged and cleared.
    const std::string text = random() % 3 == 0 ? std::string() : std::to_string(random() % 4);
    model.SetText(cell, text);
    ExpectMasksMatch(model, "step " + std::to_string(step));
    if (step == 150) {
      model.ClearRuleState();
      ExpectMasksMatch(model, "cleared");
    }
    if (step == 300) {
      // The new size has another column height, so the same index now has different neighbours.
      model.Reset(4, 7);
      ExpectMasksMatch(model, "reset");
    }
  }
}

}  // namespace
}  // namespace qm
