/*
 * Builds and refreshes one bar component whose widgets hang under two roots, one for play and one
 * for the creator. Data flows from the dispatcher into the widgets through the Refresh methods;
 * creator edits flow back through the change and click handlers, which write to the game logic,
 * the controller script or the working list. Two suppress flags keep a refresh from being taken
 * for a user's edit. Every popup has its own root, label and routine handle, so a running timer
 * can be stopped on its own. Widgets are held by raw pointer; only the number set dialog is owned
 * through a unique_ptr.
 */
#pragma once

// The target bar: the thin band directly above the play field. Its centre carries the target chip
// (the value being played in a ring, flanked by its neighbours in the target sequence). In play
// three small zones show the level of a generated game, the allowed-numbers code and the
// representation code, each explaining itself in a short-lived tooltip when tapped; in creator
// mode the band holds the creator's widgets instead: the working list's games, the value-only
// targets, the targeting mode, the number set and the representation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/game_modes.h"

namespace eng {
class Button;
class Dropdown;
class InputField;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class NumberSetConfiguratorPresenter;

class TargetInfoBarController final : public eng::Component {
 public:
  static constexpr int RepresentationWidgetVersion = 13;
  static constexpr int TargetChipWidgetVersion = 5;
  static constexpr eng::Color CountTextColor{0.165f, 0.165f, 0.165f, 1};
  // Painted on the open list of each dropdown that CreateRepresentationDropdown makes, so changing
  // it also recolours the game list and targeting mode popups.
  static constexpr eng::Color ReprPopupBackground{0.94f, 0.98f, 0.94f, 0.98f};
  static constexpr eng::Color ReprItemHighlight{0.78f, 0.92f, 0.38f, 0.85f};
  static constexpr float TooltipVisibleSeconds = 4;
  // Also the time a remove request stays open: the second tap counts as a confirmation only while
  // the hint is still showing, so a longer value widens that window too.
  static constexpr float GameListHintSeconds = 2.2f;

  TargetInfoBarController();
  // Defined out of line because numberSetConfigurator is a unique_ptr to a type only declared
  // here; destroying it needs the full type, which a defaulted destructor in this header would not
  // have.
  ~TargetInfoBarController() override;

  static TargetInfoBarController* EnsureOn(DispatcherScript* disp);
  static void SetBarVisible(DispatcherScript* disp, bool visible);
  static std::string FormatRepresentationTooltip(const std::string& code);
  static std::string FormatAllowedNumbersTooltip(const std::string& code);
  static std::string FormatLevelTooltip(int32_t level);

  void Build(DispatcherScript* disp);
  void Rebind(DispatcherScript* disp);
  void RefreshMode();
  void Refresh();
  void RefreshTargetChip();
  void RefreshLevelExpression();
  void RefreshAllowedNumbersWidget();
  // Depends on the allowed numbers as well as on the representation: a finite group code replaces
  // the player's text and locks the creator's dropdown. Call it again after either code changes.
  void RefreshRepresentationWidget();
  void RefreshCreatorTargetingWidgets();
  // Refills the dropdown from the working list, starting that list if needed. Outside creator
  // mode, or without a dispatcher, it only hides the zone.
  void RefreshGameListChips();

  // The zone taps, as their buttons call them.
  void OnLevelClicked();
  void OnAllowedNumbersClicked();
  void OnRepresentationClicked();

  // ---- read by tests ----
  eng::GameObject* PlayerRoot() const { return playerRoot; }
  eng::GameObject* EditorRoot() const { return editorRoot; }
  eng::GameObject* LevelZone() const { return levelExpressionRoot; }
  eng::UiText* LevelLabel() const { return levelExpressionLabel; }
  eng::UiText* AllowedNumbersLabel() const { return allowedNumbersPlayerLabel; }
  eng::UiText* RepresentationLabel() const { return representationPlayerLabel; }
  eng::GameObject* LevelTooltip() const { return levelTooltipRoot; }
  eng::GameObject* AllowedNumbersTooltip() const { return allowedNumbersTooltipRoot; }
  eng::GameObject* RepresentationTooltip() const { return representationTooltipRoot; }
  eng::RectTransform* TargetChip() const { return targetChipRect; }
  eng::UiText* TargetChipValue() const { return targetChipLabel; }
  eng::UiText* TargetChipLeft() const { return targetChipLeftLabel; }
  eng::UiText* TargetChipRight() const { return targetChipRightLabel; }
  eng::RectTransform* TargetChipSlot() const { return targetChipCurrentSlot; }
  eng::Dropdown* GameListDropdown() const { return gameListDropdown; }
  eng::Button* GameListRemoveButton() const { return gameListRemoveButton; }
  eng::GameObject* GameListHint() const { return gameListHintRoot; }
  eng::UiText* GameListHintLabel() const { return gameListHintLabel; }
  eng::InputField* CreatorTargetValuesInput() const { return creatorTargetValuesInput; }
  eng::GameObject* CreatorTargetValuesZone() const { return creatorTargetValuesZone; }
  eng::Dropdown* TargetingModeDropdown() const { return creatorTargetingModeDropdown; }
  eng::Button* AllowedNumbersEditorButton() const { return allowedNumbersEditorButton; }
  eng::UiText* AllowedNumbersEditorLabel() const { return allowedNumbersEditorLabel; }
  eng::Dropdown* RepresentationDropdown() const { return representationEditorDropdown; }
  eng::RectTransform* RepresentationTemplate() const { return representationEditorTemplateRt; }
  // Runs parallel to the dropdown's options: the code at position i is what choosing option i
  // applies.
  const std::vector<std::string>& RepresentationDropdownCodes() const { return representationDropdownCodes; }
  // Null until the creator first taps the number set zone; from then on the same dialog object is
  // shown again.
  NumberSetConfiguratorPresenter* NumberSetDialog() const { return numberSetConfigurator.get(); }
  float BarHeight() const;
  float CaptionSize() const;
  // Small screens would draw captions and the chip's neighbours too small to read: at least this
  // many canvas units, while the bar is tall enough.
  float ReadableFontSize() const;

  void Update() override;
  void OnDisable() override;

 private:
  // Selects the root, label and hide routine of one of the three code tooltips. The game list hint
  // is not among them and keeps its own three fields.
  enum class Tip { Level, AllowedNumbers, Representation };

  void ApplyLayout();
  void ApplyBarColor();
  void BuildWidgets();
  void BuildPlayerWidgets();
  void BuildEditorWidgets();
  void EnsureWidgetStructure();
  bool WidgetStructureCurrent() const;
  void EnsureTargetChip();
  void LayoutChipChildren(float padX, float leftW, float slotW, float slotH, float rightW);
  void RefreshAllWidgets();
  float AppWidth() const;
  float TargetZoneWidth() const;
  bool IsCreator() const;
  FieldSessionMode SessionMode() const;
  std::string AllowedNumbersCode() const;
  std::string RepresentationCode() const;
  int32_t CurrentLevel() const;

  // The anchors argument is a plain function pointer, so it takes a static layout function or a
  // lambda without captures, while onClick may capture. The background and button are handed back
  // through the last two parameters.
  eng::RectTransform* BuildZone(eng::RectTransform* parent, const std::string& name, void (*anchors)(eng::RectTransform*),
                                std::function<void()> onClick, eng::UiImage*& background, eng::Button** button);
  eng::UiText* BuildZoneLabel(eng::RectTransform* zone, const std::string& name);
  // Returns the popup's root and hands its label back through the reference. The game list hint is
  // built with it too and then gets its own pivot and size.
  eng::GameObject* BuildCodeTooltip(eng::RectTransform* anchorParent, const std::string& name, bool openTowardRight,
                                    eng::UiText*& label);
  // Returns a reference to the member pointer itself, so a caller can store a new root through it;
  // TooltipLabel returns only a copy of its pointer.
  eng::GameObject*& TooltipRoot(Tip tip);
  eng::UiText* TooltipLabel(Tip tip) const;
  eng::RoutineHandle& TooltipRoutine(Tip tip);
  bool TooltipVisible(Tip tip);
  void ToggleTooltip(Tip tip);
  void ShowTooltip(Tip tip);
  void HideTooltip(Tip tip);
  void HideAllTooltips();
  eng::Routine HideTooltipAfterDelay(Tip tip);

  // ---- creator widgets ----
  eng::Dropdown* CreateRepresentationDropdown(eng::RectTransform* parent, const std::string& name,
                                              std::function<void(int)> onChanged, eng::RectTransform*& listTemplate);
  void ApplyCodeDropdownLayout(eng::Dropdown* dropdown, eng::RectTransform* listTemplate, int optionCount);
  void CreateCreatorTargetValuesInput(eng::RectTransform* parent, const std::string& name);
  void OnGameListDropdownChanged(int index);
  void OnGameListAddGame();
  void OnGameListRemoveClicked();
  void DoRemoveWorkingListGame();
  void OnCreatorTargetValuesChanged(const std::string& text);
  void OnCreatorTargetingModeDropdownChanged(int index);
  void OnAllowedNumbersEditorClicked();
  void OnRepresentationDropdownChanged(int index);
  // Stores the board in whichever slot is selected at the time of the call, so it must run before
  // the selection moves.
  void SyncBoardIntoSelectedSlot();
  void FlushCreatorValueOnlyTargetsFromInput();
  void LoadWorkingListSelectedToField();
  void ShowGameListHint(const std::string& text);
  eng::Routine HideGameListHintAfterDelay();

  // Not owned. Handlers test it before use, or reach it through a helper that does.
  DispatcherScript* disp = nullptr;
  eng::RectTransform* barRect = nullptr;
  eng::UiImage* barBackground = nullptr;
  eng::RectTransform* targetChipRect = nullptr;
  eng::RectTransform* targetChipCurrentSlot = nullptr;
  eng::UiImage* targetChipIcon = nullptr;
  eng::UiText* targetChipLabel = nullptr;
  eng::UiText* targetChipLeftLabel = nullptr;
  eng::UiText* targetChipRightLabel = nullptr;
  int builtTargetChipWidgetVersion = 0;
  eng::GameObject* playerRoot = nullptr;
  eng::GameObject* editorRoot = nullptr;
  eng::GameObject* levelExpressionRoot = nullptr;
  eng::UiText* levelExpressionLabel = nullptr;
  eng::Button* levelExpressionButton = nullptr;
  eng::GameObject* levelTooltipRoot = nullptr;
  eng::UiText* levelTooltipLabel = nullptr;
  eng::RoutineHandle levelTooltipHideRoutine;
  eng::RoutineHandle allowedNumbersTooltipHideRoutine;
  eng::RoutineHandle representationTooltipHideRoutine;
  eng::UiText* allowedNumbersPlayerLabel = nullptr;
  eng::Button* allowedNumbersPlayerButton = nullptr;
  eng::UiImage* playerAllowedNumbersBg = nullptr;
  eng::UiImage* playerRepresentationBg = nullptr;
  eng::UiImage* playerLevelBg = nullptr;
  eng::UiImage* editorAllowedNumbersBg = nullptr;
  eng::UiImage* editorRepresentationBg = nullptr;
  eng::UiImage* editorTargetingModeBg = nullptr;
  eng::UiImage* editorValuesBg = nullptr;
  eng::GameObject* allowedNumbersTooltipRoot = nullptr;
  eng::UiText* allowedNumbersTooltipLabel = nullptr;
  eng::Button* allowedNumbersEditorButton = nullptr;
  eng::UiText* allowedNumbersEditorLabel = nullptr;
  std::unique_ptr<NumberSetConfiguratorPresenter> numberSetConfigurator;
  eng::UiText* representationPlayerLabel = nullptr;
  eng::Button* representationPlayerButton = nullptr;
  eng::GameObject* representationTooltipRoot = nullptr;
  eng::UiText* representationTooltipLabel = nullptr;
  eng::Dropdown* representationEditorDropdown = nullptr;
  eng::RectTransform* representationEditorTemplateRt = nullptr;
  // Replaced together with the dropdown's options in RefreshRepresentationWidget; if the two
  // drifted apart, a choice would apply the wrong code.
  std::vector<std::string> representationDropdownCodes;
  int builtRepresentationWidgetVersion = 0;
  eng::GameObject* creatorTargetValuesZone = nullptr;
  eng::InputField* creatorTargetValuesInput = nullptr;
  eng::Dropdown* creatorTargetingModeDropdown = nullptr;
  eng::RectTransform* creatorTargetingModeTemplateRt = nullptr;
  eng::GameObject* gameListChipsZone = nullptr;
  eng::Dropdown* gameListDropdown = nullptr;
  eng::RectTransform* gameListDropdownTemplateRt = nullptr;
  eng::Button* gameListRemoveButton = nullptr;
  eng::GameObject* gameListHintRoot = nullptr;
  eng::UiText* gameListHintLabel = nullptr;
  eng::RoutineHandle gameListHintHideRoutine;
  // Guards only the game list dropdown. It is separate from suppressCallback, so a refill of the
  // list does not silence the other creator widgets.
  bool suppressGameListDropdownCallback = false;
  // Shared by the value input, the targeting mode and the representation. It is a plain flag and
  // not a counter, so a refresh nested inside another would clear it early.
  bool suppressCallback = false;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  bool pendingCaptionLayoutRefresh = false;
};

}  // namespace qm
