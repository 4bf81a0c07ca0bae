/*
 * Assembles a list overlay from the outside in: the root with its shade, the panel inside it, then
 * title, list and footer as siblings on the panel. The input scope is attached to the panel early
 * because the scroll area and the close button both take it as an argument. Title and footer leave
 * here with zero height and the scroll host fills the whole panel, so the three only become
 * separate bands once their offsets are changed through the returned pointers.
 */
#include "src/bars/overlay_list_frame.h"

#include "engine/text/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {

// Offsets are distances from the anchors, so they are written after anchors and pivot are settled.
// With zero offsets, anchors {0,0} to {1,1} fill the parent, while {0,1} to {1,1} give a strip of
// no height along its top edge.
void AnchorRect(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 offsetMin,
                eng::Vec2 offsetMax) {
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetPivot(pivot);
  rect->SetOffsetMin(offsetMin);
  rect->SetOffsetMax(offsetMax);
}

OverlayListFrame OverlayListFrame::Build(eng::RectTransform* under, const Names& names, int sortingOrder,
                                         const DialogLayoutMetrics& m, const std::function<void()>& onClose) {
  OverlayListFrame f;
  f.rootRt = eng::CreateUiObject(names.root, under);
  f.rootRt->gameObject()->layer = 5;
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(f.rootRt, sortingOrder);
  AnchorRect(f.rootRt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Beside the centred column on a wide screen the board stays covered.
  auto* shade = f.rootRt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(shade, KolvuUiTheme::PanelBackground);
  // The shade takes raycasts so that clicks beside the panel end here instead of reaching what
  // lies below.
  shade->SetRaycastTarget(true);

  f.contentRt = KolvuUgUiDialogScaffold::CreatePanelRoot(f.rootRt, names.panel);
  KolvuDialogInputHub::EnsureExists();
  f.inputScope = KolvuDialogInputScope::Attach(f.contentRt);
  f.inputScope->SetCancelAction(onClose);

  f.titleRt = eng::CreateUiObject("Title", f.contentRt);
  AnchorRect(f.titleRt, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
  f.titleLabel = f.titleRt->gameObject()->AddComponent<eng::UiText>();
  f.titleLabel->SetFont(eng::Font::Default());
  f.titleLabel->SetFontStyle(eng::FontStyle::Bold);
  f.titleLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  f.titleLabel->SetRaycastTarget(false);
  KolvuUgUiStyles::ApplyTitleLabel(f.titleLabel);

  f.scrollHostRt = eng::CreateUiObject("ScrollHost", f.contentRt);
  AnchorRect(f.scrollHostRt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  f.listContent = KolvuUgUiDialogScaffold::CreateScrollArea(f.scrollHostRt, m, names.scroll, false, f.inputScope).Content;

  f.footerRt = eng::CreateUiObject("Footer", f.contentRt);
  AnchorRect(f.footerRt, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
  f.closeButton = KolvuUgUiDialogScaffold::CreateActionButton(f.footerRt, names.closeButton,
                                                              HexLocalization::Get("dialog.close"), onClose, m, f.inputScope);
  // The button is stretched over the footer, so sizing the footer sizes the button.
  AnchorRect(eng::RectTransform::Of(f.closeButton->gameObject()), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  f.inputScope->SetFirstFocus(f.closeButton);
  return f;
}

}  // namespace qm
