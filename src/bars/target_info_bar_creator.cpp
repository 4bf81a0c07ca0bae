// The creator widgets of the target bar: they edit the game being created and the creator's
// working list through the rules engine and the play-screen controller; none persists anything.
#include <algorithm>
#include <utility>

#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/bar_text_line.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/bars/target_info_bar_layout.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/number_set_configurator_presenter.h"
#include "src/shell/screen_settings.h"

namespace qm {

namespace {

using Fit = GameMessageBarTextFit;
using Layout = TargetInfoBarLayout;

// A non-null result proves that both the dispatcher and its controller script exist. Callers rely
// on this when they use disp after testing only the returned logic.
GameLogic* CreatorLogic(const DispatcherScript* disp) {
  return disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
}

void StyleCaption(eng::UiText* label, float size, eng::HorizontalAlignment alignment) {
  Fit::ApplyRepresentationCaptionStyle(label, {alignment, eng::VerticalAlignment::Middle}, size);
}

// Makes a bare zone for widgets that bring their own input handling. Zones that are themselves a
// button go through BuildZone instead.
eng::RectTransform* CreateZone(eng::RectTransform* parent, const char* name, void (*anchors)(eng::RectTransform*)) {
  eng::RectTransform* zone = eng::CreateUiObject(name, parent);
  zone->gameObject()->layer = 5;
  anchors(zone);
  return zone;
}

}  // namespace

// Needs barRect to exist, since everything hangs below it. The handlers capture this, and the
// widgets get no content here: options, captions and values arrive with the Refresh methods.
void TargetInfoBarController::BuildEditorWidgets() {
  eng::RectTransform* root = PlaceStretched(eng::CreateUiObject("EditorRoot", barRect), {0, 0}, {1, 1});
  root->gameObject()->layer = 5;
  editorRoot = root->gameObject();

  // The working list's games.
  eng::RectTransform* chips = CreateZone(root, "GameListChipsZone", &Layout::ApplyGameListChipsZoneAnchors);
  gameListChipsZone = chips->gameObject();
  auto* chipsBg = gameListChipsZone->AddComponent<eng::UiImage>();
  chipsBg->SetColor(Layout::WidgetZoneBackgroundColor);
  // The dropdown takes the left 70% of the zone and the remove button starts at 72%. In a zone 200
  // units wide that gives 140 for the dropdown, a gap of 4 and 56 for the button.
  eng::RectTransform* host = PlaceStretched(eng::CreateUiObject("GameListDropdownHost", chips), {0, 0}, {0.70f, 1});
  gameListDropdown = CreateRepresentationDropdown(host, "GameListDropdown",
                                                  [this](int index) { OnGameListDropdownChanged(index); },
                                                  gameListDropdownTemplateRt);
  eng::RectTransform* remove = PlaceStretched(eng::CreateUiObject("GameListRemove", chips), {0.72f, 0.08f}, {1, 0.92f});
  auto* removeImage = remove->gameObject()->AddComponent<eng::UiImage>();
  removeImage->SetColor({1, 1, 1, 0.72f});
  gameListRemoveButton = remove->gameObject()->AddComponent<eng::Button>();
  gameListRemoveButton->SetTargetGraphic(removeImage);
  gameListRemoveButton->SetTransition(eng::Selectable::Transition::None);
  gameListRemoveButton->OwnSubscription(gameListRemoveButton->onClick.Connect([this] { OnGameListRemoveClicked(); }));
  auto* removeLabel = PlaceStretched(eng::CreateUiObject("RemoveLabel", remove), {0, 0}, {1, 1})
                          ->gameObject()
                          ->AddComponent<eng::UiText>();
  Fit::ApplyBaseTextStyle(removeLabel);
  removeLabel->SetRaycastTarget(false);
  removeLabel->SetText("\xC3\x97");
  removeLabel->SetFontStyle(eng::FontStyle::Bold);
  removeLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  removeLabel->SetColor(KolvuUiTheme::ButtonText);
  removeLabel->SetAutoSize(false);
  // The sign never shrinks below 16 even when captions do: a caption size of 11 gives 16 here,
  // while 20 stays 20.
  removeLabel->SetFontSize(std::max(CaptionSize(), 16.0f));
  gameListHintRoot = BuildCodeTooltip(chips, "GameListHint", true, gameListHintLabel);
  // The shared tooltip builder is adjusted for the hint: with the pivot at its top left corner, it
  // grows to the right and downwards when its size changes. The width of 220 is only a start, as
  // ShowGameListHint sets it anew for each text.
  eng::RectTransform* hint = eng::RectTransform::Of(gameListHintRoot);
  hint->SetPivot({0, 1});
  hint->SetSizeDelta({220, 44});

  // Value-only targets.
  eng::RectTransform* values = CreateZone(root, "CreatorTargetValuesZone", &Layout::ApplyCreatorTargetValuesZoneAnchors);
  creatorTargetValuesZone = values->gameObject();
  CreateCreatorTargetValuesInput(values, "CreatorTargetValuesInput");

  eng::RectTransform* mode =
      CreateZone(root, "CreatorTargetingModeZone", &Layout::ApplyCreatorTargetingModeZoneAnchors);
  creatorTargetingModeDropdown = CreateRepresentationDropdown(
      mode, "CreatorTargetingModeDropdown", [this](int index) { OnCreatorTargetingModeDropdownChanged(index); },
      creatorTargetingModeTemplateRt);
  // The dropdown's own image doubles as the zone background, so no second graphic is added. The
  // pointer is null if the dropdown carries no image.
  editorTargetingModeBg = creatorTargetingModeDropdown->GetComponent<eng::UiImage>();

  // The number set is chosen in a dialog and not from a list, so this zone is a button with a
  // label where its neighbours hold dropdowns.
  eng::RectTransform* allowed = BuildZone(root, "AllowedNumbersZone", &Layout::ApplyAllowedNumbersZoneAnchors,
                                          [this] { OnAllowedNumbersEditorClicked(); }, editorAllowedNumbersBg,
                                          &allowedNumbersEditorButton);
  allowedNumbersEditorLabel = BuildZoneLabel(allowed, "AllowedNumbersEditorLabel");
  allowedNumbersEditorLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);

  eng::RectTransform* repr = CreateZone(root, "RepresentationZone", &Layout::ApplyRepresentationZoneAnchors);
  representationEditorDropdown = CreateRepresentationDropdown(
      repr, "RepresentationDropdown", [this](int index) { OnRepresentationDropdownChanged(index); },
      representationEditorTemplateRt);
  editorRepresentationBg = representationEditorDropdown->GetComponent<eng::UiImage>();
  // Starts hidden, and nothing in this function shows it again, so player widgets are not covered
  // while the bar is still being set up.
  editorRoot->SetActive(false);
}

// Takes the dialog scaffold's dropdown and restyles it to fit a thin band. The caption, arrow and
// template are each tested first, so a dropdown lacking one of them still comes back usable with
// the rest styled.
eng::Dropdown* TargetInfoBarController::CreateRepresentationDropdown(eng::RectTransform* parent, const std::string& name,
                                                                     std::function<void(int)> onChanged,
                                                                     eng::RectTransform*& listTemplate) {
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  eng::Dropdown* dropdown = KolvuUgUiDialogScaffold::CreateDropdown(parent, name, m, std::move(onChanged), listTemplate,
                                                                     nullptr);
  PlaceStretched(eng::RectTransform::Of(dropdown->gameObject()), {0, 0}, {1, 1}, 1, 1, 1, 1);
  if (auto* face = dropdown->GetComponent<eng::UiImage>()) face->SetColor(Layout::WidgetZoneBackgroundColor);
  if (eng::UiText* caption = dropdown->captionText()) {
    // The inset of 14 on the right keeps long captions clear of the arrow, which is 12 wide and
    // sits 2 in from the edge.
    PlaceStretched(caption->rectTransform(), {0, 0}, {1, 1}, 3, 0, 14, 0);
    StyleCaption(caption, Fit::RepresentationCodeFontSize(), eng::HorizontalAlignment::Left);
  }
  if (eng::GameObject* arrow = dropdown->gameObject()->FindChild("Arrow")) {
    eng::RectTransform* arrowRt = eng::RectTransform::Of(arrow);
    arrowRt->SetAnchorMin({1, 0.5f});
    arrowRt->SetAnchorMax({1, 0.5f});
    arrowRt->SetPivot({1, 0.5f});
    arrowRt->SetSizeDelta({12, 12});
    arrowRt->SetAnchoredPosition({-2, 0});
    if (auto* glyph = arrow->GetComponent<eng::UiText>()) {
      glyph->SetText("\xE2\x96\xBC");
      glyph->SetFontSize(11);
      glyph->SetColor(KolvuUiTheme::ButtonText);
      glyph->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
      glyph->SetRaycastTarget(false);
    }
  }
  if (listTemplate) {
    if (auto* bg = listTemplate->GetComponent<eng::UiImage>()) bg->SetColor(ReprPopupBackground);
  }
  // There are no options yet, so one row is assumed. Each refresh repeats the layout with the real
  // count, because the popup's height depends on it.
  ApplyCodeDropdownLayout(dropdown, listTemplate, 1);
  return dropdown;
}

// Sizes the popup for a given number of rows. It must run after every change of the options and of
// the caption size, since the row height comes from the latter and nothing here is recomputed on
// its own.
void TargetInfoBarController::ApplyCodeDropdownLayout(eng::Dropdown* dropdown, eng::RectTransform* listTemplate,
                                                      int optionCount) {
  if (!dropdown || !listTemplate) return;
  const float f = CaptionSize();
  const float h = Fit::RepresentationDropdownItemHeight(f);
  // The popup's top right corner is pinned near the dropdown's bottom right corner, so it opens
  // downwards and any extra width goes to the left. The offset of 2 lets it overlap the dropdown
  // slightly.
  listTemplate->SetAnchorMin({1, 0});
  listTemplate->SetAnchorMax({1, 0});
  listTemplate->SetPivot({1, 1});
  listTemplate->SetAnchoredPosition({0, 2});
  // The widest of three needs wins. With a dropdown 60 wide and a caption size of 20 they are 108,
  // 60 + 36 = 96 and 20 * 4 * 0.55 + 24 = 68, so the popup is 108 wide; a dropdown 100 wide makes
  // it 136.
  const float width = std::max({108.0f, eng::RectTransform::Of(dropdown->gameObject())->rect().width + 36,
                                f * 4 * 0.55f + 24});
  // With rows 30 high, three options give 3 * 30 + 4 = 94. A count of zero is still given the
  // height of one row, so the popup cannot collapse.
  listTemplate->SetSizeDelta({width, h * static_cast<float>(std::max(optionCount, 1)) + 4});
  Fit::ApplyRepresentationDropdownItemStyle(dropdown->itemText(),
                                            {eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle}, f);
  // The row and the content below use the same height h as the popup, so the rows fill it exactly
  // but for the 4 spare units.
  if (eng::GameObject* item = listTemplate->gameObject()->Find("Viewport/Content/Item")) {
    eng::RectTransform::Of(item)->SetSizeWithCurrentAnchors(eng::Axis::Vertical, h);
  }
  if (eng::GameObject* content = listTemplate->gameObject()->Find("Viewport/Content")) {
    eng::RectTransform::Of(content)->SetSizeWithCurrentAnchors(eng::Axis::Vertical,
                                                               h * static_cast<float>(optionCount));
  }
}

void TargetInfoBarController::CreateCreatorTargetValuesInput(eng::RectTransform* parent, const std::string& name) {
  BarTextInput input = BarTextInput::Build(parent, {name, "TextArea"}, 1, 3, KolvuUiTheme::ButtonText);
  creatorTargetValuesInput = input.input;
  if (!creatorTargetValuesInput) return;
  // Uses the image the input was built with, if there is one, and adds one only when it is absent,
  // so the field has a single background to colour.
  if (auto* bg = input.root->GetComponent<eng::UiImage>()) {
    editorValuesBg = bg;
  } else {
    editorValuesBg = input.root->gameObject()->AddComponent<eng::UiImage>();
  }
  editorValuesBg->SetColor(Layout::WidgetZoneBackgroundColor);
  editorValuesBg->SetRaycastTarget(true);
  creatorTargetValuesInput->SetCharacterLimit(120);
  StyleCaption(input.text, CaptionSize(), eng::HorizontalAlignment::Left);
  if (input.placeholder) input.placeholder->SetText("");
  // Serves both typing and the end of editing. It ignores the event's argument and reads the field
  // itself, so both paths apply what the field holds at that moment; leaving the field applies the
  // last text once more.
  const auto changed = [this](const std::string&) {
    if (creatorTargetValuesInput) OnCreatorTargetValuesChanged(creatorTargetValuesInput->text());
  };
  creatorTargetValuesInput->OwnSubscription(creatorTargetValuesInput->onValueChanged.Connect(changed));
  creatorTargetValuesInput->OwnSubscription(creatorTargetValuesInput->onEndEdit.Connect(changed));
}

// ---- list chips ----

void TargetInfoBarController::RefreshGameListChips() {
  EnsureWidgetStructure();
  if (!gameListChipsZone) return;
  if (!disp) {
    gameListChipsZone->SetActive(false);
    return;
  }
  const bool creator = IsCreator();
  gameListChipsZone->SetActive(creator);
  if (!creator || !gameListDropdown) return;
  GameListWorkingBuffer& working = disp->GameListWorking;
  working.EnsureStarted();
  const int n = working.Count();
  // A negative SelectedIndex means nothing is selected; the dropdown needs a valid index, so the
  // first entry is shown then.
  const int s = std::max(working.SelectedIndex, 0);
  suppressGameListDropdownCallback = true;
  std::vector<std::string> options;
  for (int i = 1; i <= n; ++i) options.push_back(std::to_string(i));
  // The entry for adding a game comes last, at index n. With three games the options are 1, 2, 3
  // and the add entry at index 3, which is how OnGameListDropdownChanged recognises it.
  options.push_back(HexLocalization::Get(GameListWorkingBuffer::AddGameOptionLabel()));
  gameListDropdown->ClearOptions();
  gameListDropdown->AddOptions(options);
  gameListDropdown->SetValueWithoutNotify(s);
  gameListDropdown->RefreshShownValue();
  ApplyCodeDropdownLayout(gameListDropdown, gameListDropdownTemplateRt, n + 1);
  if (eng::UiText* caption = gameListDropdown->captionText()) {
    StyleCaption(caption, CaptionSize(), eng::HorizontalAlignment::Center);
    // Set by hand so that it is a number in each case. With an empty list the only option is the
    // add entry, and the caption would otherwise show its long label; here it reads 1.
    caption->SetText(std::to_string(s + 1));
    caption->ForceMeshUpdate();
  }
  suppressGameListDropdownCallback = false;
  if (gameListRemoveButton) gameListRemoveButton->SetInteractable(n > 0);
}

// Slots are counted from 0 here though the options read from 1. An index at or past the count is
// the add entry, and choosing the slot already selected only rebuilds the list.
void TargetInfoBarController::OnGameListDropdownChanged(int index) {
  if (suppressGameListDropdownCallback || !disp) return;
  GameListWorkingBuffer& working = disp->GameListWorking;
  working.EnsureStarted();
  if (index >= working.Count()) {
    OnGameListAddGame();
    return;
  }
  if (index != working.SelectedIndex) {
    // The order matters: the board still shows the old slot's game, so it is stored before Select
    // moves the index. The other way round, the old board would overwrite the newly chosen game.
    SyncBoardIntoSelectedSlot();
    if (!working.Select(index)) return;
    LoadWorkingListSelectedToField();
  }
  RefreshGameListChips();
}

// Brings the current game up to date in steps, first the typed values, then the board, then the
// solution or state, and only then copies it into the list. Storing earlier would lose whatever
// had not been gathered yet. With nothing selected it leaves the list alone.
void TargetInfoBarController::SyncBoardIntoSelectedSlot() {
  GameLogic* logic = CreatorLogic(disp);
  if (!logic) return;
  GameListWorkingBuffer& working = disp->GameListWorking;
  working.EnsureStarted();
  if (working.SelectedIndex < 0) return;
  FlushCreatorValueOnlyTargetsFromInput();
  logic->SyncGameFromPlayField();
  logic->CaptureSolutionOrStateIntoCurrentGame();
  working.ReplaceSelected(logic->CurrentGame());
}

// Restarts the creator with the selected game, or with an empty one when nothing is selected. The
// preset is a copy and not a pointer into the list, so the list entry must be updated through
// SyncBoardIntoSelectedSlot. Both pending fields are set before the mode switch so that they are
// in place when it runs.
void TargetInfoBarController::LoadWorkingListSelectedToField() {
  if (!disp) return;
  const Game* selected = disp->GameListWorking.GetSelected();
  disp->PendingPresetGame = selected ? *selected : Game();
  disp->PendingEnterShowSolutionMode = false;
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Hexcreator);
}

// Gathers the board just as SyncBoardIntoSelectedSlot does, but hands the game to TryAddNewGame
// and so also works with no slot selected. On refusal the board is not reloaded, and the reason
// appears in the hint.
void TargetInfoBarController::OnGameListAddGame() {
  GameLogic* logic = CreatorLogic(disp);
  if (!logic) return;
  FlushCreatorValueOnlyTargetsFromInput();
  logic->SyncGameFromPlayField();
  logic->CaptureSolutionOrStateIntoCurrentGame();
  std::string errorKey;
  if (disp->GameListWorking.TryAddNewGame(logic->CurrentGame(), errorKey)) {
    LoadWorkingListSelectedToField();
  } else {
    ShowGameListHint(HexLocalization::Get(errorKey));
  }
  // Needed on both paths: the user has just picked the add entry, and this puts the dropdown back
  // on the selected game's number.
  RefreshGameListChips();
}

// A mis-tap must not cost a game: the first tap asks in the hint, a second tap while it shows
// removes.
void TargetInfoBarController::OnGameListRemoveClicked() {
  if (!disp) return;
  GameListWorkingBuffer& working = disp->GameListWorking;
  working.EnsureStarted();
  if (working.Count() <= 0 || working.SelectedIndex < 0) return;
  const std::string message =
      HexLocalization::Format("gamelist.confirm_remove_game", {"seq", std::to_string(working.SelectedIndex + 1)});
  // The hint's text serves as the memory of what was asked. Visibility alone would not do, because
  // the same hint also shows the reasons for a refused add. The game's number goes into the
  // message, so asking about game 3 and then selecting game 1 leads to a new question and not to a
  // removal.
  if (gameListHintRoot && gameListHintRoot->activeSelf() && gameListHintLabel && gameListHintLabel->text() == message) {
    if (gameListHintHideRoutine.IsRunning()) StopRoutine(gameListHintHideRoutine);
    gameListHintHideRoutine.Reset();
    gameListHintRoot->SetActive(false);
    DoRemoveWorkingListGame();
    return;
  }
  ShowGameListHint(message);
}

// The board is deliberately not stored first, as it shows the game being discarded. The reload
// then brings up whatever the list selects after the removal, or an empty game.
void TargetInfoBarController::DoRemoveWorkingListGame() {
  if (!disp) return;
  disp->GameListWorking.RemoveSelected();
  LoadWorkingListSelectedToField();
  RefreshGameListChips();
}

void TargetInfoBarController::ShowGameListHint(const std::string& text) {
  if (!gameListHintRoot || !gameListHintLabel || text.empty()) return;
  gameListHintLabel->SetText(text);
  // Wrapping is off while measuring so that the preferred width is that of a single line. With 20
  // units of margin, a text 90 wide gives 110 and is raised to 120, one of 200 gives 220, and one
  // of 400 is held at 280 and wraps once wrapping is back on.
  gameListHintLabel->SetWordWrap(false);
  gameListHintLabel->ForceMeshUpdate();
  const float width = std::clamp(gameListHintLabel->preferredWidth() + 20, 120.0f, 280.0f);
  gameListHintLabel->SetWordWrap(true);
  eng::RectTransform::Of(gameListHintRoot)->SetSizeDelta({width, 44});
  gameListHintRoot->SetActive(true);
  gameListHintRoot->SetAsLastSibling();
  // An earlier timer would otherwise close the new hint too soon: with a first hint at 0 seconds
  // and a second at 2, the second would vanish at 2.2 and not at 4.2.
  if (gameListHintHideRoutine.IsRunning()) StopRoutine(gameListHintHideRoutine);
  gameListHintHideRoutine = StartRoutine(HideGameListHintAfterDelay());
}

eng::Routine TargetInfoBarController::HideGameListHintAfterDelay() {
  co_await eng::WaitForSecondsRealtime(GameListHintSeconds);
  if (gameListHintRoot) gameListHintRoot->SetActive(false);
  // Clears the handle as the routine ends, so the next hint or removal finds no timer to stop.
  gameListHintHideRoutine.Reset();
}

// ---- value-only targets and targeting mode ----

void TargetInfoBarController::OnCreatorTargetValuesChanged(const std::string& text) {
  if (suppressCallback) return;
  if (GameLogic* logic = CreatorLogic(disp)) {
    logic->ApplyCreatorValueOnlyTargetsFromText(text);
    if (disp->GameControllerSCR) disp->GameControllerSCR->RefreshChoiceFieldFromSettings();
  }
}

// Picks up the typed text before the game is stored or added. It does so only in value-only mode,
// because the input is not rewritten while hidden and could put outdated values into the game.
void TargetInfoBarController::FlushCreatorValueOnlyTargetsFromInput() {
  GameLogic* logic = CreatorLogic(disp);
  if (logic && creatorTargetValuesInput && logic->CreatorTargetingMode() == TargetingMode::ValueOnly) {
    logic->ApplyCreatorValueOnlyTargetsFromText(creatorTargetValuesInput->text());
  }
}

void TargetInfoBarController::RefreshCreatorTargetingWidgets() {
  EnsureWidgetStructure();
  if (!creatorTargetingModeDropdown) return;
  GameLogic* logic = CreatorLogic(disp);
  const TargetingMode mode = logic ? logic->CreatorTargetingMode() : TargetingMode::ValueAndPosition;
  // Held until the end of the method. An early return added in between would leave the flag set,
  // and the creator's inputs would then ignore the user.
  suppressCallback = true;
  creatorTargetingModeDropdown->ClearOptions();
  // The order must agree with DropdownIndexOf and ModeFromDropdownIndex, which translate between
  // modes and positions; a reordered list would select a different mode than the one shown.
  creatorTargetingModeDropdown->AddOptions({CreatorTargeting::LabelOf(TargetingMode::ValueAndPosition),
                                           CreatorTargeting::LabelOf(TargetingMode::PositionOnly),
                                           CreatorTargeting::LabelOf(TargetingMode::ValueOnly)});
  creatorTargetingModeDropdown->SetValueWithoutNotify(CreatorTargeting::DropdownIndexOf(mode));
  creatorTargetingModeDropdown->RefreshShownValue();
  ApplyCodeDropdownLayout(creatorTargetingModeDropdown, creatorTargetingModeTemplateRt, 3);
  if (eng::UiText* caption = creatorTargetingModeDropdown->captionText()) {
    StyleCaption(caption, CaptionSize(), eng::HorizontalAlignment::Left);
    caption->SetText(CreatorTargeting::LabelOf(mode));
    caption->ForceMeshUpdate();
  }
  const bool showValues = CreatorTargeting::ShouldShowValueInput(mode);
  if (creatorTargetValuesZone) creatorTargetValuesZone->SetActive(showValues);
  if (creatorTargetValuesInput) {
    creatorTargetValuesInput->gameObject()->SetActive(showValues);
    if (showValues) {
      const std::string text = CreatorTargeting::FormatCommaSeparatedValues(logic ? logic->CurrentGame() : nullptr);
      // Writes only when the text differs, so a refresh that changes nothing leaves the field as
      // the user has it.
      if (creatorTargetValuesInput->text() != text) creatorTargetValuesInput->SetTextWithoutNotify(text);
    }
  }
  suppressCallback = false;
}

void TargetInfoBarController::OnCreatorTargetingModeDropdownChanged(int index) {
  if (suppressCallback) return;
  const TargetingMode mode = CreatorTargeting::ModeFromDropdownIndex(index);
  GameLogic* logic = CreatorLogic(disp);
  if (!logic) return;
  // The mode goes into the logic first, because the refresh that follows reads it back from there
  // to set the dropdown and to show or hide the value input.
  logic->SetCreatorTargetingMode(mode);
  RefreshCreatorTargetingWidgets();
  disp->GameControllerSCR->RefreshChoiceFieldFromSettings();
}

// ---- number set and representation ----

void TargetInfoBarController::OnAllowedNumbersEditorClicked() {
  HideTooltip(Tip::Representation);
  HideTooltip(Tip::AllowedNumbers);
  const std::string code = AllowedNumbersCode();
  // Created on first use and then kept, so later taps reuse the dialog along with the dispatcher
  // it was given.
  if (!numberSetConfigurator) numberSetConfigurator = std::make_unique<NumberSetConfiguratorPresenter>(disp);
  numberSetConfigurator->Show(
      code,
      [this](const std::string& chosen) {
        // Runs later, when a set has been chosen, so the dispatcher and controller are tested
        // again. The new set is applied before the two refreshes, which would otherwise show the
        // old one.
        if (!disp || !disp->GameControllerSCR) return;
        disp->GameControllerSCR->ApplyAllowedNumbers(chosen);
        RefreshAllowedNumbersWidget();
        disp->GameControllerSCR->RefreshChoiceFieldFromSettings();
      },
      nullptr);
}

// The player's label and the creator's dropdown are handled independently, so either may be
// absent. For a finite group code the label shows a fixed mark in place of a code.
void TargetInfoBarController::RefreshRepresentationWidget() {
  if (representationPlayerLabel) {
    const bool finite = AllowedNumbers::IsFiniteGroupCode(AllowedNumbersCode());
    Fit::ApplyRepresentationCaptionStyle(representationPlayerLabel,
                                         {eng::HorizontalAlignment::Right, eng::VerticalAlignment::Middle},
                                         CaptionSize());
    representationPlayerLabel->SetText(finite ? "\xE2\x80\x94" : RepresentationCode());
    representationPlayerLabel->ForceMeshUpdate();
  }
  if (!representationEditorDropdown) return;
  const bool finite = AllowedNumbers::IsFiniteGroupCode(AllowedNumbersCode());
  representationEditorDropdown->SetInteractable(!finite);
  const std::string current = RepresentationCode();
  std::vector<std::string> codes;
  // A finite group leaves no choice: decimal is the single entry and the dropdown is locked.
  // Otherwise the codes offered depend on the integers now on the field, so this list goes stale
  // when the board changes.
  if (finite) {
    codes = {std::string(NumberRepresentation::CodeDecimal)};
  } else {
    const GameLogic* logic = CreatorLogic(disp);
    const std::vector<int32_t> values = logic ? logic->CollectPlayFieldIntegerValues() : std::vector<int32_t>();
    codes = NumberRepresentation::GetCodesCompatibleWith(values, current,
                                                         !AllowedNumbers::AllowsComplementRepresentations());
  }
  suppressCallback = true;
  representationDropdownCodes = codes;
  representationEditorDropdown->ClearOptions();
  representationEditorDropdown->AddOptions(codes);
  const std::string& wanted = finite ? codes.front() : current;
  const auto found = std::find(codes.begin(), codes.end(), wanted);
  // If the wanted code is not offered, the first entry is shown. Only the display falls back; the
  // game's own representation is not changed here.
  const int selected = found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
  representationEditorDropdown->SetValueWithoutNotify(selected);
  representationEditorDropdown->RefreshShownValue();
  ApplyCodeDropdownLayout(representationEditorDropdown, representationEditorTemplateRt, static_cast<int>(codes.size()));
  if (eng::UiText* caption = representationEditorDropdown->captionText()) {
    StyleCaption(caption, CaptionSize(), eng::HorizontalAlignment::Left);
    // An empty list would make the index 0 invalid, hence the test before reading the code.
    caption->SetText(codes.empty() ? "" : codes[static_cast<size_t>(selected)]);
    caption->ForceMeshUpdate();
  }
  suppressCallback = false;
}

void TargetInfoBarController::OnRepresentationDropdownChanged(int index) {
  // Checks the index against the stored codes and not the dropdown's options, since the code is
  // read from that vector. With three codes, 0 to 2 pass while -1 and 3 are ignored.
  if (index < 0 || suppressCallback || index >= static_cast<int>(representationDropdownCodes.size())) return;
  if (disp && disp->GameControllerSCR) {
    disp->GameControllerSCR->ApplyRepresentation(representationDropdownCodes[static_cast<size_t>(index)]);
  }
}

}  // namespace qm
