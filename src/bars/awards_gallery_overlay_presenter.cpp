/*
 * Builds the gallery's widgets once, on first use, and keeps them hidden between openings. Show
 * lays out the frame again, refreshes the texts and fills the list with rows made from the awards
 * bar's cached entries and the player's score. BuildUi copies its raw widget pointers from a
 * single OverlayListFrame, and root is the handle the other methods test before they touch those
 * pointers. ApplyChromeLayout stores the metrics that RebuildList reads, so it has to run first;
 * TickLayout repeats the same two steps when the screen size has changed.
 */
#include "src/bars/awards_gallery_overlay_presenter.h"

#include <string>

#include "engine/platform/screen.h"
#include "engine/text/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/overlay_list_frame.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

AwardsGalleryOverlayPresenter::AwardsGalleryOverlayPresenter(eng::RectTransform* parentRect, DispatcherScript* dispatcher)
    : parent(parentRect), disp(dispatcher) {}

float AwardsGalleryOverlayPresenter::Ratio() const { return MinimalYXRatioPercentOf(disp); }

// False before the first build as well as while hidden, so TickLayout needs no check of its own
// that the widgets exist.
bool AwardsGalleryOverlayPresenter::IsVisible() const { return root && root->activeSelf(); }

void AwardsGalleryOverlayPresenter::EnsureBuilt() {
  if (!root) BuildUi();
}

void AwardsGalleryOverlayPresenter::BuildUi() {
  // Without a parent root stays unset, and Show then returns before it reaches the null title and
  // button pointers.
  if (!parent) return;
  dialogMetrics = DialogLayoutMetrics::Compute(Ratio());
  // The close callback captures this, so the presenter must still exist whenever the frame calls
  // it.
  const OverlayListFrame frame =
      OverlayListFrame::Build(parent.get(), {"AwardsGalleryRoot", "AwardsGalleryPanel", "AwardsScroll", "CloseAwardsGallery"},
                              AwardsGalleryOverlayLayout::OverlaySortingOrder, dialogMetrics, [this] { Hide(); });
  root = frame.rootRt->gameObject();
  contentRt = frame.contentRt;
  inputScope = frame.inputScope;
  titleRt = frame.titleRt;
  titleLabel = frame.titleLabel;
  scrollHostRt = frame.scrollHostRt;
  listContent = frame.listContent;
  footerRt = frame.footerRt;
  closeButton = frame.closeButton;

  ApplyChromeLayout();
  // Built hidden, so EnsureBuilt can run ahead of time without anything appearing; Show activates
  // the root once texts and rows are in place.
  root->SetActive(false);
}

void AwardsGalleryOverlayPresenter::ApplyChromeLayout() {
  if (!root) return;
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(Ratio());
  dialogMetrics = m;
  // TickLayout compares against these two values, so storing them here makes one resize lead to
  // one new layout.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  VirtualScreenUiLayout::ApplyHorizontalBounds(contentRt, 0, 1, Ratio());
  titleRt->SetOffsetMin({m.PanelPaddingHorizontal, -(m.PanelPaddingTop + m.TitleRowHeight)});
  titleRt->SetOffsetMax({-m.PanelPaddingHorizontal, -m.PanelPaddingTop});
  titleLabel->SetFontSize(m.TitleFontSize);
  footerRt->SetOffsetMin({m.PanelPaddingHorizontal, m.PanelPaddingBottom});
  footerRt->SetOffsetMax({-m.PanelPaddingHorizontal, m.ButtonHeight + m.PanelPaddingBottom});
  KolvuUgUiDialogScaffold::ApplyDialogMetrics(footerRt, m);
  // Leaves one Spacing between the list and the footer, and another below the title. With a bottom
  // padding of 10, a button height of 40 and a spacing of 6, the footer's top offset is 50 and the
  // list's bottom offset is 56.
  scrollHostRt->SetOffsetMin({m.PanelPaddingHorizontal, m.PanelPaddingBottom + m.ButtonHeight + m.Spacing});
  scrollHostRt->SetOffsetMax({-m.PanelPaddingHorizontal, -(m.PanelPaddingTop + m.TitleRowHeight + m.Spacing)});
}

void AwardsGalleryOverlayPresenter::Show() {
  EnsureBuilt();
  if (!root) return;
  // Needed on each opening because TickLayout ignores size changes while the overlay is hidden.
  ApplyChromeLayout();
  titleLabel->SetText(HexLocalization::Get("awards.gallery_title"));
  KolvuUgUiDialogScaffold::SetButtonLabel(closeButton, HexLocalization::Get("dialog.close"));
  // The rows are a snapshot of the cache. A count that changes while the gallery is open shows up
  // at the next Show or resize.
  RebuildList();
  root->SetActive(true);
  root->SetAsLastSibling();
  inputScope->Activate();
}

void AwardsGalleryOverlayPresenter::Hide() {
  if (!root) return;
  // Input is released before the root goes inactive, the reverse of the order in Show.
  if (inputScope) inputScope->Deactivate();
  root->SetActive(false);
}

void AwardsGalleryOverlayPresenter::TickLayout() {
  if (!IsVisible() || (eng::Screen::width() == lastScreenWidth && eng::Screen::height() == lastScreenHeight)) return;
  ApplyChromeLayout();
  RebuildList();
}

void AwardsGalleryOverlayPresenter::RebuildList() {
  if (!listContent) return;
  const auto& children = listContent->gameObject()->children();
  // Goes from the last child to the first, so the indices still to come stay valid even if Destroy
  // shortens this vector at once. With three children it visits 2, 1 and 0.
  for (size_t i = children.size(); i-- > 0;) eng::Destroy(children[i]);
  // A missing dispatcher or user configuration counts as a score of 0; the coin row is listed all
  // the same.
  const int64_t score = disp && disp->MyUserConf ? disp->MyUserConf->GetTotalScoreValue() : 0;
  const DialogLayoutMetrics& m = dialogMetrics;
  const float a = m.ButtonHeight;
  // Rows are as high as a dialog button and the icon takes 0.82 of that: a height of 50 gives an
  // icon of 41.
  const float iconSize = AwardsGalleryOverlayLayout::RowIconHeightFraction * a;
  for (const CollectibleEntry& entry : AwardsDisplayList::Build(AwardsBarController::CachedEntries(), score)) {
    eng::RectTransform* row = eng::CreateUiObject("AwardRow_" + entry.code, listContent);
    auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
    group->SetSpacing(m.Spacing);
    group->SetChildAlignment(eng::TextAnchor::MiddleLeft);
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    auto* rowSize = row->gameObject()->AddComponent<eng::LayoutElement>();
    rowSize->SetMinHeight(a);
    rowSize->SetPreferredHeight(a);
    rowSize->SetFlexibleWidth(1);

    eng::RectTransform* iconRt = eng::CreateUiObject("Icon", row);
    auto* iconSizeElement = iconRt->gameObject()->AddComponent<eng::LayoutElement>();
    iconSizeElement->SetMinWidth(iconSize);
    iconSizeElement->SetPreferredWidth(iconSize);
    iconSizeElement->SetMinHeight(iconSize);
    iconSizeElement->SetPreferredHeight(iconSize);
    auto* icon = iconRt->gameObject()->AddComponent<eng::UiImage>();
    icon->SetPreserveAspect(true);
    icon->SetColor({1, 1, 1, 1});
    icon->SetRaycastTarget(false);
    if (AwardsDisplayList::IsCoin(entry)) {
      icon->SetSprite(AwardsBarController::LoadCoinSprite(disp));
    } else {
      // The sprite can arrive after a rebuild has destroyed this row, so the callback keeps a
      // handle instead of the raw pointer and sets nothing once the image is gone.
      eng::Handle<eng::UiImage> handle(icon);
      icon->SetSprite(CollectibleImageCache::GetSprite(
          entry.image_url, entry.code,
          [handle](CollectibleImageCache::SpritePtr sprite) {
            if (eng::UiImage* image = handle.get()) image->SetSprite(std::move(sprite));
          },
          icon));
    }

    eng::RectTransform* labelRt = eng::CreateUiObject("Label", row);
    auto* labelSize = labelRt->gameObject()->AddComponent<eng::LayoutElement>();
    labelSize->SetFlexibleWidth(1);
    labelSize->SetMinHeight(a);
    auto* label = labelRt->gameObject()->AddComponent<eng::UiText>();
    label->SetFont(eng::Font::Default());
    // Entry names are data, so any markup characters in them are shown as they are.
    label->SetRichText(false);
    const std::string name = AwardsDisplayList::IsCoin(entry) ? HexLocalization::Get("awards.coins") : entry.name;
    label->SetText(name + "  x" + std::to_string(entry.quantity));
    // A long name first shrinks from the body size towards 12; with wrapping off, what still does
    // not fit ends in an ellipsis.
    label->SetAutoSize(true);
    label->SetFontSizeMin(12);
    label->SetFontSizeMax(m.BodyFontSize);
    label->SetFontSize(m.BodyFontSize);
    label->SetWordWrap(false);
    label->SetOverflowMode(eng::UiText::OverflowMode::Ellipsis);
    label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
    label->SetRaycastTarget(false);
    KolvuUgUiStyles::ApplyBodyLabel(label);
  }
}

}  // namespace qm
