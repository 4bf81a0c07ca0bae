#pragma once

// What the tutorial's command machine drives: the play field's cells, the two tutorial text bars,
// the keypad's representation, the play/create mode, the editing focus and the tutorial music.
// Addresses outside the board are the implementation's to skip.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "src/tutorial/tutorial_program.h"

namespace qm {

class ITutorialPlayField {
 public:
  using Addresses = std::vector<TutorialCellAddress>;
  using Cells = std::vector<TutorialCellValue>;

  virtual ~ITutorialPlayField() = default;

  // Every play cell disabled (sources and targets too); texts stay.
  virtual void DisableAllCells() = 0;
  // Every play cell shown; a disabled one becomes a plain cell again.
  virtual void EnableAllCells() = 0;
  virtual void SetAllCellsVisible(bool visible) = 0;
  virtual void ClearAllCellValues() = 0;
  virtual void DisableCells(const Addresses& addresses) = 0;
  virtual void EnableCells(const Addresses& addresses) = 0;
  virtual void SetCellsVisible(const Addresses& addresses, bool visible) = 0;
  virtual void ClearCellValues(const Addresses& addresses) = 0;
  virtual void ActivateCells(const Addresses& addresses) = 0;
  virtual void PutCells(const Cells& cells) = 0;
  virtual void WriteTutorialText(const std::string& text) = 0;
  // Empties the top bar's text; its visibility stays.
  virtual void ClearTutorialText() = 0;
  virtual void ShowTopText() = 0;
  virtual void HideTopText() = 0;
  virtual void WriteBottomText(const std::string& text) = 0;
  virtual void ShowBottomText() = 0;
  virtual void HideBottomText() = 0;
  virtual void SwitchChoiceField(const std::string& representationCode) = 0;
  // "play" or "edit".
  virtual void SwitchMode(const std::string& mode) = 0;
  virtual std::string GetCellText(int x, int y) = 0;
  virtual void SetCellText(int x, int y, const std::string& text) = 0;
  // Empties a cell after a wrong answer.
  virtual void ClearCellText(int x, int y) = 0;
  // Shows one cell and undoes its disabled state.
  virtual void ActivateCell(int x, int y) = 0;
  virtual void FocusCell(int x, int y) = 0;
  virtual void SetFocusLensVisible(bool visible) = 0;
  virtual void ClearPlayFieldFocus() = 0;
  virtual void SetSourceCells(const Addresses& addresses) = 0;
  virtual void SetTargetCells(const Addresses& addresses) = 0;
  // Source and target cells back to plain cells.
  virtual void UnsetAttributeCells(const Addresses& addresses) = 0;
  virtual void UnsetAllAttributeCells() = 0;
  virtual void SetCellColors(const Addresses& addresses, const eng::Color& color) = 0;
  virtual void ResetCellColors(const Addresses& addresses) = 0;
  virtual void ResetAllCellColors() = 0;
  // "FANFARE" or "BACKGROUND", looping when cyclic.
  virtual void BeginMusic(const std::string& kind, bool cyclic) = 0;
  // Stops the fanfare, or all tutorial music for any other kind or none.
  virtual void EndMusic(const std::optional<std::string>& kind) = 0;
};

}  // namespace qm
