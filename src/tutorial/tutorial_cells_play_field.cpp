/*
 * Carries out the tutorial's board commands by changing the state, text, visibility and colour of
 * cells in the grid that PlayGrid returns. Whole-board methods walk the grid and list methods walk
 * their addresses, and both hand each cell they find to the same few static steps, so the two
 * forms of a command act alike. A cell's state is treated as Disabled, as an attribute (source or
 * target), or as plain, where None and Set follow from its text. Grid and rules engine are asked
 * for anew on each use, so nothing here goes stale when the subclass swaps them.
 */
#include "src/tutorial/tutorial_cells_play_field.h"

#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/rules/game_logic.h"

namespace qm {
namespace {

// Attribute states mark a role rather than a content, so writing or clearing text must leave them
// in place.
bool IsAttributeState(HexaState state) { return state == HexaState::Source || HexaScript::IsAnyTargetState(state); }

// Derives the state from the text alone: "7" gives Set, an empty text gives None. This is how a
// cell that leaves Disabled or an attribute state finds its plain state without having stored it.
HexaState PlainState(const HexaScript& cell) { return cell.Text().empty() ? HexaState::None : HexaState::Set; }

}  // namespace

HexaScript* TutorialCellsPlayField::GetHex(int x, int y) const {
  const CellGrid* grid = PlayGrid();
  if (!grid || !grid->IndexExists(x, y)) return nullptr;
  return grid->GetObj(x, y).get();
}

// The row count is asked for each column, since columns may differ in height.
template <class Step>
void TutorialCellsPlayField::ForEachPlayCell(Step step) const {
  const CellGrid* grid = PlayGrid();
  if (!grid) return;
  for (int x = 0; x < grid->GetColumnCount(); ++x) {
    for (int y = 0; y < grid->GetRowCount(x); ++y) {
      if (HexaScript* cell = grid->GetObj(x, y).get()) step(*cell);
    }
  }
}

// An address listed twice gets the step twice, in list order.
template <class Step>
void TutorialCellsPlayField::ForEachAddress(const Addresses& addresses, Step step) const {
  for (const TutorialCellAddress& address : addresses) {
    if (HexaScript* cell = GetHex(address.X, address.Y)) step(*cell);
  }
}

void TutorialCellsPlayField::ProcessCell(HexaScript& cell) const {
  if (GameLogic* logic = Logic()) logic->ProcessCell(&cell);
}

// Overwrites a source or target state too. Enabling later brings back only None or Set, so the
// attribute has to be set again.
void TutorialCellsPlayField::DisableCellKeepValue(HexaScript& cell) { cell.SetMyState(HexaState::Disabled); }

// Also shows a hidden cell. Only Disabled is replaced, so enabling a source or target keeps its
// role.
void TutorialCellsPlayField::EnableCellKeepValue(HexaScript& cell) {
  SetVisible(cell, true);
  if (cell.MyState() == HexaState::Disabled) cell.SetMyState(PlainState(cell));
}

// Leaves a disabled cell disabled, since Disabled is not an attribute state.
void TutorialCellsPlayField::UnsetAttributeKeepValue(HexaScript& cell) {
  if (IsAttributeState(cell.MyState())) cell.SetMyState(PlainState(cell));
}

// Enabled or not, the cell stays as it was: Disabled, source and target survive, and other states
// become None.
void TutorialCellsPlayField::ClearValueKeepEnable(HexaScript& cell) {
  cell.SetText("");
  const HexaState state = cell.MyState();
  if (!IsAttributeState(state) && state != HexaState::Disabled) cell.SetMyState(HexaState::None);
}

void TutorialCellsPlayField::SetVisible(HexaScript& cell, bool visible) {
  cell.SetIsVisible(visible);
  cell.gameObject()->SetActive(visible);
}

void TutorialCellsPlayField::DisableAllCells() { ForEachPlayCell(DisableCellKeepValue); }
void TutorialCellsPlayField::EnableAllCells() { ForEachPlayCell(EnableCellKeepValue); }
void TutorialCellsPlayField::SetAllCellsVisible(bool visible) {
  ForEachPlayCell([visible](HexaScript& cell) { SetVisible(cell, visible); });
}
void TutorialCellsPlayField::ClearAllCellValues() { ForEachPlayCell(ClearValueKeepEnable); }
void TutorialCellsPlayField::DisableCells(const Addresses& addresses) { ForEachAddress(addresses, DisableCellKeepValue); }
void TutorialCellsPlayField::EnableCells(const Addresses& addresses) { ForEachAddress(addresses, EnableCellKeepValue); }
void TutorialCellsPlayField::SetCellsVisible(const Addresses& addresses, bool visible) {
  ForEachAddress(addresses, [visible](HexaScript& cell) { SetVisible(cell, visible); });
}
void TutorialCellsPlayField::ClearCellValues(const Addresses& addresses) {
  ForEachAddress(addresses, ClearValueKeepEnable);
}
void TutorialCellsPlayField::ActivateCells(const Addresses& addresses) { EnableCells(addresses); }

// Each cell is finished before the next is written, so a later entry for the same address wins.
void TutorialCellsPlayField::PutCells(const Cells& cells) {
  for (const TutorialCellValue& cell : cells) {
    ActivateCell(cell.X, cell.Y);
    SetCellText(cell.X, cell.Y, cell.Value);
    if (HexaScript* hex = GetHex(cell.X, cell.Y)) ProcessCell(*hex);
  }
}

std::string TutorialCellsPlayField::GetCellText(int x, int y) {
  const HexaScript* cell = GetHex(x, y);
  return cell ? cell->Text() : std::string();
}

// Enabling comes first, because a cell still Disabled would be written while hidden or locked. A
// disabled "7" given an empty text goes from Disabled to Set, then to None. The state is settled
// before the rules engine sees the cell.
void TutorialCellsPlayField::SetCellText(int x, int y, const std::string& text) {
  HexaScript* cell = GetHex(x, y);
  if (!cell) return;
  EnableCellKeepValue(*cell);
  cell->SetText(text);
  if (!IsAttributeState(cell->MyState())) cell->SetMyState(text.empty() ? HexaState::None : HexaState::Set);
  ProcessCell(*cell);
}

// Unlike SetCellText, this neither enables the cell nor hands it to the rules engine.
void TutorialCellsPlayField::ClearCellText(int x, int y) {
  if (HexaScript* cell = GetHex(x, y)) ClearValueKeepEnable(*cell);
}

void TutorialCellsPlayField::ActivateCell(int x, int y) {
  if (HexaScript* cell = GetHex(x, y)) EnableCellKeepValue(*cell);
}

// Enabling is needed for its visibility; the state it leaves is replaced at once.
void TutorialCellsPlayField::SetSourceCells(const Addresses& addresses) {
  ForEachAddress(addresses, [](HexaScript& cell) {
    EnableCellKeepValue(cell);
    cell.SetMyState(HexaState::Source);
  });
}

void TutorialCellsPlayField::SetTargetCells(const Addresses& addresses) {
  ForEachAddress(addresses, [](HexaScript& cell) {
    EnableCellKeepValue(cell);
    cell.SetMyState(HexaState::TargetMutable);
  });
}

void TutorialCellsPlayField::UnsetAttributeCells(const Addresses& addresses) {
  ForEachAddress(addresses, UnsetAttributeKeepValue);
}
void TutorialCellsPlayField::UnsetAllAttributeCells() { ForEachPlayCell(UnsetAttributeKeepValue); }

void TutorialCellsPlayField::SetCellColors(const Addresses& addresses, const eng::Color& color) {
  ForEachAddress(addresses, [&color](HexaScript& cell) { cell.SetTemporaryColor(color); });
}
void TutorialCellsPlayField::ResetCellColors(const Addresses& addresses) {
  ForEachAddress(addresses, [](HexaScript& cell) { cell.ResetColor(); });
}
void TutorialCellsPlayField::ResetAllCellColors() {
  ForEachPlayCell([](HexaScript& cell) { cell.ResetColor(); });
}

}  // namespace qm
