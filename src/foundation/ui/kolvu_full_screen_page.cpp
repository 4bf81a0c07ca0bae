/*
 * Builds a page once per object and keeps it fitted to the screen. EnsureOn creates the canvas,
 * panel, optional input scope and column, then runs Layout, which remembers the screen size it
 * worked for. Update compares that size with the current one and, on a difference, lays out again
 * and emits onLaidOut; the first layout emits nothing.
 */
#include "src/foundation/ui/kolvu_full_screen_page.h"

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"

namespace qm {

KolvuFullScreenPage& KolvuFullScreenPage::EnsureOn(eng::Component& host, int sortingOrder, std::string panelName,
                                   std::function<float()> minimalYXRatioPercent, bool withScope) {
  // An existing page comes back unchanged: the order, name, ratio and scope arguments of a later
  // call have no effect.
  if (auto* page = host.GetComponent<KolvuFullScreenPage>()) return *page;
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(&host, sortingOrder);
  auto* page = host.gameObject()->AddComponent<KolvuFullScreenPage>();
  page->ratio = std::move(minimalYXRatioPercent);
  page->panel = KolvuUgUiDialogScaffold::CreatePanelRoot(eng::RectTransform::Of(host.gameObject()), std::move(panelName));
  if (withScope) page->scope = KolvuUgUiDialogScaffold::EnsureInputScope(page->panel);
  page->column = eng::CreateUiObject("Content", page->panel);
  kolvu_detail::AddColumn(page->column, 0, eng::TextAnchor::MiddleCenter, true);
  page->Layout();
  return *page;
}

eng::RectTransform* KolvuFullScreenPage::AddScrollList(std::string name) {
  const KolvuUgUiDialogScaffold::ScrollAreaResult scroll =
      KolvuUgUiDialogScaffold::CreateScrollArea(column, metrics, std::move(name), false, scope);
  // The flexible height lets the list take the column's spare height beside controls of fixed
  // size.
  scroll.ScrollRoot->gameObject()->AddComponent<eng::LayoutElement>()->SetFlexibleHeight(1);
  // Heights follow the metrics of every layout, so a turned screen resizes the rows too.
  scroll.Content->GetComponent<eng::VerticalLayoutGroup>()->SetChildControlHeight(true);
  return scroll.Content;
}

void KolvuFullScreenPage::OnEnable() {
  if (scope) scope->Activate();
}

void KolvuFullScreenPage::OnDisable() {
  if (scope) scope->Deactivate();
}

void KolvuFullScreenPage::Update() {
  if (eng::Screen::width() == laidOutWidth && eng::Screen::height() == laidOutHeight) return;
  Layout();
  onLaidOut.Emit();
}

void KolvuFullScreenPage::Layout() {
  laidOutWidth = eng::Screen::width();
  laidOutHeight = eng::Screen::height();
  // The callback is asked anew at each layout, so its answer may change between screen sizes; an
  // empty one counts as 100.
  const float minimalYXRatioPercent = ratio ? ratio() : 100;
  metrics = DialogLayoutMetrics::Compute(minimalYXRatioPercent);
  VirtualScreenUiLayout::ApplyHorizontalBounds(column, 0, 1, minimalYXRatioPercent);
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(column, metrics);
}

}  // namespace qm
