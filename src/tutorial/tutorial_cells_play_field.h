#pragma once

// The board half of the tutorial's play field: every member of ITutorialPlayField that acts on the
// cells of a play field's grid, whatever owns that grid. Addresses outside the grid, and places
// without a cell, are skipped without a word. The text bars, keypad, mode, focus and music are
// left to the subclass.

#include <string>

#include "src/puzzle/board/cell_ref.h"
#include "src/tutorial/tutorial_play_field.h"

namespace qm {

class GameLogic;
class HexaScript;

class TutorialCellsPlayField : public ITutorialPlayField {
 public:
  void DisableAllCells() override;
  void EnableAllCells() override;
  void SetAllCellsVisible(bool visible) override;
  void ClearAllCellValues() override;
  void DisableCells(const Addresses& addresses) override;
  void EnableCells(const Addresses& addresses) override;
  void SetCellsVisible(const Addresses& addresses, bool visible) override;
  void ClearCellValues(const Addresses& addresses) override;
  void ActivateCells(const Addresses& addresses) override;
  void PutCells(const Cells& cells) override;
  std::string GetCellText(int x, int y) override;
  void SetCellText(int x, int y, const std::string& text) override;
  void ClearCellText(int x, int y) override;
  void ActivateCell(int x, int y) override;
  void SetSourceCells(const Addresses& addresses) override;
  void SetTargetCells(const Addresses& addresses) override;
  void UnsetAttributeCells(const Addresses& addresses) override;
  void UnsetAllAttributeCells() override;
  void SetCellColors(const Addresses& addresses, const eng::Color& color) override;
  void ResetCellColors(const Addresses& addresses) override;
  void ResetAllCellColors() override;

 protected:
  // The play field's grid and its rules engine; either may be missing.
  virtual const CellGrid* PlayGrid() const = 0;
  virtual GameLogic* Logic() const = 0;

  // The cell at (x, y); null outside the grid or where none stands.
  HexaScript* GetHex(int x, int y) const;

 private:
  static void DisableCellKeepValue(HexaScript& cell);
  static void EnableCellKeepValue(HexaScript& cell);
  static void UnsetAttributeKeepValue(HexaScript& cell);
  static void ClearValueKeepEnable(HexaScript& cell);
  static void SetVisible(HexaScript& cell, bool visible);
  template <class Step>
  void ForEachPlayCell(Step step) const;
  template <class Step>
  void ForEachAddress(const Addresses& addresses, Step step) const;
  void ProcessCell(HexaScript& cell) const;
};

}  // namespace qm
