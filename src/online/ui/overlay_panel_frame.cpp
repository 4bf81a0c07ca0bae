/*
 * Builds a hidden panel stretched over its parent, with a layout column and a keyboard scope, and
 * runs it as an overlay. A presenter calls BuildFrame first; Show then activates the panel, lays
 * it out and gives its scope the keyboard, WaitUntil follows the screen size while a condition is
 * pending, and Hide undoes Show in reverse. Buttons are tied to localization keys only through
 * their object names, so creating, finding and relabelling them share one key-to-name mapping.
 */
#include "src/online/ui/overlay_panel_frame.h"

#include <algorithm>
#include <string>

#include "engine/platform/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"

namespace qm {
namespace {

// The key "agreement.cancel" names the object "agreement_cancel". Keys that differ only in "." and
// "_" share a name, so they must not meet in one row.
std::string ObjectNameOf(std::string_view key) {
  std::string name(key);
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

}  // namespace

OverlayPanelFrame OverlayPanelFrame::Build(eng::RectTransform* parent, std::string_view name, eng::TextAnchor alignment) {
  OverlayPanelFrame frame;
  // The null pointers of an unbuilt frame are what IsBuilt and ApplyMetrics test for.
  if (!parent) return frame;
  eng::RectTransform* rootRt = eng::CreateUiObject(std::string(name), parent);
  // Anchors on opposite corners with zero offsets make the root follow its parent's size.
  rootRt->SetAnchorMin({0, 0});
  rootRt->SetAnchorMax({1, 1});
  rootRt->SetOffsetMin({0, 0});
  rootRt->SetOffsetMax({0, 0});
  rootRt->SetPivot({0.5f, 0.5f});
  frame.Root = rootRt->gameObject();
  frame.Scope = KolvuDialogInputScope::Attach(rootRt);
  auto* background = frame.Root->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplyPanelBackground(background);
  background->SetRaycastTarget(true);

  frame.Column = eng::CreateUiObject("Column", rootRt);
  auto* column = frame.Column->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  column->SetChildAlignment(alignment);
  column->SetChildControlWidth(true);
  column->SetChildControlHeight(true);
  column->SetChildForceExpandWidth(true);
  // Rows stretch across the column but not down it, so a row's height comes from its layout
  // element.
  column->SetChildForceExpandHeight(false);
  frame.Root->SetActive(false);
  return frame;
}

void OverlayPanelFrame::ApplyMetrics(const DialogLayoutMetrics& metrics, float minimalYXRatioPercent) const {
  if (!Column) return;
  VirtualScreenUiLayout::ApplyHorizontalBounds(Column, 0, 1, minimalYXRatioPercent);
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(Column, metrics);
}

eng::RectTransform* OverlayPanelFrame::CreateButtonRow(const DialogLayoutMetrics& metrics,
                                                       std::initializer_list<ButtonSpec> buttons) const {
  eng::RectTransform* row = eng::CreateUiObject("Buttons", Column);
  SetRowHeight(row->gameObject(), metrics.ButtonHeight);
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->SetSpacing(metrics.Spacing);
  group->SetChildAlignment(eng::TextAnchor::MiddleCenter);
  group->SetChildControlWidth(true);
  group->SetChildControlHeight(true);
  group->SetChildForceExpandWidth(true);
  group->SetChildForceExpandHeight(false);
  // Labels stay empty here; RefreshButtonLabels fills them in, at first and again after a language
  // switch.
  for (const auto& [key, action] : buttons) {
    eng::Button* button =
        KolvuUgUiDialogScaffold::CreateActionButton(row, ObjectNameOf(key), "", action, metrics, Scope);
    auto* layout = button->gameObject()->GetOrAddComponent<eng::LayoutElement>();
    layout->SetMinHeight(metrics.ButtonHeight);
    layout->SetPreferredHeight(metrics.ButtonHeight);
    layout->SetFlexibleWidth(1);
  }
  return row;
}

// Looks at the row's direct children only; a missing row or an unknown key gives null, which
// RefreshButtonLabels skips.
eng::Button* OverlayPanelFrame::ButtonOf(eng::RectTransform* row, std::string_view key) {
  if (!row) return nullptr;
  const std::string name = ObjectNameOf(key);
  for (eng::GameObject* child : row->gameObject()->children()) {
    if (child->name() == name) return child->GetComponent<eng::Button>();
  }
  return nullptr;
}

void OverlayPanelFrame::RefreshButtonLabels(eng::RectTransform* row, const DialogLayoutMetrics& metrics,
                                            std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    eng::Button* button = ButtonOf(row, key);
    if (!button) continue;
    KolvuUgUiDialogScaffold::SetButtonLabel(button, HexLocalization::Get(key));
    MobileUiFontScale::ApplyMenuActionButton(button, metrics);
  }
}

bool OverlayPresenter::BuildFrame(std::string_view name, eng::TextAnchor alignment) {
  if (!parent) return false;
  frame = OverlayPanelFrame::Build(parent, name, alignment);
  inputScope = frame.Scope;
  // Computed already here, so that rows can be created with valid metrics before the first
  // ApplyLayout.
  dialogMetrics = DialogLayoutMetrics::Compute(RatioPercent());
  return true;
}

float OverlayPresenter::RatioPercent() const { return GameSettings::Standard().MinimalYXRatioPercent; }

void OverlayPresenter::ApplyLayout() {
  if (!IsBuilt()) return;
  dialogMetrics = DialogLayoutMetrics::Compute(RatioPercent());
  frame.ApplyMetrics(dialogMetrics, RatioPercent());
  // The rows come after the new metrics, which they may read, and before the rebuild, which has to
  // take in their changes.
  LayOutRows();
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(frame.Column);
}

// Needs a BuildFrame that returned true. The layout is applied with the root active, and the scope
// takes the keyboard last.
void OverlayPresenter::Show() {
  frame.Root->SetActive(true);
  ApplyLayout();
  inputScope->Activate();
}

void OverlayPresenter::Hide() {
  inputScope->Deactivate();
  frame.Root->SetActive(false);
}

eng::Routine OverlayPresenter::WaitUntil(std::function<bool()> done) {
  ScreenSizeWatch screen;
  // The condition is tested before the first yield, so one that already holds costs no frame.
  while (!done()) {
    if (screen.Changed()) OnScreenResized();
    co_await eng::NextFrame();
  }
}

ScreenSizeWatch::ScreenSizeWatch() : width(eng::Screen::width()), height(eng::Screen::height()) {}

// Storing the new size is what makes the report single: a turn from 540x960 to 960x540 gives true,
// then false until the next change. A change undone between two calls goes unnoticed.
bool ScreenSizeWatch::Changed() {
  if (eng::Screen::width() == width && eng::Screen::height() == height) return false;
  width = eng::Screen::width();
  height = eng::Screen::height();
  return true;
}

// Equal minimum and preferred heights fix the row's height; a flexible row also takes a share of
// the height left over.
void SetRowHeight(eng::GameObject* object, float height, bool flexible) {
  auto* layout = object->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(height);
  layout->SetPreferredHeight(height);
  layout->SetFlexibleHeight(flexible ? 1 : 0);
}

}  // namespace qm
