#pragma once

// A play field for the tutorial's command machine over a real field of cells and the rules engine
// of a FakeGameLogicHost: the cell members are the play screen adapter's own, and the rest (text
// bars, keypad, mode, focus, music) is kept here for tests to read.

#include <optional>
#include <string>
#include <utility>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/tutorial/tutorial_cells_play_field.h"
#include "testing/puzzle/game_logic_fakes_testing.h"

namespace qm::testing {

class FieldTutorialPlayField final : public TutorialCellsPlayField {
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
  void FocusCell(int x, int y) override {
    if (!GetHex(x, y)) return;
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
  void BeginMusic(const std::string& kind, bool cyclic) override {
    music = kind;
    musicCyclic = cyclic;
  }
  void EndMusic(const std::optional<std::string>& kind) override {
    music = kind == "FANFARE" && music == "FANFARE" ? "BACKGROUND" : "";
  }

 protected:
  const CellGrid* PlayGrid() const override { return host_.playField ? host_.playField->HpArr() : nullptr; }
  GameLogic* Logic() const override { return host_.logic.get(); }

 private:
  test_support::FakeGameLogicHost& host_;
};

}  // namespace qm::testing
