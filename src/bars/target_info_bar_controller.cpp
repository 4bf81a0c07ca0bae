/*
 * Keeps the information bar in step with the current game: a level, an allowed-numbers and a
 * representation zone for players, a separate set of widgets for creator mode, and a chip with the
 * current target and its neighbours. Build or Rebind sets the dispatcher and bar rect first, since
 * everything else reads them. Refresh and RefreshMode then switch the two widget sets and pull
 * fresh values, while Update repeats the layout after a screen size change or a pending request.
 * Version numbers decide when widgets are rebuilt. Tooltips share one show and hide path, with a
 * timer for each.
 */
#include "src/bars/target_info_bar_controller.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/bar_text_line.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/bars/target_info_bar_layout.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/virtual_screen.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/number_set_configurator_presenter.h"
#include "src/shell/screen_settings.h"

namespace qm {

namespace {

using Fit = GameMessageBarTextFit;
using Layout = TargetInfoBarLayout;

// One sprite shared by every bar. It starts null and is assigned through the returned reference
// when a chip is built; if loading gave null, the next chip build tries again.
std::shared_ptr<const eng::Sprite>& CachedTargetBullseyeSprite() {
  static std::shared_ptr<const eng::Sprite> sprite;
  return sprite;
}

// A value the active notation cannot show stays off the chip.
std::string FormatActiveOrEmpty(int32_t value) {
  // This function is handed to BuildTargetChipSides, so a value that throws while being formatted
  // yields an empty text instead of ending the whole chip refresh.
  try {
    return NumberSet::FormatActive(value);
  } catch (const std::exception&) {
    return "";
  }
}

// Null when the dispatcher or its controller is missing, so callers can run before a game is set
// up but must check the result.
GameLogic* LogicOf(const DispatcherScript* disp) {
  return disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
}

const Game* GameOf(const DispatcherScript* disp) {
  const GameLogic* logic = LogicOf(disp);
  return logic ? logic->CurrentGame() : nullptr;
}

void StyleRightCaption(eng::UiText* label, float size) {
  Fit::ApplyRepresentationCaptionStyle(label, {eng::HorizontalAlignment::Right, eng::VerticalAlignment::Middle}, size);
}

void StyleLeftCaption(eng::UiText* label, float size) {
  Fit::ApplyRepresentationCaptionStyle(label, {eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle}, size);
}

// Auto sizing is off and the size, minimum and maximum are all equal, so the text keeps exactly
// the size the chip layout computed. Overflow is allowed because box widths come from an estimate,
// and a slightly low one must not cut digits off. The base style goes first so that the settings
// after it win.
void StyleChipText(eng::UiText* label, float size, bool bold, eng::HorizontalAlignment alignment) {
  if (!label) return;
  Fit::ApplyBaseTextStyle(label);
  label->SetColor(TargetInfoBarController::CountTextColor);
  label->SetFontStyle(bold ? eng::FontStyle::Bold : eng::FontStyle::Normal);
  label->SetAutoSize(false);
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  label->SetFontSize(size);
  label->SetFontSizeMin(size);
  label->SetFontSizeMax(size);
  label->SetAlignment(alignment, eng::VerticalAlignment::Middle);
  label->SetRaycastTarget(false);
}

}  // namespace

TargetInfoBarController::TargetInfoBarController() = default;
TargetInfoBarController::~TargetInfoBarController() = default;

TargetInfoBarController* TargetInfoBarController::EnsureOn(DispatcherScript* disp) {
  if (!disp || !disp->UpperMenuControllerGO) return nullptr;
  return EnsureBarUnderMenu<TargetInfoBarController>(disp, "TargetInfoBar");
}

// The flag is not remembered: the next Refresh sets the active state again from
// TutorialHidesGameBars. Without a bar from EnsureOn the call does nothing.
void TargetInfoBarController::SetBarVisible(DispatcherScript* disp, bool visible) {
  if (TargetInfoBarController* bar = EnsureOn(disp)) bar->gameObject()->SetActive(visible);
}

// Builds a localization key from the normalized code and lower-cases it, so a code normalized to
// "Abc" looks up "settings.number_representation.abc". The lambda takes unsigned char because
// std::tolower is undefined for negative char values.
std::string TargetInfoBarController::FormatRepresentationTooltip(const std::string& code) {
  std::string key = "settings.number_representation." + NumberRepresentation::NormalizeCode(code);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return HexLocalization::Format("game.representation_tooltip", {"name", HexLocalization::Get(key)});
}

std::string TargetInfoBarController::FormatAllowedNumbersTooltip(const std::string& code) {
  return HexLocalization::Format("game.allowed_numbers_tooltip", {"name", AllowedNumbers::FormatDisplayName(code)});
}

std::string TargetInfoBarController::FormatLevelTooltip(int32_t level) {
  return HexLocalization::Format("game.level_tooltip", {"level", std::to_string(level)});
}

// ---- shell ----

void TargetInfoBarController::Build(DispatcherScript* dispatcher) {
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  ApplyLayout();
  barBackground = gameObject()->AddComponent<eng::UiImage>();
  barBackground->SetRaycastTarget(false);
  ApplyBarColor();
  // Stamped before RefreshMode runs; with a differing version WidgetStructureCurrent would fail
  // there and the widgets just built would be torn down and built again.
  builtRepresentationWidgetVersion = RepresentationWidgetVersion;
  BuildWidgets();
  EnsureTargetChip();
  pendingCaptionLayoutRefresh = true;
  RefreshMode();
  Refresh();
}

void TargetInfoBarController::Rebind(DispatcherScript* dispatcher) {
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  // A bar that already carries its background image picks it up again here instead of adding a
  // second one.
  if (!barBackground) barBackground = GetComponent<eng::UiImage>();
  EnsureWidgetStructure();
  EnsureTargetChip();
  ApplyLayout();
  ApplyBarColor();
  pendingCaptionLayoutRefresh = true;
  RefreshMode();
  Refresh();
}

void TargetInfoBarController::ApplyLayout() {
  // Recording the size here, not in Update, means that any call to this method counts as having
  // handled the current screen size.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  if (!barRect) return;
  const GameSettings* settings = SettingsOf(disp);
  VirtualScreenUiLayout::ApplyHorizontalBounds(barRect, GameSettings::TargetInfoBarFromYPercent / 100,
                                               GameSettings::TargetInfoBarToYPercent / 100,
                                               settings ? settings->MinimalYXRatioPercent
                                                        : GameSettings::Standard().MinimalYXRatioPercent);
}

// Without a controller the session counts as generated play, which then decides both the bar
// colour and whether the level is shown.
FieldSessionMode TargetInfoBarController::SessionMode() const {
  return disp && disp->GameControllerSCR ? disp->GameControllerSCR->CurrentFieldSessionMode()
                                         : FieldSessionMode::GeneratedPlay;
}

// False without a dispatcher, so an unbound bar shows the player widgets.
bool TargetInfoBarController::IsCreator() const { return disp && disp->GameMode() == GameModeType::Hexcreator; }

// Called at stages where some or all of the zones do not exist yet, so each image is checked
// before it is painted.
void TargetInfoBarController::ApplyBarColor() {
  const GameModeType mode = disp ? disp->GameMode() : GameModeType::Vezuzazuv;
  if (barBackground) {
    barBackground->SetColor(
        FieldBackgroundConfig::GetPlayFieldColor(FieldBackgroundConfig::ResolveVisualSessionMode(mode, SessionMode())));
  }
  // BuildZone gives every zone the general widget colour; the player zones get their own colour
  // only here, which is why BuildWidgets ends with this method.
  for (eng::UiImage* bg : {playerLevelBg, playerAllowedNumbersBg, playerRepresentationBg}) {
    if (bg) bg->SetColor(Layout::PlayerCaptionBackgroundColor);
  }
  for (eng::UiImage* bg : {editorAllowedNumbersBg, editorRepresentationBg, editorTargetingModeBg, editorValuesBg}) {
    if (bg) bg->SetColor(Layout::WidgetZoneBackgroundColor);
  }
}

// Tells whether the widgets can be kept. Every pointer named here has to be filled by the
// builders: one left null would make each later check fail and rebuild the whole bar. Changing
// RepresentationWidgetVersion forces a rebuild of bars that are already on screen.
bool TargetInfoBarController::WidgetStructureCurrent() const {
  return playerRoot && editorRoot && levelExpressionLabel && levelExpressionButton && levelTooltipRoot &&
         allowedNumbersPlayerLabel && allowedNumbersEditorButton && representationPlayerLabel &&
         representationEditorDropdown && creatorTargetingModeDropdown && creatorTargetValuesInput && gameListChipsZone &&
         gameListRemoveButton && builtRepresentationWidgetVersion == RepresentationWidgetVersion;
}

void TargetInfoBarController::EnsureWidgetStructure() {
  if (WidgetStructureCurrent()) return;
  const auto& children = gameObject()->children();
  // Runs from the last child down, so a child leaving the list cannot shift the ones still to be
  // visited, and an empty list ends at once without the unsigned index wrapping. The target chip
  // is spared because EnsureTargetChip rebuilds it under its own version.
  for (size_t i = children.size(); i-- > 0;) {
    if (children[i]->name() != "TargetChip") eng::Destroy(children[i]);
  }
  // Stops the tooltip timers before the pointers are cleared. A timer looks up its tooltip only
  // when it wakes, so one left running would close the new tooltip too early.
  HideAllTooltips();
  if (gameListHintHideRoutine.IsRunning()) StopRoutine(gameListHintHideRoutine);
  gameListHintHideRoutine.Reset();
  // Everything that pointed into the old widgets is cleared before building, so a field the
  // builders do not fill reads as null and not as a destroyed object. A new widget pointer belongs
  // in this list as well.
  playerRoot = editorRoot = levelExpressionRoot = levelTooltipRoot = nullptr;
  allowedNumbersTooltipRoot = representationTooltipRoot = nullptr;
  levelExpressionLabel = levelTooltipLabel = allowedNumbersPlayerLabel = allowedNumbersTooltipLabel = nullptr;
  allowedNumbersEditorLabel = representationPlayerLabel = representationTooltipLabel = gameListHintLabel = nullptr;
  levelExpressionButton = allowedNumbersPlayerButton = allowedNumbersEditorButton = representationPlayerButton = nullptr;
  gameListRemoveButton = nullptr;
  playerAllowedNumbersBg = playerRepresentationBg = playerLevelBg = nullptr;
  editorAllowedNumbersBg = editorRepresentationBg = editorTargetingModeBg = editorValuesBg = nullptr;
  representationEditorDropdown = creatorTargetingModeDropdown = gameListDropdown = nullptr;
  representationEditorTemplateRt = creatorTargetingModeTemplateRt = gameListDropdownTemplateRt = nullptr;
  creatorTargetValuesZone = gameListChipsZone = gameListHintRoot = nullptr;
  creatorTargetValuesInput = nullptr;
  builtRepresentationWidgetVersion = RepresentationWidgetVersion;
  BuildWidgets();
}

void TargetInfoBarController::BuildWidgets() {
  BuildPlayerWidgets();
  BuildEditorWidgets();
  ApplyBarColor();
}

void TargetInfoBarController::RefreshMode() {
  EnsureWidgetStructure();
  const bool creator = IsCreator();
  if (editorRoot) editorRoot->SetActive(creator);
  if (playerRoot) playerRoot->SetActive(!creator);
  // The bar colour depends on the session mode, which is read from this same controller, so the
  // controller is synchronized before ApplyBarColor.
  if (disp && disp->GameControllerSCR) disp->GameControllerSCR->SyncFieldSessionVisualsToGameMode();
  ApplyBarColor();
  // The tooltips live under the player root. Hiding that root alone would leave them marked
  // active, and they would reappear on the way back to play.
  if (creator) HideAllTooltips();
  // Sizes read in this pass may come from rects that are not laid out yet, so Update is asked for
  // one more pass after the canvases are updated.
  pendingCaptionLayoutRefresh = true;
  RefreshAllWidgets();
}

void TargetInfoBarController::RefreshAllWidgets() {
  RefreshAllowedNumbersWidget();
  RefreshRepresentationWidget();
  RefreshCreatorTargetingWidgets();
  RefreshGameListChips();
  RefreshTargetChip();
  RefreshLevelExpression();
}

void TargetInfoBarController::Refresh() {
  gameObject()->SetActive(!TutorialHidesGameBars(disp));
  RefreshMode();
  // Moving to the end comes first and PlaceBelowOverlays second; the other way round, the move
  // could undo the placement below the overlays.
  gameObject()->SetAsLastSibling();
  PlaceBelowOverlays(barRect, FindMenuCanvasRect(disp));
}

// Cheap on most frames: work is done only after a screen size change or when a refresh asked for a
// second pass. Without a bar rect or settings nothing happens and the request stays pending.
void TargetInfoBarController::Update() {
  if (!barRect || !SettingsOf(disp)) return;
  if (eng::Screen::width() == lastScreenWidth && eng::Screen::height() == lastScreenHeight &&
      !pendingCaptionLayoutRefresh) {
    return;
  }
  // Cleared before the refresh, so a request raised while it runs is kept for the next frame.
  pendingCaptionLayoutRefresh = false;
  ApplyLayout();
  // Widget sizes are derived from the bar's rect, so the new bounds have to take effect before
  // RefreshAllWidgets measures it.
  eng::Canvas::ForceUpdateCanvases();
  RefreshAllWidgets();
}

// A bar switched off with a tooltip open comes back with it closed and no timer pending.
void TargetInfoBarController::OnDisable() { HideAllTooltips(); }

// ---- sizes ----

float TargetInfoBarController::BarHeight() const {
  // A height below one unit is taken as a rect that has no layout yet; the height is then computed
  // from the virtual screen.
  if (barRect && barRect->rect().height >= 1) return barRect->rect().height;
  return Layout::BarHeightFromVirtualScreen(VirtualScreen::ComputeCurrent(MinimalYXRatioPercentOf(disp)).Height());
}

float TargetInfoBarController::AppWidth() const {
  if (barRect && barRect->rect().width > 1) return barRect->rect().width;
  // The fallback is at least 1, so the tooltip width limit is never derived from zero or a
  // negative width.
  return std::max(VirtualScreen::ComputeCurrent(MinimalYXRatioPercentOf(disp)).Width(), 1.0f);
}

// Turns a minimum size in screen pixels into canvas units by dividing by the canvas scale: at
// scale 2, a floor of 12 pixels would be 6 units. The lower bound of 0.01 avoids dividing by zero,
// and the share of the bar height keeps the text from outgrowing a low bar.
float TargetInfoBarController::ReadableFontSize() const {
  const eng::Canvas* canvas = barRect ? barRect->canvas() : nullptr;
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return std::min(Layout::ReadableTextPixels / std::max(scale, 0.01f), Layout::ReadableTextMaxBarShare * BarHeight());
}

// The readable size acts as a floor under the size that follows from the bar height.
float TargetInfoBarController::CaptionSize() const {
  return std::max(Fit::CaptionFontSizeForControlHeight(Fit::RepresentationCodeFontSize(), BarHeight()),
                  ReadableFontSize());
}

// Takes the first usable width in order: the chip's own rect, the zone's share of the bar, then
// the same share of the virtual screen. Widths below one unit are passed over as not laid out.
float TargetInfoBarController::TargetZoneWidth() const {
  if (targetChipRect && targetChipRect->rect().width >= 1) return targetChipRect->rect().width;
  if (barRect && barRect->rect().width * Layout::TargetZoneWidthPercent >= 1) {
    return barRect->rect().width * Layout::TargetZoneWidthPercent;
  }
  return Layout::TargetZoneWidthPercent * VirtualScreen::ComputeCurrent(MinimalYXRatioPercentOf(disp)).Width();
}

// ---- contents ----

std::string TargetInfoBarController::AllowedNumbersCode() const {
  // An active session wins over the code stored in the game, and all integers is the default when
  // neither exists.
  if (AllowedNumbers::HasSession()) return AllowedNumbers::ActiveCode();
  if (const Game* game = GameOf(disp)) return game->AllowedNumbersCode();
  return std::string(AllowedNumbers::CodeAllIntegers);
}

std::string TargetInfoBarController::RepresentationCode() const {
  // The active notation comes first, then the game's code, then decimal. The result is normalized
  // whichever source it came from.
  std::string code = NumberRepresentation::Active().Code();
  if (code.empty()) {
    const Game* game = GameOf(disp);
    code = game ? game->RepresentationCode() : std::string(NumberRepresentation::CodeDecimal);
  }
  return NumberRepresentation::NormalizeCode(code);
}

int32_t TargetInfoBarController::CurrentLevel() const {
  GameSettings* settings = SettingsOf(disp);
  if (!settings) return 1;
  // Not a pure read: the level defaults are applied to the shared settings object before its level
  // is returned.
  settings->ApplyLevelDefaults();
  return settings->CurrentGameLevel;
}

// ---- player widgets ----

eng::RectTransform* TargetInfoBarController::BuildZone(eng::RectTransform* parent, const std::string& name,
                                                       void (*anchors)(eng::RectTransform*),
                                                       std::function<void()> onClick, eng::UiImage*& background,
                                                       eng::Button** button) {
  // The background goes back through a reference to the caller's field, so ApplyBarColor can
  // repaint it later. A button is added only for a non-empty handler; otherwise `button` is left
  // untouched.
  eng::RectTransform* zone = eng::CreateUiObject(name, parent);
  zone->gameObject()->layer = 5;
  anchors(zone);
  background = zone->gameObject()->AddComponent<eng::UiImage>();
  background->SetColor(Layout::WidgetZoneBackgroundColor);
  background->SetRaycastTarget(true);
  if (onClick) {
    auto* b = zone->gameObject()->AddComponent<eng::Button>();
    b->SetTargetGraphic(background);
    // With no transition the button does not tint its background, whose colour belongs to
    // ApplyBarColor.
    b->SetTransition(eng::Selectable::Transition::None);
    b->OwnSubscription(b->onClick.Connect(std::move(onClick)));
    if (button) *button = b;
  }
  return zone;
}

// The label ignores raycasts so that a click on the text reaches the zone behind it. The style set
// here is only a start; the refresh methods set the size again from the bar height.
eng::UiText* TargetInfoBarController::BuildZoneLabel(eng::RectTransform* zone, const std::string& name) {
  eng::RectTransform* rt = PlaceStretched(eng::CreateUiObject(name, zone), {0, 0}, {1, 1}, 2, 0, 2, 0);
  rt->gameObject()->layer = 5;
  auto* label = rt->gameObject()->AddComponent<eng::UiText>();
  label->SetRaycastTarget(false);
  StyleRightCaption(label, Fit::RepresentationCodeFontSize());
  return label;
}

eng::GameObject* TargetInfoBarController::BuildCodeTooltip(eng::RectTransform* anchorParent, const std::string& name,
                                                           bool openTowardRight, eng::UiText*& label) {
  const BarInfoTooltip tip = BarInfoTooltip::Build(anchorParent, name, ReprPopupBackground, true);
  // Side 0 lines up the left edges and lets the tooltip grow to the right; side 1 lines up the
  // right edges and lets it grow to the left. Anchored at the zone's bottom with the pivot at its
  // own top, it hangs 4 units below the zone.
  const float side = openTowardRight ? 0.0f : 1.0f;
  tip.root->SetAnchorMin({side, 0});
  tip.root->SetAnchorMax({side, 0});
  tip.root->SetPivot({side, 1});
  tip.root->SetAnchoredPosition({0, -4});
  label = tip.label;
  return tip.root->gameObject();
}

void TargetInfoBarController::BuildPlayerWidgets() {
  eng::RectTransform* root = PlaceStretched(eng::CreateUiObject("PlayerRoot", barRect), {0, 0}, {1, 1});
  root->gameObject()->layer = 5;
  playerRoot = root->gameObject();

  eng::RectTransform* level = BuildZone(root, "LevelExpressionZone", &Layout::ApplyLevelExpressionZoneAnchors,
                                        [this] { OnLevelClicked(); }, playerLevelBg, &levelExpressionButton);
  levelExpressionRoot = level->gameObject();
  levelExpressionLabel = BuildZoneLabel(level, "LevelExpressionLabel");
  // Replaces the right-aligned caption style from BuildZoneLabel with the one
  // RefreshLevelExpression uses.
  Fit::ApplyLevelExpressionStyle(levelExpressionLabel, {eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle},
                                 Fit::RepresentationCodeFontSize());
  levelTooltipRoot = BuildCodeTooltip(level, "LevelTooltip", true, levelTooltipLabel);

  eng::RectTransform* allowed = BuildZone(root, "AllowedNumbersZone", &Layout::ApplyAllowedNumbersZoneAnchors,
                                          [this] { OnAllowedNumbersClicked(); }, playerAllowedNumbersBg,
                                          &allowedNumbersPlayerButton);
  allowedNumbersPlayerLabel = BuildZoneLabel(allowed, "AllowedNumbersLabel");
  allowedNumbersPlayerLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  allowedNumbersTooltipRoot = BuildCodeTooltip(allowed, "AllowedNumbersTooltip", false, allowedNumbersTooltipLabel);

  eng::RectTransform* repr = BuildZone(root, "RepresentationZone", &Layout::ApplyRepresentationZoneAnchors,
                                       [this] { OnRepresentationClicked(); }, playerRepresentationBg,
                                       &representationPlayerButton);
  representationPlayerLabel = BuildZoneLabel(repr, "RepresentationLabel");
  representationPlayerLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  representationTooltipRoot = BuildCodeTooltip(repr, "RepresentationTooltip", false, representationTooltipLabel);
}

void TargetInfoBarController::RefreshAllowedNumbersWidget() {
  const std::string code = AllowedNumbers::NormalizeCode(AllowedNumbersCode());
  const float size = CaptionSize();
  // The player and editor labels show the same normalized code and differ only in alignment.
  // Either may be null and is then skipped.
  for (eng::UiText* label : {allowedNumbersPlayerLabel, allowedNumbersEditorLabel}) {
    if (!label) continue;
    if (label == allowedNumbersPlayerLabel) {
      StyleRightCaption(label, size);
    } else {
      StyleLeftCaption(label, size);
    }
    label->SetText(code);
    label->ForceMeshUpdate();
  }
}

void TargetInfoBarController::RefreshLevelExpression() {
  // The level can be refreshed on its own, so the widgets are brought up to date here too.
  EnsureWidgetStructure();
  if (!levelExpressionRoot) return;
  const bool shown = Layout::ShouldShowLevelExpression(SessionMode());
  levelExpressionRoot->SetActive(shown);
  // The tooltip is a child of this zone and would stay marked active while the zone is hidden, so
  // it is closed along with its timer.
  if (!shown) {
    HideTooltip(Tip::Level);
    return;
  }
  if (!levelExpressionLabel) return;
  Fit::ApplyLevelExpressionStyle(levelExpressionLabel, {eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle},
                                 CaptionSize());
  levelExpressionLabel->SetText(Layout::FormatLevelExpression(CurrentLevel()));
  levelExpressionLabel->ForceMeshUpdate();
}

// ---- tooltips ----

eng::GameObject*& TargetInfoBarController::TooltipRoot(Tip tip) {
  // The last case leaves the switch and is answered below it, so every path returns. The result is
  // null before the widgets are built.
  switch (tip) {
    case Tip::Level: return levelTooltipRoot;
    case Tip::AllowedNumbers: return allowedNumbersTooltipRoot;
    case Tip::Representation: break;
  }
  return representationTooltipRoot;
}

eng::UiText* TargetInfoBarController::TooltipLabel(Tip tip) const {
  switch (tip) {
    case Tip::Level: return levelTooltipLabel;
    case Tip::AllowedNumbers: return allowedNumbersTooltipLabel;
    case Tip::Representation: break;
  }
  return representationTooltipLabel;
}

// Returned by reference, because callers store a new timer in the handle or reset it.
eng::RoutineHandle& TargetInfoBarController::TooltipRoutine(Tip tip) {
  switch (tip) {
    case Tip::Level: return levelTooltipHideRoutine;
    case Tip::AllowedNumbers: return allowedNumbersTooltipHideRoutine;
    case Tip::Representation: break;
  }
  return representationTooltipHideRoutine;
}

// Looks at the tooltip's own flag only, so it can be true while a parent is hidden.
bool TargetInfoBarController::TooltipVisible(Tip tip) {
  eng::GameObject* root = TooltipRoot(tip);
  return root && root->activeSelf();
}

// Keeps at most one tooltip open: a second click closes the same one, and opening one closes the
// other two first.
void TargetInfoBarController::ToggleTooltip(Tip tip) {
  if (TooltipVisible(tip)) {
    HideTooltip(tip);
    return;
  }
  for (Tip other : {Tip::Level, Tip::AllowedNumbers, Tip::Representation}) {
    if (other != tip) HideTooltip(other);
  }
  ShowTooltip(tip);
}

void TargetInfoBarController::OnLevelClicked() { ToggleTooltip(Tip::Level); }
void TargetInfoBarController::OnAllowedNumbersClicked() { ToggleTooltip(Tip::AllowedNumbers); }

void TargetInfoBarController::OnRepresentationClicked() {
  // For a finite group code the click is ignored before ToggleTooltip, so a tooltip that is
  // already open stays until its timer ends.
  if (AllowedNumbers::IsFiniteGroupCode(AllowedNumbersCode())) return;
  ToggleTooltip(Tip::Representation);
}

void TargetInfoBarController::ShowTooltip(Tip tip) {
  eng::GameObject* root = TooltipRoot(tip);
  eng::UiText* label = TooltipLabel(tip);
  if (!root || !label) return;
  switch (tip) {
    case Tip::Level: label->SetText(FormatLevelTooltip(CurrentLevel())); break;
    case Tip::AllowedNumbers: label->SetText(FormatAllowedNumbersTooltip(AllowedNumbersCode())); break;
    case Tip::Representation: label->SetText(FormatRepresentationTooltip(RepresentationCode())); break;
  }
  // The box is fitted to the label's content, so the text has to be set before this call.
  BarInfoTooltip::FitToText(eng::RectTransform::Of(root), label, Fit::RepresentationTooltipMaxWidth(AppWidth()));
  root->SetActive(true);
  root->SetAsLastSibling();
  eng::RoutineHandle& routine = TooltipRoutine(tip);
  // Showing again restarts the full time. Without this, a tooltip shown again one second after the
  // first time would be closed one second early by the old timer.
  if (routine.IsRunning()) StopRoutine(routine);
  routine = StartRoutine(HideTooltipAfterDelay(tip));
}

// Waits in real time, so a changed time scale does not stretch the delay. The handle is reset and
// the root hidden directly, because HideTooltip would try to stop the very routine that is
// running. The root is looked up after the wait, as the widgets may have been rebuilt meanwhile.
eng::Routine TargetInfoBarController::HideTooltipAfterDelay(Tip tip) {
  co_await eng::WaitForSecondsRealtime(TooltipVisibleSeconds);
  TooltipRoutine(tip).Reset();
  if (eng::GameObject* root = TooltipRoot(tip)) root->SetActive(false);
}

// Can be called for a tooltip that is closed or not built: the timer is stopped only if it runs,
// and the root is hidden only if it exists.
void TargetInfoBarController::HideTooltip(Tip tip) {
  eng::RoutineHandle& routine = TooltipRoutine(tip);
  if (routine.IsRunning()) StopRoutine(routine);
  routine.Reset();
  if (eng::GameObject* root = TooltipRoot(tip)) root->SetActive(false);
}

void TargetInfoBarController::HideAllTooltips() {
  for (Tip tip : {Tip::Level, Tip::AllowedNumbers, Tip::Representation}) HideTooltip(tip);
}

// ---- target chip ----

void TargetInfoBarController::EnsureTargetChip() {
  if (!barRect) return;
  // The chip is kept only if its version matches and all its parts are present; otherwise it is
  // rebuilt as a whole.
  if (targetChipRect && builtTargetChipWidgetVersion == TargetChipWidgetVersion && targetChipCurrentSlot &&
      targetChipLeftLabel && targetChipRightLabel && targetChipLabel && targetChipIcon) {
    return;
  }
  // Searches by name, which also finds a chip this object holds no pointer to, so two chips never
  // stand side by side.
  if (eng::GameObject* old = gameObject()->FindChild("TargetChip")) eng::Destroy(old);
  targetChipRect = targetChipCurrentSlot = nullptr;
  targetChipIcon = nullptr;
  targetChipLabel = targetChipLeftLabel = targetChipRightLabel = nullptr;

  targetChipRect = eng::CreateUiObject("TargetChip", barRect);
  eng::GameObject* chip = targetChipRect->gameObject();
  chip->layer = 5;
  Layout::ApplyTargetChipFrontCanvas(chip->AddComponent<eng::Canvas>());
  auto* chipImage = chip->AddComponent<eng::UiImage>();
  chipImage->SetColor({1, 1, 1, 0});
  chipImage->SetRaycastTarget(false);

  const auto sideLabel = [&](const char* name, eng::HorizontalAlignment alignment) {
    eng::RectTransform* rt = eng::CreateUiObject(name, targetChipRect);
    auto* label = rt->gameObject()->AddComponent<eng::UiText>();
    // The size 8 is provisional; RefreshTargetChip sets the real one before the chip is shown.
    StyleChipText(label, 8, false, alignment);
    return label;
  };
  targetChipLeftLabel = sideLabel("LeftValue", eng::HorizontalAlignment::Right);
  targetChipCurrentSlot = eng::CreateUiObject("CurrentSlot", targetChipRect);
  // The icon is created before the value so that the number is drawn on top of it.
  eng::RectTransform* iconRt = PlaceStretched(eng::CreateUiObject("Icon", targetChipCurrentSlot), {0, 0}, {1, 1});
  targetChipIcon = iconRt->gameObject()->AddComponent<eng::UiImage>();
  targetChipIcon->SetPreserveAspect(false);
  targetChipIcon->SetRaycastTarget(false);
  targetChipIcon->SetColor(PlayFieldPresentation::TargetBullseyeTint);
  if (!CachedTargetBullseyeSprite()) CachedTargetBullseyeSprite() = PlayFieldPresentation::LoadTargetBullseyeSprite();
  targetChipIcon->SetSprite(CachedTargetBullseyeSprite());
  eng::RectTransform* valueRt = PlaceStretched(eng::CreateUiObject("Value", targetChipCurrentSlot), {0, 0}, {1, 1});
  targetChipLabel = valueRt->gameObject()->AddComponent<eng::UiText>();
  StyleChipText(targetChipLabel, 8, true, eng::HorizontalAlignment::Center);
  targetChipRightLabel = sideLabel("RightValue", eng::HorizontalAlignment::Left);
  builtTargetChipWidgetVersion = TargetChipWidgetVersion;
  // Stays hidden until RefreshTargetChip finds a target to show.
  chip->SetActive(false);
}

void TargetInfoBarController::RefreshTargetChip() {
  EnsureTargetChip();
  if (!targetChipRect) return;
  const Game* game = GameOf(disp);
  const GameModeType mode = disp ? disp->GameMode() : GameModeType::Vezuzazuv;
  const bool visible = Layout::ShouldShowTargetChip(mode, game && game->TargetExists());
  targetChipRect->gameObject()->SetActive(visible);
  if (!visible) return;
  targetChipRect->gameObject()->SetAsLastSibling();

  const float h = BarHeight();
  // Without a bar rect the full width is recovered from the zone width: if the zone's share were
  // 0.25, a zone of 100 would give 400.
  const float w = barRect ? barRect->rect().width : TargetZoneWidth() / Layout::TargetZoneWidthPercent;
  float valueFont = Layout::TargetChipFontSize(h);
  // The readable floor applies before the shrinking below, so on a narrow bar the neighbours can
  // still end up smaller than it.
  float sideFont = std::max(Layout::TargetChipNeighborFontSize(h), ReadableFontSize());
  const GameLogic* logic = LogicOf(disp);
  const Layout::TargetChipSides sides =
      Layout::BuildTargetChipSides(game, logic ? logic->CurrentTargetIndex() : 0, &FormatActiveOrEmpty);
  float slotH = Layout::TargetChipCurrentSlotSize(h);
  float slotW = Layout::TargetChipCurrentSlotWidth(h, sides.Current);
  float pad = Layout::TargetChipGroupPadX(h);
  float leftW = Layout::EstimateChipTextWidth(sides.Left, sideFont);
  float rightW = Layout::EstimateChipTextWidth(sides.Right, sideFont);
  float content = Layout::TargetChipGroupContentWidth(leftW, slotW, rightW, pad);
  // Shrinks the whole group by one factor when it is wider than its share of the bar. If the share
  // were 0.5, a bar of 400 and content of 250 would give q = 0.8, turning a slot height of 40 into
  // 32. Fonts and widths scale together, so the proportions hold. The group is never enlarged, and
  // the first check avoids dividing by nearly zero.
  if (content > 0.01f) {
    const float q = std::max(w, 1.0f) * Layout::TargetChipMaxWidthFraction() / content;
    if (q < 0.999f) {
      for (float* v : {&pad, &valueFont, &slotH, &slotW, &sideFont, &leftW, &rightW, &content}) *v *= q;
    }
  }
  const auto side = [&](eng::UiText* label, const std::string& text, eng::HorizontalAlignment alignment) {
    if (!label) return;
    // An empty side is switched off, and LayoutChipChildren relies on this flag to give it no
    // room.
    label->gameObject()->SetActive(!text.empty());
    label->SetText(text);
    StyleChipText(label, sideFont, false, alignment);
  };
  side(targetChipLeftLabel, sides.Left, eng::HorizontalAlignment::Right);
  side(targetChipRightLabel, sides.Right, eng::HorizontalAlignment::Left);
  if (targetChipLabel) {
    targetChipLabel->SetText(sides.Current);
    StyleChipText(targetChipLabel, valueFont, true, eng::HorizontalAlignment::Center);
  }
  if (auto* image = targetChipRect->GetComponent<eng::UiImage>()) {
    image->SetSprite(nullptr);
    image->SetColor({1, 1, 1, 0});
    image->SetRaycastTarget(false);
  }
  if (auto* outline = targetChipRect->GetComponent<eng::Outline>()) eng::Destroy(outline);
  // An existing chip that has lost its canvas gets a new one, so the front settings always have
  // something to act on.
  eng::Canvas* canvas = targetChipRect->GetComponent<eng::Canvas>();
  if (!canvas) canvas = targetChipRect->gameObject()->AddComponent<eng::Canvas>();
  Layout::ApplyTargetChipFrontCanvas(canvas);
  if (targetChipIcon) {
    targetChipIcon->SetPreserveAspect(false);
    targetChipIcon->SetType(eng::UiImage::Type::Simple);
    targetChipIcon->SetColor(PlayFieldPresentation::TargetBullseyeTint);
    targetChipIcon->SetSprite(CachedTargetBullseyeSprite());
  }
  Layout::ApplyTargetChipEllipse(targetChipIcon ? eng::RectTransform::Of(targetChipIcon->gameObject()) : nullptr,
                                 targetChipLabel ? targetChipLabel->rectTransform() : nullptr, slotW, slotH);
  Layout::ApplyCenteredChipRoot(targetChipRect, content, w, h, slotH);
  // Comes last, because it needs the shrunken sizes and the active flags of the side labels.
  LayoutChipChildren(pad, leftW, slotW, slotH, rightW);
}

// Lays the parts out from left to right with a running x. With padX 4, leftW 20, slotW 30 and
// rightW 10, they start at 4, 24 and 54; with the left label inactive the slot starts at 4. Side
// labels span the chip's full height through their anchors, while the slot keeps its own height
// and is centred vertically.
void TargetInfoBarController::LayoutChipChildren(float padX, float leftW, float slotW, float slotH, float rightW) {
  float x = padX;
  const auto placeSide = [&](eng::UiText* label, float width) {
    if (!label || !label->gameObject()->activeSelf()) return;
    eng::RectTransform* rt = label->rectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 1});
    rt->SetPivot({0, 0.5f});
    rt->SetSizeDelta({width, 0});
    rt->SetAnchoredPosition({x, 0});
    x += width;
  };
  placeSide(targetChipLeftLabel, leftW);
  if (targetChipCurrentSlot) {
    targetChipCurrentSlot->SetAnchorMin({0, 0.5f});
    targetChipCurrentSlot->SetAnchorMax({0, 0.5f});
    targetChipCurrentSlot->SetPivot({0, 0.5f});
    targetChipCurrentSlot->SetSizeDelta({slotW, slotH});
    targetChipCurrentSlot->SetAnchoredPosition({x, 0});
    x += slotW;
  }
  placeSide(targetChipRightLabel, rightW);
}

}  // namespace qm
