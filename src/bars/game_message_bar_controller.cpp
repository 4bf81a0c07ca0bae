/*
 * Keeps a one-line message bar made of two overlapping subtrees, a read-only line with a list
 * dropdown and a text input, and lets the game mode decide which one is active. RefreshFromGame
 * chooses the text, writes it to both subtrees and fills the dropdown, while typing travels the
 * other way through OnInputChanged into the game's msg. Two suppress flags keep the bar's own
 * writes from being taken for user actions. Fitting depends on laid-out widths, so a refresh fits
 * at once and asks LateUpdate for a second pass. Build or Rebind must come first, since they set
 * the dispatcher and rectangle the other methods use.
 */
#include "src/bars/game_message_bar_controller.h"

#include <algorithm>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

namespace {

using Fit = GameMessageBarTextFit;

// The list being played with at least one game, and its position; null outside list play.
const GameList* PlayedList(int32_t& index) {
  // An empty list counts as no list, so a caller holding a non-null result can rely on a count of
  // at least 1.
  const GameList* list = BarsServices::Current().GameListSessionList(index);
  return list && list->Count() > 0 ? list : nullptr;
}

void StyleCode(eng::UiText* label, float size) {
  // The size is fixed here, and Overflow lets a long position run past its rectangle instead of
  // being cut.
  Fit::ApplyRepresentationCodeStyle(label, {eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle}, size,
                                    eng::UiText::OverflowMode::Overflow);
}

}  // namespace

GameMessageBarController* GameMessageBarController::EnsureOn(DispatcherScript* disp) {
  return EnsureBarUnderMenu<GameMessageBarController>(disp, "GameMessageBar");
}

void GameMessageBarController::SetBarVisible(DispatcherScript* disp, bool visible) {
  // This state lasts until the next RefreshFromGame, which sets the bar's activity again from the
  // tutorial check.
  if (GameMessageBarController* bar = EnsureOn(disp)) bar->gameObject()->SetActive(visible);
}

void GameMessageBarController::Build(DispatcherScript* dispatcher) {
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  ApplyLayout();
  barBackground = gameObject()->AddComponent<eng::UiImage>();
  barBackground->SetRaycastTarget(false);
  // Stamped before RefreshMode runs, because its structure check would otherwise see an old
  // version, destroy both areas and build them again.
  builtTextAreaStructureVersion = TextAreaStructureVersion;
  BuildPlayerArea();
  BuildEditorArea();
  RefreshMode();
  RefreshFromGame();
}

void GameMessageBarController::Rebind(DispatcherScript* dispatcher) {
  // The dispatcher is replaced first: a rebuild of the text areas, the layout and the mode refresh
  // below all read it.
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  if (!barBackground) barBackground = GetComponent<eng::UiImage>();
  EnsureTextAreaStructure();
  ApplyLayout();
  RefreshMode();
  RefreshFromGame();
}

void GameMessageBarController::ApplyLayout() {
  // Update compares the current screen with this recorded size to decide whether the layout has to
  // be redone.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  if (!SettingsOf(disp)) return;
  VirtualScreenUiLayout::ApplyHorizontalBounds(barRect, GameSettings::GameMessageBarFromYPercent / 100,
                                               GameSettings::GameMessageBarToYPercent / 100, MinimalYXRatioPercentOf(disp));
}

void GameMessageBarController::ApplyBarColor() {
  if (!barBackground) return;
  // Without a controller or dispatcher the colour falls back to the generated-play session and a
  // fixed mode, so the bar still gets a defined background.
  const FieldSessionMode session =
      disp && disp->GameControllerSCR ? disp->GameControllerSCR->CurrentFieldSessionMode() : FieldSessionMode::GeneratedPlay;
  const GameModeType mode = disp ? disp->GameMode() : GameModeType::Vezuzazuv;
  barBackground->SetColor(FieldBackgroundConfig::GetGameMessageBarColor(session, mode));
}

// Does nothing when the key widgets exist and were built under the current version, so each
// refresh can call it first. Otherwise it replaces the whole subtree; raising
// TextAreaStructureVersion therefore forces a rebuild of bars built earlier.
void GameMessageBarController::EnsureTextAreaStructure() {
  if (line.scroll && editor.input && editor.textArea && line.labelRt &&
      builtTextAreaStructureVersion == TextAreaStructureVersion) {
    return;
  }
  const auto& children = gameObject()->children();
  // Counting down keeps the remaining indices valid even if destroying a child takes it out of the
  // list.
  for (size_t i = children.size(); i-- > 0;) eng::Destroy(children[i]);
  // These members point into the objects just destroyed, so they are cleared before anything new
  // is built. The two root pointers are overwritten by the build calls below.
  line = {};
  editor = {};
  progressRoot = nullptr;
  progressDropdown = nullptr;
  progressDropdownTemplateRt = nullptr;
  builtTextAreaStructureVersion = TextAreaStructureVersion;
  BuildPlayerArea();
  BuildEditorArea();
}

void GameMessageBarController::BuildPlayerArea() {
  eng::RectTransform* root = PlaceStretched(eng::CreateUiObject("PlayerRoot", barRect), {0, 0}, {1, 1}, 10, 2, 8, 2);
  playerRoot = root->gameObject();
  // The message takes the left 75% and the dropdown the remaining 25%: a root 400 wide gives 300
  // and 100. The band keeps that share while the dropdown is hidden.
  eng::RectTransform* band = PlaceStretched(eng::CreateUiObject("MessageBand", root), {0, 0}, {Fit::MessageZoneWidthPercent, 1});
  line = BarScrollLine::Build(band, {KolvuUiTheme::ButtonText, true, 0, [this](bool forward) { ScrollReadOnly(forward); }});
  Fit::ApplyAutoSizeRange(line.label);

  eng::RectTransform* zone = PlaceStretched(eng::CreateUiObject("ProgressZone", root), {Fit::ProgressZoneStartPercent, 0},
                                            {Fit::ProgressZoneEndPercent, 1});
  progressRoot = zone->gameObject();
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  eng::RectTransform* templ = nullptr;
  progressDropdown = KolvuUgUiDialogScaffold::CreateDropdown(
      zone, "ProgressDropdown", m, [this](int index) { OnProgressDropdownChanged(index); }, templ, nullptr);
  progressDropdownTemplateRt = templ;
  PlaceStretched(eng::RectTransform::Of(progressDropdown->gameObject()), {0, 0}, {1, 1}, 2, 1, 2, 1);
  // The partly transparent face lets the bar colour show through, so the dropdown follows the
  // mode's tint.
  if (auto* face = progressDropdown->GetComponent<eng::UiImage>()) face->SetColor({1, 1, 1, 0.45f});
  const float code = MobileUiFontScale::ScaledTmpFontSize(22);
  if (eng::UiText* caption = progressDropdown->captionText()) {
    // The inset of 14 matches the arrow set up below, 12 wide and shifted by 2, so the caption
    // leaves it room.
    PlaceStretched(caption->rectTransform(), {0, 0}, {1, 1}, 4, 0, 14, 0);
    StyleCode(caption, code);
  }
  if (eng::GameObject* arrow = progressDropdown->gameObject()->FindChild("Arrow")) {
    eng::RectTransform* arrowRt = eng::RectTransform::Of(arrow);
    arrowRt->SetSizeDelta({12, 12});
    arrowRt->SetAnchoredPosition({-2, 0});
    if (auto* glyph = arrow->GetComponent<eng::UiText>()) {
      glyph->SetFontSize(11);
      glyph->SetColor(KolvuUiTheme::ButtonText);
    }
  }
  // The popup hangs from the bottom right corner of its parent: with its pivot at its own top
  // right it extends down and to the left, overlapping the edge by 2. The size is provisional, as
  // RefreshProgressDropdown replaces it once the number of games is known.
  if (templ) {
    templ->SetAnchorMin({1, 0});
    templ->SetAnchorMax({1, 0});
    templ->SetPivot({1, 1});
    templ->SetAnchoredPosition({0, 2});
    templ->SetSizeDelta({88, 120});
  }
  StyleCode(progressDropdown->itemText(), code);
  // Stays hidden until RefreshFromGame finds a list being played.
  progressRoot->SetActive(false);
}

void GameMessageBarController::BuildEditorArea() {
  // Uses the same insets and band width as the player area, so the message keeps its place when
  // the mode switches.
  eng::RectTransform* root = PlaceStretched(eng::CreateUiObject("EditorRoot", barRect), {0, 0}, {1, 1}, 10, 2, 8, 2);
  editorRoot = root->gameObject();
  eng::RectTransform* band = PlaceStretched(eng::CreateUiObject("MessageBand", root), {0, 0}, {Fit::MessageZoneWidthPercent, 1});
  editor = BarTextInput::Build(band, {"MessageInput", "TextArea"}, 0, 4, KolvuUiTheme::ButtonText);
  Fit::ApplyAutoSizeRange(editor.text);
  Fit::ApplyAutoSizeRange(editor.placeholder);
  editor.placeholder->SetFontStyle(eng::FontStyle::Italic);
  editor.placeholder->SetText(PlaceholderText());
  // The input owns the connection, so the handler goes away with it when the structure is rebuilt.
  editor.input->OwnSubscription(editor.input->onValueChanged.Connect([this](const std::string& value) { OnInputChanged(value); }));
  editorRoot->SetActive(false);
}

std::string GameMessageBarController::PlaceholderText() const {
  const std::string text = HexLocalization::Get(GameMessage::PlaceholderLocKey);
  // A missing translation is recognised in three forms: empty text, the bare key, or the key in
  // square brackets. For a key k these are "", "k" and "[k]", and each one selects the built-in
  // literal.
  if (text.empty() || text == GameMessage::PlaceholderLocKey || text == "[" + std::string(GameMessage::PlaceholderLocKey) + "]") {
    return std::string(GameMessage::PlaceholderLiteral);
  }
  return text;
}

Game* GameMessageBarController::CurrentGame() const {
  // Any missing link in this chain gives null, which callers have to check before they touch the
  // message.
  GameLogic* logic = disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
  return logic ? logic->CurrentGame() : nullptr;
}

void GameMessageBarController::RefreshMode() {
  EnsureTextAreaStructure();
  // Without a dispatcher the bar counts as being in player mode. The roots are switched before the
  // fit below, so that the area being measured is the active one.
  const bool creator = disp && disp->GameMode() == GameModeType::Hexcreator;
  if (editorRoot) editorRoot->SetActive(creator);
  if (playerRoot) playerRoot->SetActive(!creator);
  // The controller is synced before ApplyBarColor, which reads the session mode from it.
  if (disp && disp->GameControllerSCR) disp->GameControllerSCR->SyncFieldSessionVisualsToGameMode();
  ApplyBarColor();
  RefreshMessageFit();
  AwardsBarController::SyncListMessage(disp);
}

void GameMessageBarController::RefreshFromGame() {
  EnsureTextAreaStructure();
  const Game* game = CurrentGame();
  const std::string msg = game && game->msg ? *game->msg : "";
  int32_t index = 0;
  const GameList* list = PlayedList(index);
  std::string shown = msg;
  // A game message that only repeats the list's own is left blank, with surrounding white space
  // ignored: " Warm-up " in a list whose message is "Warm-up" shows nothing.
  if (list && !msg.empty()) {
    const std::string listMessage = list->msg.value_or("");
    if (!listMessage.empty() && TrimWhiteSpace(msg) == TrimWhiteSpace(listMessage)) shown.clear();
  }
  // Comes last, so the status wins over the game's message. Testing for a running competition also
  // keeps a leftover status from showing after the competition has ended.
  if (BarsServices::Current().CompetitionIsActive() && competitionStatusOverride) shown = *competitionStatusOverride;
  gameObject()->SetActive(!TutorialHidesGameBars(disp));
  // Covers the writes below, so that text chosen for display, such as a blank or a competition
  // status, is not stored in the game by OnInputChanged.
  suppressCallback = true;
  if (editor.input) editor.input->SetTextWithoutNotify(shown);
  if (editor.placeholder) editor.placeholder->SetText(PlaceholderText());
  // An earlier long text may have left the font locked at its minimum. Restoring the range here
  // works even if EditorFit returns early for lack of a width.
  Fit::ApplyAutoSizeRange(editor.text);
  if (line.label) line.label->SetText(shown);
  if (progressRoot) progressRoot->SetActive(list != nullptr);
  if (list) RefreshProgressDropdown(index, list->Count());
  suppressCallback = false;
  RefreshMessageFit();
  // Widths may still change after this call, so LateUpdate fits once more.
  pendingFitRefresh = true;
  PlaceBelowOverlays(eng::RectTransform::Of(gameObject()), FindMenuCanvasRect(disp));
}

void GameMessageBarController::SetCompetitionStatus(std::optional<std::string> statusOrNull) {
  // A blank status is treated like null and clears the override.
  competitionStatusOverride = statusOrNull && !IsBlank(*statusOrNull) ? std::move(statusOrNull) : std::nullopt;
  RefreshFromGame();
}

// The argument is ignored here and in the next method: the refresh reads the position from the
// list session, so the call serves only as a signal that something changed.
void GameMessageBarController::SetGameListProgress(std::optional<std::string>) { RefreshFromGame(); }
void GameMessageBarController::SetGameListStatus(std::optional<std::string>) { RefreshFromGame(); }

void GameMessageBarController::RefreshProgressDropdown(int selectedIndex, int total) {
  // A positive total also keeps the clamp below valid, as its upper bound is total - 1.
  if (total <= 0 || !progressDropdown) return;
  // Replacing the options and value must not reach GameListSelectGame as if the player had picked
  // a game.
  suppressProgressDropdownCallback = true;
  progressDropdown->ClearOptions();
  std::vector<std::string> options;
  for (int i = 0; i < total; ++i) options.push_back(GameListWorkingBuffer::FormatProgress(i, total));
  progressDropdown->AddOptions(options);
  // Positions count from 0, so an index of 7 in a list of 5 selects 4, the last game.
  const int selected = std::clamp(selectedIndex, 0, total - 1);
  progressDropdown->SetValueWithoutNotify(selected);
  progressDropdown->RefreshShownValue();
  const float code = MobileUiFontScale::ScaledTmpFontSize(22);
  if (eng::UiText* caption = progressDropdown->captionText()) {
    StyleCode(caption, code);
    caption->SetText(GameListWorkingBuffer::FormatProgress(selected, total));
    caption->ForceMeshUpdate();
  }
  StyleCode(progressDropdown->itemText(), code);
  const float rowHeight = std::max(MobileUiFontScale::ScaledTmpFontSize(22), MobileUiFontScale::ScaledTmpFontSize(16)) + 4;
  if (progressDropdownTemplateRt) {
    const float width = std::max(72.0f, eng::RectTransform::Of(progressDropdown->gameObject())->rect().width + 24);
    // At most six rows are visible at once. If the scaled sizes are 22 and 16, a row is 26 high,
    // so ten games give 26 * 6 + 4 = 160. The width is the dropdown's plus 24 but at least 72: 100
    // gives 124, and 30 gives 72.
    progressDropdownTemplateRt->SetSizeDelta({width, rowHeight * static_cast<float>(std::min(total, 6)) + 4});
    if (eng::GameObject* item = progressDropdownTemplateRt->gameObject()->Find("Viewport/Content/Item")) {
      eng::RectTransform::Of(item)->SetSizeWithCurrentAnchors(eng::Axis::Vertical, rowHeight);
    }
  }
  suppressProgressDropdownCallback = false;
}

void GameMessageBarController::OnProgressDropdownChanged(int index) {
  if (suppressProgressDropdownCallback) return;
  if (BarsServices::Current().GameListSelectGame(index)) return;
  // Refused: the dropdown goes back to the game being played.
  int32_t current = 0;
  if (const GameList* list = PlayedList(current)) RefreshProgressDropdown(current, list->Count());
}

void GameMessageBarController::RefreshMessageFit() {
  if (!line.scroll) return;
  if (disp && disp->GameMode() == GameModeType::Hexcreator) {
    line.ShowEdges(false, 0);
    EditorFit();
  } else {
    PlayerFit();
  }
}

void GameMessageBarController::PlayerFit() {
  if (!line.Complete()) return;
  eng::Canvas::ForceUpdateCanvases();
  const float view = line.viewport->rect().width;
  // A width this small means the viewport has no usable layout yet, so the current state is left
  // for a later fit.
  if (view <= 1) return;
  Fit::ApplyAutoSizeRange(line.label);
  line.label->ForceMeshUpdate();
  float preferred = line.label->preferredWidth();
  if (Fit::NeedsHorizontalScroll(preferred, view, 1)) {
    Fit::LockToMinFontSize(line.label);
    line.label->ForceMeshUpdate();
    preferred = line.label->preferredWidth();
    if (Fit::NeedsHorizontalScroll(preferred, view, 1)) {
      line.SetLineWidths(preferred, preferred, true);
      line.scroll->SetHorizontalNormalizedPosition(0);
      line.ShowEdges(true, 0);
      eng::LayoutRebuilder::ForceRebuildLayoutImmediate(line.content);
      return;
    }
  }
  // Reached at either font size once the text fits, so it also undoes the scrolling and edge zones
  // of an earlier, longer message.
  line.SetLineWidths(preferred, view, false);
  line.ShowEdges(false, 0);
}

void GameMessageBarController::EditorFit() {
  if (!editor.text || !editor.textArea) return;
  eng::Canvas::ForceUpdateCanvases();
  const float width = editor.textArea->rect().width;
  if (width <= 1) return;
  Fit::ApplyAutoSizeRange(editor.text);
  editor.text->ForceMeshUpdate();
  // Applies the same tolerance of 1 as the player line, but the minimum font is the last resort:
  // this method sets up no scrolling for text that is still too wide.
  if (editor.text->preferredWidth() > width + 1) {
    Fit::LockToMinFontSize(editor.text);
    editor.text->ForceMeshUpdate();
  }
}

void GameMessageBarController::ScrollReadOnly(bool forward) { line.Step(forward); }

void GameMessageBarController::OnInputChanged(const std::string& value) {
  if (suppressCallback) return;
  Game* game = CurrentGame();
  if (!game) return;
  // Unset or placeholder text is stored as no message, so the placeholder never becomes the game's
  // own text. Other input goes through Clamp before it is kept.
  game->msg = GameMessage::IsUnsetOrPlaceholder(value) ? std::nullopt : GameMessage::Clamp(value);
  RefreshMessageFit();
}

void GameMessageBarController::Update() {
  // The settings test matters: ApplyLayout records the new size even when it cannot place the bar,
  // so calling it without settings would use up the size change and leave the old layout.
  if (barRect && disp && SettingsOf(disp) &&
      (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight)) {
    ApplyLayout();
    pendingFitRefresh = true;
  }
}

void GameMessageBarController::LateUpdate() {
  if (!pendingFitRefresh) return;
  // One flag gathers the requests made during a frame into a single fit.
  pendingFitRefresh = false;
  RefreshMessageFit();
}

}  // namespace qm
