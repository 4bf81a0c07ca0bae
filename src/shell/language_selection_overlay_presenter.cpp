/*
 * Builds the language list once, keeps it hidden, and then runs it as a coroutine that waits on a
 * single flag. RunUntilSelected shows and lays out the list and yields a frame at a time; a
 * language button calls Choose, which stores and applies the language and sets `resolved` last,
 * and that ends the wait. BuildUi creates the widgets, while ApplyMetrics gives them the sizes
 * that depend on the screen, so the second can be repeated without rebuilding anything.
 */
#include "src/shell/language_selection_overlay_presenter.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

// Equal minimum and preferred heights with no flexible share keep a row from being squeezed or
// stretched by its column.
void FixedHeight(eng::GameObject* object, float height) {
  auto* layout = object->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(height);
  layout->SetPreferredHeight(height);
  layout->SetFlexibleHeight(0);
}

}  // namespace

// `root` doubles as the "already built" mark. Without a parent BuildUi leaves it null, so a later
// call tries again.
void LanguageSelectionOverlayPresenter::EnsureBuilt() {
  if (!root) BuildUi();
}

void LanguageSelectionOverlayPresenter::BuildUi() {
  if (!parent) return;
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  const DialogLayoutMetrics& m = dialogMetrics;
  eng::RectTransform* rootRt = eng::CreateUiObject("LanguageSelectionRoot", parent);
  // Anchors on opposite corners with zero offsets make the root cover its parent at whatever size
  // that has.
  rootRt->SetAnchorMin({0, 0});
  rootRt->SetAnchorMax({1, 1});
  rootRt->SetOffsetMin({0, 0});
  rootRt->SetOffsetMax({0, 0});
  rootRt->SetPivot({0.5f, 0.5f});
  root = rootRt->gameObject();
  inputScope = KolvuUgUiDialogScaffold::EnsureInputScope(rootRt);
  // Escape does not leave the list: only a language does.
  inputScope->SetCancelAction([] {});
  auto* background = root->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplyPanelBackground(background);
  // The background catches taps that miss the buttons, so they do not fall through to what lies
  // beneath.
  background->SetRaycastTarget(true);

  // Within the layout column, so a wide window gets a list of phone width.
  eng::RectTransform* panelRt = eng::CreateUiObject("LanguageSelectionPanel", rootRt);
  panel = panelRt->gameObject();
  auto* column = panel->AddComponent<eng::VerticalLayoutGroup>();
  column->SetChildAlignment(eng::TextAnchor::UpperCenter);
  column->SetChildControlWidth(true);
  column->SetChildControlHeight(true);
  column->SetChildForceExpandWidth(true);
  // Spare height is not shared out among the rows; it goes to the child with a flexible height,
  // which is the list.
  column->SetChildForceExpandHeight(false);

  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(panelRt, "Title", "", m);
  hintLabel = KolvuUgUiDialogScaffold::CreateLabel(panelRt, "Hint", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleCenter);
  hintLabel->SetWordWrap(true);
  hintLabel->SetColor(KolvuUiStyleProvider::Current().BodyText);

  const KolvuUgUiDialogScaffold::ScrollAreaResult list =
      KolvuUgUiDialogScaffold::CreateScrollArea(panelRt, m, "LanguageListScroll", false, inputScope);
  languageScrollRect = list.ScrollRect;
  // Heights follow the metrics of every layout, so a turned screen resizes the buttons too.
  auto* listColumn = list.Content->GetComponent<eng::VerticalLayoutGroup>();
  listColumn->SetChildControlHeight(true);
  // Room for the focus ring inside the list's mask.
  const int ring = 4, space = KolvuUiTheme::RoundHalfEven(m.Spacing);
  listColumn->SetPadding({ring, ring, std::max(ring, space), std::max(ring, space)});
  auto* listLayout = list.ScrollRoot->gameObject()->AddComponent<eng::LayoutElement>();
  // Title and hint have a flexible height of 0, so the list alone takes the height they leave
  // over.
  listLayout->SetFlexibleHeight(1);
  for (const auto& [code, name] : LanguageOptions) {
    // `code` is captured as a view into the static LanguageOptions array, so it stays valid for as
    // long as the button exists.
    eng::Button* button = KolvuUgUiDialogScaffold::CreateActionButton(
        list.Content, "Lang_" + std::string(name), name, [this, code = code] { Choose(code); }, m, inputScope);
    // Set on the first pass only, so the focus starts on the first entry of LanguageOptions,
    // English.
    if (!firstLanguageButton) firstLanguageButton = button;
  }
  inputScope->SetFirstFocus(firstLanguageButton);
  ApplyMetrics();
  RefreshLocalizedLabels();
  root->SetActive(false);
}

// Recomputes the metrics from the current screen and pushes them into the existing widgets. The
// forced rebuild must stay last, since it lays out with the bounds and heights set before it. The
// hint gets two label rows: with a LabelRowHeight of 40 it is 80 high.
void LanguageSelectionOverlayPresenter::ApplyMetrics() {
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  const DialogLayoutMetrics& m = dialogMetrics;
  auto* panelRt = eng::RectTransform::Of(panel);
  VirtualScreenUiLayout::ApplyHorizontalBounds(panelRt, 0, 1, MinimalYXRatioPercentOf(disp));
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(panelRt, m);
  FixedHeight(titleLabel->gameObject(), m.TitleRowHeight);
  FixedHeight(hintLabel->gameObject(), 2 * m.LabelRowHeight);
  // Only a lower limit: the flexible height given in BuildUi still lets the list grow beyond it.
  if (auto* layout = languageScrollRect->GetComponent<eng::LayoutElement>()) layout->SetMinHeight(m.TreeViewportHeight);
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(panelRt);
}

void LanguageSelectionOverlayPresenter::RefreshLocalizedLabels() {
  if (titleLabel) titleLabel->SetText(HexLocalization::Get("language_select.title"));
  if (hintLabel) hintLabel->SetText(HexLocalization::Get("language_select.hint"));
}

// Also false while an object above the root is inactive, even if the root itself is switched on.
bool LanguageSelectionOverlayPresenter::IsShown() const { return root && root->activeInHierarchy(); }

// Ends at once, with no language chosen, when the list could not be built for want of a parent.
eng::Routine LanguageSelectionOverlayPresenter::RunUntilSelected() {
  EnsureBuilt();
  if (!root) co_return;
  // Cleared on every run, or a second run would end immediately on the earlier choice.
  resolved = false;
  root->SetActive(true);
  ApplyMetrics();
  RefreshLocalizedLabels();
  inputScope->Activate();
  // A turned screen gets the list laid out again.
  int width = eng::Screen::width(), height = eng::Screen::height();
  while (!resolved) {
    if (eng::Screen::width() != width || eng::Screen::height() != height) {
      width = eng::Screen::width();
      height = eng::Screen::height();
      ApplyMetrics();
    }
    // Choose runs while the coroutine is suspended here, so the list is taken down when the
    // coroutine next resumes, not inside the button's own action.
    co_await eng::NextFrame();
  }
  inputScope->Deactivate();
  root->SetActive(false);
}

// The normalized code is the one that is stored, applied and logged, so these cannot disagree.
// `resolved` has to be set last: whatever waits for RunUntilSelected then continues with the
// language already in force.
void LanguageSelectionOverlayPresenter::Choose(std::string_view chosen) {
  const std::string code = GameSettings::NormalizeLanguageCode(chosen);
  // Without settings nothing is saved, yet the choice is still marked as made and applied.
  if (GameSettings* settings = SettingsOf(disp)) {
    settings->LanguageCode = code;
    disp->MyUserConf->SaveGameSettings();
  }
  FirstRunLanguageService::MarkSelected();
  disp->ApplyLanguage(code, false);
  eng::Log::Info("Startup: first-run language " + code + ".");
  resolved = true;
}

}  // namespace qm
