#pragma once

// The game message bar, between the awards bar and the target bar. In the play-like modes it shows
// one read-only line (the competition status while a competition runs, else the game's message),
// scrolled by two edge zones when it does not fit; while a game list is played a dropdown shows the
// position in the list. In creator mode the band is a one-line input for the game's message.

#include <optional>
#include <string>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "src/bars/bar_text_line.h"

namespace eng {
class Dropdown;
class UiImage;
}  // namespace eng

namespace qm {

class DispatcherScript;
class Game;

class GameMessageBarController final : public eng::Component {
 public:
  static constexpr eng::Color EdgeZoneTint{0, 0, 0, 0.12f};
  static constexpr int TextAreaStructureVersion = 14;

  static GameMessageBarController* EnsureOn(DispatcherScript* disp);
  static void SetBarVisible(DispatcherScript* disp, bool visible);

  void Build(DispatcherScript* disp);
  void Rebind(DispatcherScript* disp);
  void RefreshMode();
  void RefreshFromGame();
  void SetCompetitionStatus(std::optional<std::string> statusOrNull);
  void SetGameListProgress(std::optional<std::string> progressOrNull);
  void SetGameListStatus(std::optional<std::string> statusOrNull);
  void OnInputChanged(const std::string& value);
  void OnProgressDropdownChanged(int index);
  // The edge zones: one step forward or back.
  void ScrollReadOnly(bool forward);

  const BarScrollLine& ReadOnlyLine() const { return line; }
  const BarTextInput& Editor() const { return editor; }
  eng::GameObject* ProgressRoot() const { return progressRoot; }
  eng::Dropdown* ProgressDropdown() const { return progressDropdown; }
  eng::RectTransform* ProgressTemplate() const { return progressDropdownTemplateRt; }

  void Update() override;
  void LateUpdate() override;

 private:
  void ApplyLayout();
  void ApplyBarColor();
  void EnsureTextAreaStructure();
  void BuildPlayerArea();
  void BuildEditorArea();
  void RefreshProgressDropdown(int selectedIndex, int total);
  void RefreshMessageFit();
  void PlayerFit();
  void EditorFit();
  Game* CurrentGame() const;
  std::string PlaceholderText() const;

  DispatcherScript* disp = nullptr;
  eng::RectTransform* barRect = nullptr;
  eng::UiImage* barBackground = nullptr;
  eng::GameObject* playerRoot = nullptr;
  eng::GameObject* editorRoot = nullptr;
  BarScrollLine line;
  BarTextInput editor;
  bool suppressCallback = false;
  bool pendingFitRefresh = false;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  std::optional<std::string> competitionStatusOverride;
  int builtTextAreaStructureVersion = 0;
  eng::GameObject* progressRoot = nullptr;
  eng::Dropdown* progressDropdown = nullptr;
  eng::RectTransform* progressDropdownTemplateRt = nullptr;
  bool suppressProgressDropdownCallback = false;
};

}  // namespace qm
