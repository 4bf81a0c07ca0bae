/*
 * Drives a modal dialog in which the player picks a number set and gets it back as a short code
 * such as "Z5" or "Z3+Z5". Show parses the incoming code into a kind and its parameters, builds
 * the controls when they don't exist yet, and the dropdown callbacks then edit those same members.
 * The preview and the applied result are both composed from the members by BuildCode, so the
 * dropdowns are views that must be refilled whenever the kind changes. Closing hides the built
 * tree for reuse; a lost tree is forgotten and built again on the next Show.
 */
#include "src/shell/number_set_configurator_presenter.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

using Presenter = NumberSetConfiguratorPresenter;
using Kind = Presenter::Kind;

// The order is that of the kind dropdown's entries and must match KindOfIndex and IndexOfKind,
// which translate between position and kind.
constexpr const char* kKindKeys[] = {"game.number_set.kind.integers", "game.number_set.kind.cyclic",
                                     "game.number_set.kind.direct_sum2", "game.number_set.kind.direct_sum3"};
// Positions are stored as integerIndex: 0 is "Z", 1 is "N", 2 is "N+0". SeedFromCode writes these
// numbers as literals and BuildCode checks against a bound of 3, so a new entry needs changes in
// both.
constexpr const char* kIntegerCodes[] = {"Z", "N", "N+0"};

// Inverse of IndexOfKind. An index outside 1 to 3 falls back to the integers.
Kind KindOfIndex(int index) {
  switch (index) {
    case 1: return Kind::Cyclic;
    case 2: return Kind::DirectSum2;
    case 3: return Kind::DirectSum3;
    default: return Kind::Integers;
  }
}

int IndexOfKind(Kind kind) {
  switch (kind) {
    case Kind::Cyclic: return 1;
    case Kind::DirectSum2: return 2;
    case Kind::DirectSum3: return 3;
    default: return 0;
  }
}

// Entry i stands for modulus MinModulus + i, which is why the dropdown code adds or subtracts
// MinModulus when it converts between index and parameter.
std::vector<std::string> ModulusOptions() {
  std::vector<std::string> options;
  for (int m = Presenter::MinModulus; m <= Presenter::MaxModulus; ++m) options.push_back("Z" + std::to_string(m));
  return options;
}

int ClampModulus(int m) { return std::clamp(m, Presenter::MinModulus, Presenter::MaxModulus); }

// Replaces the options before selecting, since the index refers to the new list. The selection is
// set without notifying, so a refill from code doesn't run OnKindChanged or OnParamChanged and
// overwrite the state being displayed.
void Fill(eng::Dropdown* dropdown, const std::vector<std::string>& options, int index) {
  if (!dropdown) return;
  dropdown->ClearOptions();
  dropdown->AddOptions(options);
  dropdown->SetValueWithoutNotify(index);
}

// Never below 1, even for a missing or empty dropdown, so the list height computed from it stays
// at least one item tall.
int OptionCount(const eng::Dropdown* dropdown) {
  return dropdown ? std::max(1, static_cast<int>(dropdown->options().size())) : 1;
}

eng::RectTransform* RectOf(eng::GameObject* object) { return object ? eng::RectTransform::Of(object) : nullptr; }

}  // namespace

// Both vertical anchors sit at the middle, so the panel's height comes from its size delta rather
// than its parent. That delta is reset to zero here and the content fitter has to supply the
// height again, hence the layout rebuild at the end of ApplyLayoutMetrics.
void NumberSetConfiguratorLayout::ApplyPanelAnchors(eng::RectTransform* panel) {
  if (!panel) return;
  panel->SetAnchorMin({PanelAnchorMinX, 0.5f});
  panel->SetAnchorMax({PanelAnchorMaxX, 0.5f});
  panel->SetPivot({0.5f, 0.5f});
  panel->SetSizeDelta({0, 0});
}

float NumberSetConfiguratorLayout::DropdownHeight(const DialogLayoutMetrics& m) { return std::max(m.InputFieldHeight, 1.0f); }

// An item is as tall as an input field unless the text with its spacing needs more: a field of 28
// with spacing 8 and font size 20.5 gives max(28, 29) = 29.
float NumberSetConfiguratorLayout::DropdownItemHeight(const DialogLayoutMetrics& m) {
  return std::max(m.InputFieldHeight, std::ceil(m.Spacing + m.BodyFontSize));
}

// The open list grows with its options up to a share of the screen height, but the cap never drops
// below one item. With items of 40 and a cap of 300, 5 options give 200 and 20 options give 300.
float NumberSetConfiguratorLayout::DropdownTemplateHeight(const DialogLayoutMetrics& m, int optionCount) {
  const float item = DropdownItemHeight(m);
  return std::min(item * static_cast<float>(std::max(optionCount, 1)),
                  std::max(item, DropdownTemplateMaxScreenFraction * m.VirtualScreenHeight));
}

eng::Dropdown* NumberSetConfiguratorPresenter::ParamDropdown(int index) const {
  switch (index) {
    case 1: return param1Dropdown;
    case 2: return param2Dropdown;
    case 3: return param3Dropdown;
    default: return nullptr;
  }
}

// Uses the standard settings when the dispatcher yields none, so the layout can be computed either
// way.
float NumberSetConfiguratorPresenter::MinimalYXRatioPercent() const {
  const GameSettings* settings = SettingsOf(disp);
  return (settings ? *settings : GameSettings::Standard()).MinimalYXRatioPercent;
}

void NumberSetConfiguratorPresenter::Show(const std::string& currentCode,
                                          std::function<void(const std::string&)> applied,
                                          eng::RectTransform* parentOverride) {
  onApplied = std::move(applied);
  EnsureBuilt(parentOverride);
  // No root means no parent could be found to build under. The callback is stored by then, but
  // nothing is shown.
  if (!root) return;
  eng::GameObject* rootObject = root.get();
  // A dialog built earlier may hang under another parent. It is moved to the requested one and
  // stretched over it again; without an override it stays where it is.
  if (parentOverride && rootObject->parent() != parentOverride->gameObject()) {
    rootObject->SetParent(parentOverride->gameObject(), false);
    if (auto* rect = RectOf(rootObject)) {
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({1, 1});
      rect->SetOffsetMin({0, 0});
      rect->SetOffsetMax({0, 0});
    }
  }
  RefreshLocalizedLabels();
  SeedFromCode(currentCode);
  // RefreshLocalizedLabels has already written a preview, but from the previous selection, so it
  // is redone after seeding.
  RefreshPreview();
  ApplyLayoutMetrics();
  rootObject->SetActive(true);
  // Last among its siblings, the dialog is drawn above the rest of its parent's content.
  rootObject->SetAsLastSibling();
}

void NumberSetConfiguratorPresenter::Hide() {
  if (root) root->SetActive(false);
}

bool NumberSetConfiguratorPresenter::IsShown() const { return root && root->activeInHierarchy(); }

// Drops the tree and the pointers into it together, as the controls live and die with the root.
// The kind, the parameters and the callback are kept, so a rebuild carries on with the same
// selection.
void NumberSetConfiguratorPresenter::Forget() {
  if (root) eng::Destroy(root.get());
  root = nullptr;
  panelRt = nullptr;
  titleLabel = previewLabel = nullptr;
  kindDropdown = param1Dropdown = param2Dropdown = param3Dropdown = nullptr;
  kindDropdownTemplateRt = param1DropdownTemplateRt = param2DropdownTemplateRt = param3DropdownTemplateRt = nullptr;
  applyButton = closeButton = nullptr;
}

void NumberSetConfiguratorPresenter::EnsureBuilt(eng::RectTransform* parentOverride) {
  if (root && root->name() != RootName) Forget();
  if (root) return;
  // A root destroyed with its parent leaves dangling control pointers behind.
  if (!root && panelRt) Forget();
  eng::RectTransform* parent = parentOverride;
  // Without an override the parent is the first canvas under the upper menu object, inactive ones
  // included, then that object itself, then the dispatcher's own object.
  if (!parent && disp) {
    if (eng::GameObject* upper = disp->UpperMenuControllerGO) {
      auto* canvas = upper->GetComponentInChildren<eng::Canvas>(true);
      parent = canvas ? RectOf(canvas->gameObject()) : RectOf(upper);
    }
    if (!parent) parent = RectOf(disp->gameObject());
  }
  if (!parent) return;

  eng::RectTransform* rootRt = eng::CreateUiObject(RootName, parent);
  rootRt->SetAnchorMin({0, 0});
  rootRt->SetAnchorMax({1, 1});
  rootRt->SetOffsetMin({0, 0});
  rootRt->SetOffsetMax({0, 0});
  auto* backdrop = rootRt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(backdrop, {0, 0, 0, 0.45f});
  // The backdrop covers the whole parent and takes the pointer hits, so clicks beside the panel
  // don't reach the controls behind it.
  backdrop->SetRaycastTarget(true);
  root = rootRt->gameObject();

  // The panel keeps to the layout column, so a wide window gets a dialog of phone width.
  eng::RectTransform* column = eng::CreateUiObject("Column", rootRt);
  VirtualScreenUiLayout::ApplyHorizontalBounds(column, 0, 1, MinimalYXRatioPercent());
  panelRt = eng::CreateUiObject("Panel", column);
  NumberSetConfiguratorLayout::ApplyPanelAnchors(panelRt);
  KolvuUgUiStyles::ApplyPanelBackground(panelRt->gameObject()->AddComponent<eng::UiImage>());
  // The metrics must be ready before the controls below, which are created with them.
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercent());
  auto* group = panelRt->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  group->SetPadding({16, 16, 16, 16});
  group->SetSpacing(10);
  group->SetChildControlWidth(true);
  group->SetChildControlHeight(true);
  group->SetChildForceExpandWidth(true);
  group->SetChildForceExpandHeight(false);
  panelRt->gameObject()->AddComponent<eng::ContentSizeFitter>()->SetVerticalFit(
      eng::ContentSizeFitter::FitMode::PreferredSize);

  const DialogLayoutMetrics& m = dialogMetrics;
  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(panelRt, "Title", "", m);
  // The callbacks capture this presenter, so it must outlive the controls.
  kindDropdown = KolvuUgUiDialogScaffold::CreateDropdown(panelRt, "KindDropdown", m, [this](int i) { OnKindChanged(i); },
                                                         kindDropdownTemplateRt, nullptr);
  param1Dropdown = KolvuUgUiDialogScaffold::CreateDropdown(
      panelRt, "Param1Dropdown", m, [this](int i) { OnParamChanged(1, i); }, param1DropdownTemplateRt, nullptr);
  param2Dropdown = KolvuUgUiDialogScaffold::CreateDropdown(
      panelRt, "Param2Dropdown", m, [this](int i) { OnParamChanged(2, i); }, param2DropdownTemplateRt, nullptr);
  param3Dropdown = KolvuUgUiDialogScaffold::CreateDropdown(
      panelRt, "Param3Dropdown", m, [this](int i) { OnParamChanged(3, i); }, param3DropdownTemplateRt, nullptr);
  previewLabel = KolvuUgUiDialogScaffold::CreateLabel(panelRt, "Preview", m, eng::FontStyle::Normal,
                                                     eng::TextAnchor::MiddleCenter);
  previewLabel->SetColor({1, 1, 1, 1});

  eng::RectTransform* row = eng::CreateUiObject("ButtonsRow", panelRt);
  auto* rowGroup = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  rowGroup->SetSpacing(12);
  rowGroup->SetChildControlWidth(true);
  rowGroup->SetChildControlHeight(true);
  rowGroup->SetChildForceExpandWidth(true);
  rowGroup->SetChildForceExpandHeight(false);
  row->gameObject()->AddComponent<eng::LayoutElement>();
  applyButton = KolvuUgUiDialogScaffold::CreateActionButton(row, "Apply", "", [this] { OnApply(); }, m, nullptr);
  closeButton = KolvuUgUiDialogScaffold::CreateActionButton(row, "Close", "", [this] { Hide(); }, m, nullptr);
  for (eng::Button* button : {applyButton, closeButton}) {
    button->gameObject()->GetOrAddComponent<eng::LayoutElement>()->SetFlexibleWidth(1);
  }

  RefreshLocalizedLabels();
  // Placeholder entries and selection. SeedFromCode refills the visible parameter dropdowns with
  // the real values before the dialog is shown.
  for (eng::Dropdown* dropdown : {param1Dropdown, param2Dropdown, param3Dropdown}) Fill(dropdown, ModulusOptions(), 3);
  ApplyLayoutMetrics();
  root->SetActive(false);
}

// Texts are fetched again on each Show, so a language change between openings is picked up. The
// kind list is refilled with the current kind selected, which keeps the choice.
void NumberSetConfiguratorPresenter::RefreshLocalizedLabels() {
  if (!root) return;
  if (titleLabel) titleLabel->SetText(HexLocalization::Get("game.number_set.title"));
  std::vector<std::string> kinds;
  for (const char* key : kKindKeys) kinds.push_back(HexLocalization::Get(key));
  Fill(kindDropdown, kinds, IndexOfKind(kind));
  KolvuUgUiDialogScaffold::SetButtonLabel(applyButton, HexLocalization::Get("game.number_set.apply"));
  KolvuUgUiDialogScaffold::SetButtonLabel(closeButton, HexLocalization::Get("panel.close"));
  RefreshPreview();
}

// A code that can't be parsed and a permutation set, for which the dialog has no kind, both select
// "Z". Parameters the code doesn't mention keep their former values: "Z5" sets param1 and leaves
// param2 and param3 alone.
void NumberSetConfiguratorPresenter::SeedFromCode(const std::string& code) {
  NumberSetSpec spec;
  if (!NumberSet::TryParse(code, spec)) {
    kind = Kind::Integers;
    integerIndex = 0;
  } else {
    switch (spec.Kind()) {
      case NumberSetKind::Integers:
        kind = Kind::Integers;
        integerIndex = spec.Code() == "N" ? 1 : spec.Code() == "N+0" ? 2 : 0;
        break;
      case NumberSetKind::Cyclic:
        kind = Kind::Cyclic;
        param1 = spec.Moduli().empty() ? param1 : spec.Moduli()[0];
        break;
      case NumberSetKind::Permutation:
        kind = Kind::Integers;
        integerIndex = 0;
        break;
      case NumberSetKind::DirectSum: {
        const std::vector<int>& moduli = spec.Moduli();
        // Two moduli or fewer select the two-part sum, more select the three-part one. "Z3+Z5"
        // sets param1 to 3 and param2 to 5.
        kind = moduli.size() > 2 ? Kind::DirectSum3 : Kind::DirectSum2;
        if (!moduli.empty()) param1 = moduli[0];
        if (moduli.size() > 1) param2 = moduli[1];
        if (moduli.size() > 2) param3 = moduli[2];
        break;
      }
    }
  }
  // Clamping has to come before RefreshParamVisibility, which turns each parameter into a dropdown
  // index by subtracting MinModulus and would otherwise select outside the list.
  ClampParamsForKind();
  if (kindDropdown) kindDropdown->SetValueWithoutNotify(IndexOfKind(kind));
  RefreshParamVisibility();
}

void NumberSetConfiguratorPresenter::ClampParamsForKind() {
  if (kind == Kind::Cyclic) param1 = ClampModulus(param1);
  if (kind == Kind::DirectSum2 || kind == Kind::DirectSum3) {
    param1 = ClampModulus(param1);
    param2 = ClampModulus(param2);
    param3 = ClampModulus(param3);
  }
}

// The first parameter dropdown has two roles: integer variants for the integer kind, moduli for
// the others. The second and third are refilled just when their kind shows them, and a live root
// is taken to mean that they exist.
void NumberSetConfiguratorPresenter::RefreshParamVisibility() {
  if (!root) return;
  const bool sum = kind == Kind::DirectSum2 || kind == Kind::DirectSum3;
  if (kind == Kind::Integers) {
    Fill(param1Dropdown, {std::begin(kIntegerCodes), std::end(kIntegerCodes)}, integerIndex);
  } else {
    Fill(param1Dropdown, ModulusOptions(), param1 - MinModulus);
  }
  param2Dropdown->gameObject()->SetActive(sum);
  param3Dropdown->gameObject()->SetActive(kind == Kind::DirectSum3);
  if (sum) Fill(param2Dropdown, ModulusOptions(), param2 - MinModulus);
  if (kind == Kind::DirectSum3) Fill(param3Dropdown, ModulusOptions(), param3 - MinModulus);
  ApplyLayoutMetrics();
}

// Works from the stored members and not from the dropdowns, so they must be updated before the
// preview or the apply action reads the code.
std::string NumberSetConfiguratorPresenter::BuildCode() const {
  switch (kind) {
    case Kind::Cyclic:
      return "Z" + std::to_string(param1);
    case Kind::DirectSum2:
      return "Z" + std::to_string(param1) + "+Z" + std::to_string(param2);
    case Kind::DirectSum3:
      return "Z" + std::to_string(param1) + "+Z" + std::to_string(param2) + "+Z" + std::to_string(param3);
    default:
      return integerIndex >= 0 && integerIndex < 3 ? kIntegerCodes[integerIndex] : "Z";
  }
}

void NumberSetConfiguratorPresenter::RefreshPreview() {
  if (!previewLabel) return;
  const std::string code = BuildCode();
  previewLabel->SetText(code + " \u2014 " + AllowedNumbers::FormatDisplayName(code));
}

// Recomputes the sizes from the current settings and applies them to the existing controls, so it
// can be run repeatedly. It runs after each change of visible dropdowns or their options, because
// list heights depend on the option count.
void NumberSetConfiguratorPresenter::ApplyLayoutMetrics() {
  if (!root || !panelRt) return;
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercent());
  const DialogLayoutMetrics& m = dialogMetrics;
  if (eng::GameObject* column = panelRt->gameObject()->parent()) {
    VirtualScreenUiLayout::ApplyHorizontalBounds(RectOf(column), 0, 1, MinimalYXRatioPercent());
  }
  NumberSetConfiguratorLayout::ApplyPanelAnchors(panelRt);
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(panelRt, m);
  const std::pair<eng::Dropdown*, eng::RectTransform*> dropdowns[] = {{kindDropdown, kindDropdownTemplateRt},
                                                                      {param1Dropdown, param1DropdownTemplateRt},
                                                                      {param2Dropdown, param2DropdownTemplateRt},
                                                                      {param3Dropdown, param3DropdownTemplateRt}};
  for (const auto& [dropdown, templ] : dropdowns) {
    if (!dropdown) continue;
    const int count = templ ? OptionCount(dropdown) : 1;
    KolvuUgUiDialogScaffold::ApplyDropdownLayout(dropdown, templ, count, m);
    if (templ) {
      templ->SetSizeWithCurrentAnchors(eng::Axis::Vertical, NumberSetConfiguratorLayout::DropdownTemplateHeight(m, count));
    }
    // The panel's layout group controls child heights without expanding them, so each dropdown
    // states its height through a layout element.
    auto* layout = dropdown->gameObject()->GetOrAddComponent<eng::LayoutElement>();
    layout->SetMinHeight(NumberSetConfiguratorLayout::DropdownHeight(m));
    layout->SetPreferredHeight(NumberSetConfiguratorLayout::DropdownHeight(m));
  }
  if (eng::GameObject* row = panelRt->gameObject()->FindChild("ButtonsRow")) {
    auto* layout = row->GetOrAddComponent<eng::LayoutElement>();
    layout->SetMinHeight(m.ButtonHeight);
    layout->SetPreferredHeight(m.ButtonHeight);
    layout->SetFlexibleHeight(0);
  }
  // Must stay last: it lets the fitter work out the panel height from the sizes set above.
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(panelRt);
}

void NumberSetConfiguratorPresenter::OnKindChanged(int index) {
  kind = KindOfIndex(index);
  ClampParamsForKind();
  RefreshParamVisibility();
  RefreshPreview();
}

// Only the first dropdown depends on the kind, since for integers its index is a variant and not a
// modulus. Otherwise the index is shifted back by MinModulus: if that were 2, index 3 would store
// 5.
void NumberSetConfiguratorPresenter::OnParamChanged(int which, int index) {
  if (which == 1 && kind == Kind::Integers) {
    integerIndex = index;
  } else if (which == 1) {
    param1 = index + MinModulus;
  } else if (which == 2) {
    param2 = index + MinModulus;
  } else {
    param3 = index + MinModulus;
  }
  RefreshPreview();
}

// With no callback set, applying just closes the dialog.
void NumberSetConfiguratorPresenter::OnApply() {
  const std::string code = BuildCode();
  // The callback may replace this dialog's apply action; call a copy.
  if (auto applied = onApplied) applied(code);
  Hide();
}

}  // namespace qm
