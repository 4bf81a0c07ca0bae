#pragma once

// A play field for the tutorial's command machine over a real field of cells and the rules engine
// of a FakeGameLogicHost: cell members act on the cells as the play screen's adapter does, and the
// rest (text bars, keypad, mode, focus, music) is kept here for tests to read.

#include <optional>
#include <string>
#include <utility>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/tutorial/tutorial_play_field.h"
#include "testing/puzzle/game_logic_fakes_testing.h"

namespace qm::testing {

class FieldTutorialPlayField final : public ITutorialPlayField {
 public:
  explicit FieldTutorialPlayField(test_support::FakeGameLogicHost& host) : host_(host) {}

  std::string topText;
  bool topVisible = false;
  std::string bottomText;
  bool bottomVisible = false;
  std::string representation;
  std::string mode;
  std::optional<std::pair<int, int>> focus;
  bool lensVisible = true;
  // The tutorial music playing ("FANFARE" or "BACKGROUND"), empty when none.
  std::string music;
  bool musicCyclic = false;

  void DisableAllCells() override { ForEachPlayCell(Disable); }
  void EnableAllCells() override { ForEachPlayCell(Enable); }
  void SetAllCellsVisible(bool visible) override {
    ForEachPlayCell([visible](HexaScript& cell) { SetVisible(cell, visible); });
  }
  void ClearAllCellValues() override { ForEachPlayCell(ClearValue); }
  void DisableCells(const Addresses& a) override { ForEachAddress(a, Disable); }
  void EnableCells(const Addresses& a) override { ForEachAddress(a, Enable); }
  void SetCellsVisible(const Addresses& a, bool visible) override {
    ForEachAddress(a, [visible](HexaScript& cell) { SetVisible(cell, visible); });
  }
  void ClearCellValues(const Addresses& a) override { ForEachAddress(a, ClearValue); }
  void ActivateCells(const Addresses& a) override { EnableCells(a); }
  void PutCells(const Cells& cells) override {
    for (const auto& cell : cells) SetCellText(cell.X, cell.Y, cell.Value);
  }
  void WriteTutorialText(const std::string& text) override {
    topText = text;
    topVisible = true;
  }
  void ClearTutorialText() override { topText.clear(); }
  void ShowTopText() override { topVisible = true; }
  void HideTopText() override { topVisible = false; }
  void WriteBottomText(const std::string& text) override {
    bottomText = text;
    bottomVisible = true;
  }
  void ShowBottomText() override { bottomVisible = true; }
  void HideBottomText() override { bottomVisible = false; }
  void SwitchChoiceField(const std::string& code) override { representation = code; }
  void SwitchMode(const std::string& m) override { mode = m; }
  std::string GetCellText(int x, int y) override {
    HexaScript* cell = Hex(x, y);
    return cell ? cell->Text() : "";
  }
  void SetCellText(int x, int y, const std::string& text) override {
    HexaScript* cell = Hex(x, y);
    if (!cell) return;
    Enable(*cell);
    cell->SetText(text);
    if (!IsAttribute(cell->MyState())) cell->SetMyState(text.empty() ? HexaState::None : HexaState::Set);
    if (host_.logic) host_.logic->ProcessCell(cell);
  }
  void ClearCellText(int x, int y) override {
    if (HexaScript* cell = Hex(x, y)) ClearValue(*cell);
  }
  void ActivateCell(int x, int y) override {
    if (HexaScript* cell = Hex(x, y)) Enable(*cell);
  }
  void FocusCell(int x, int y) override {
    if (!Hex(x, y)) return;
    focus = {x, y};
    lensVisible = true;
  }
  void SetFocusLensVisible(bool visible) override {
    if (!visible) focus.reset();
    lensVisible = visible;
  }
  void ClearPlayFieldFocus() override {
    focus.reset();
    lensVisible = false;
  }
  void SetSourceCells(const Addresses& a) override { ForEachAddress(a, MakeAttribute<HexaState::Source>); }
  void SetTargetCells(const Addresses& a) override { ForEachAddress(a, MakeAttribute<HexaState::TargetMutable>); }
  void UnsetAttributeCells(const Addresses& a) override { ForEachAddress(a, UnsetAttribute); }
  void UnsetAllAttributeCells() override { ForEachPlayCell(UnsetAttribute); }
  void SetCellColors(const Addresses& a, const eng::Color& color) override {
    ForEachAddress(a, [&color](HexaScript& cell) { cell.SetTemporaryColor(color); });
  }
  void ResetCellColors(const Addresses& a) override { ForEachAddress(a, ResetColor); }
  void ResetAllCellColors() override { ForEachPlayCell(ResetColor); }
  void BeginMusic(const std::string& kind, bool cyclic) override {
    music = kind;
    musicCyclic = cyclic;
  }
  void EndMusic(const std::optional<std::string>& kind) override {
    music = kind == "FANFARE" && music == "FANFARE" ? "BACKGROUND" : "";
  }

 private:
  static bool IsAttribute(HexaState state) {
    return state == HexaState::Source || HexaScript::IsAnyTargetState(state);
  }
  static HexaState PlainState(const HexaScript& cell) {
    return cell.Text().empty() ? HexaState::None : HexaState::Set;
  }
  static void Disable(HexaScript& cell) { cell.SetMyState(HexaState::Disabled); }
  static void Enable(HexaScript& cell) {
    SetVisible(cell, true);
    if (cell.MyState() == HexaState::Disabled) cell.SetMyState(PlainState(cell));
  }
  static void UnsetAttribute(HexaScript& cell) {
    if (IsAttribute(cell.MyState())) cell.SetMyState(PlainState(cell));
  }
  static void ClearValue(HexaScript& cell) {
    cell.SetText("");
    if (!IsAttribute(cell.MyState()) && cell.MyState() != HexaState::Disabled) cell.SetMyState(HexaState::None);
  }
  static void SetVisible(HexaScript& cell, bool visible) {
    cell.SetIsVisible(visible);
    cell.gameObject()->SetActive(visible);
  }
  static void ResetColor(HexaScript& cell) { cell.ResetColor(); }
  template <HexaState State>
  static void MakeAttribute(HexaScript& cell) {
    Enable(cell);
    cell.SetMyState(State);
  }

  HexaScript* Hex(int x, int y) const {
    const CellGrid* grid = host_.playField ? host_.playField->HpArr() : nullptr;
    if (!grid || !grid->IndexExists(x, y)) return nullptr;
    return grid->GetObj(x, y).get();
  }
  template <class Step>
  void ForEachPlayCell(Step step) {
    const CellGrid* grid = host_.playField ? host_.playField->HpArr() : nullptr;
    if (!grid) return;
    for (int x = 0; x < grid->GetColumnCount(); ++x) {
      for (int y = 0; y < grid->GetRowCount(x); ++y) {
        if (HexaScript* cell = grid->GetObj(x, y).get()) step(*cell);
      }
    }
  }
  template <class Step>
  void ForEachAddress(const Addresses& addresses, Step step) {
    for (const auto& a : addresses) {
      if (HexaScript* cell = Hex(a.X, a.Y)) step(*cell);
    }
  }

  test_support::FakeGameLogicHost& host_;
};

}  // namespace qm::testing
