/*
 * Stands in for the tutorial's play field by turning commands into text lines and keeping a small
 * map of cell texts. Members that change texts do so before they call Record, which appends the
 * line and then runs the callback, so a callback sees the finished state. Reading a cell text
 * leaves no line.
 */
#pragma once

// A play field for the tutorial's command machine that only records: every call becomes one line
// ("DisableCells 1,2 3,4", "SetCellText 2,3 a"), and cell texts written through it can be read
// back. `onCall` runs after each recorded call, for tests that act from inside the machine.

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/tutorial/tutorial_play_field.h"

namespace qm::testing {

class FakeTutorialPlayField final : public ITutorialPlayField {
 public:
  std::vector<std::string> calls;
  // Keyed by x and y, holding only cells written and not cleared since. Take leaves it alone, so
  // texts outlive the recorded calls.
  std::map<std::pair<int, int>, std::string> texts;
  std::function<void(const std::string& call)> onCall;

  // The recorded calls since the last Take, which forgets them.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  void DisableAllCells() override { Record("DisableAllCells"); }
  void EnableAllCells() override { Record("EnableAllCells"); }
  void SetAllCellsVisible(bool visible) override { Record("SetAllCellsVisible " + Flag(visible)); }
  void ClearAllCellValues() override {
    texts.clear();
    Record("ClearAllCellValues");
  }
  void DisableCells(const Addresses& a) override { Record("DisableCells" + List(a)); }
  void EnableCells(const Addresses& a) override { Record("EnableCells" + List(a)); }
  void SetCellsVisible(const Addresses& a, bool visible) override { Record("SetCellsVisible" + List(a) + " " + Flag(visible)); }
  // Clearing a cell that has no text is harmless, and its address still appears in the line.
  void ClearCellValues(const Addresses& a) override {
    for (const auto& cell : a) texts.erase({cell.X, cell.Y});
    Record("ClearCellValues" + List(a));
  }
  void ActivateCells(const Addresses& a) override { Record("ActivateCells" + List(a)); }
  // Cells 2,3 with "a" and 4,5 with "b" give "PutCells 2,3=a 4,5=b". If an address comes twice,
  // the line shows both and the later text stays.
  void PutCells(const Cells& cells) override {
    std::string line = "PutCells";
    for (const auto& cell : cells) {
      texts[{cell.X, cell.Y}] = cell.Value;
      line += " " + Cell(cell.X, cell.Y) + "=" + cell.Value;
    }
    Record(line);
  }
  void WriteTutorialText(const std::string& text) override { Record("WriteTutorialText " + text); }
  void ClearTutorialText() override { Record("ClearTutorialText"); }
  void ShowTopText() override { Record("ShowTopText"); }
  void HideTopText() override { Record("HideTopText"); }
  void WriteBottomText(const std::string& text) override { Record("WriteBottomText " + text); }
  void ShowBottomText() override { Record("ShowBottomText"); }
  void HideBottomText() override { Record("HideBottomText"); }
  void SwitchChoiceField(const std::string& code) override { Record("SwitchChoiceField " + code); }
  void SwitchMode(const std::string& mode) override { Record("SwitchMode " + mode); }
  // An unknown cell and one holding an empty text both read as ""; look in texts to tell them
  // apart.
  std::string GetCellText(int x, int y) override {
    const auto found = texts.find({x, y});
    return found == texts.end() ? "" : found->second;
  }
  // An empty text is stored as an entry, whereas ClearCellText removes the entry.
  void SetCellText(int x, int y, const std::string& text) override {
    texts[{x, y}] = text;
    Record("SetCellText " + Cell(x, y) + " " + text);
  }
  void ClearCellText(int x, int y) override {
    texts.erase({x, y});
    Record("ClearCellText " + Cell(x, y));
  }
  void ActivateCell(int x, int y) override { Record("ActivateCell " + Cell(x, y)); }
  void FocusCell(int x, int y) override { Record("FocusCell " + Cell(x, y)); }
  void SetFocusLensVisible(bool visible) override { Record("SetFocusLensVisible " + Flag(visible)); }
  void ClearPlayFieldFocus() override { Record("ClearPlayFieldFocus"); }
  void SetSourceCells(const Addresses& a) override { Record("SetSourceCells" + List(a)); }
  void SetTargetCells(const Addresses& a) override { Record("SetTargetCells" + List(a)); }
  void UnsetAttributeCells(const Addresses& a) override { Record("UnsetAttributeCells" + List(a)); }
  void UnsetAllAttributeCells() override { Record("UnsetAllAttributeCells"); }
  void SetCellColors(const Addresses& a, const eng::Color& color) override {
    char rgba[64];
    // %g drops trailing zeros, so 1, 0.5, 0, 1 is written " 1,0.5,0,1". A float takes at most 12
    // characters this way, so the four with separators fit the buffer.
    std::snprintf(rgba, sizeof rgba, " %g,%g,%g,%g", color.r, color.g, color.b, color.a);
    Record("SetCellColors" + List(a) + rgba);
  }
  void ResetCellColors(const Addresses& a) override { Record("ResetCellColors" + List(a)); }
  void ResetAllCellColors() override { Record("ResetAllCellColors"); }
  void BeginMusic(const std::string& kind, bool cyclic) override { Record("BeginMusic " + kind + " " + Flag(cyclic)); }
  // A missing kind is recorded as "(none)", which keeps it distinct from an empty string.
  void EndMusic(const std::optional<std::string>& kind) override { Record("EndMusic " + kind.value_or("(none)")); }

 private:
  static std::string Flag(bool value) { return value ? "true" : "false"; }
  static std::string Cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  // Each address brings its own leading space, so callers append the result directly to the name:
  // two addresses give " 1,2 3,4", and an empty list leaves the bare name.
  static std::string List(const Addresses& addresses) {
    std::string out;
    for (const auto& a : addresses) out += " " + Cell(a.X, a.Y);
    return out;
  }
  // The line is taken by value, so the callback's argument stays valid even if it calls Take or
  // drives the play field again. Such nested calls are recorded after this one and run the
  // callback too, so a callback that always makes another call would never end.
  void Record(std::string line) {
    calls.push_back(line);
    if (onCall) onCall(line);
  }
};

}  // namespace qm::testing
