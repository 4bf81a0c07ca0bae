/*
 * Builds the scrolling text body of a dialog, fits it to its text, and relabels rows of buttons.
 * CreateScrollableBody assembles viewport, content, text and scrollbar in the colours of the
 * current palette and returns the text unmeasured. RefreshScrollableBody takes that text, finds
 * the scroll area through its parents, and settles the width before the height that wrapping at
 * this width needs. Callers therefore set the text first and refresh afterwards.
 */
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"

#include <algorithm>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm {
namespace {

using W = KolvuOverlayWidgets;
using kolvu_detail::AddColumn;
using kolvu_detail::FitHeight;
using kolvu_detail::Stretch;
using kolvu_detail::TopStrip;

float WidthOf(const eng::RectTransform* rect) { return rect ? rect->rect().width : 0; }

// Tries ever rougher sources until one gives a width above 1: the laid-out viewport, the same
// after a forced rebuild, then a fraction of the canvas or screen width. The padding comes off
// last and the result is at least 1, so a viewport of 400 with 24 of padding gives 376.
float ResolvedTextWidth(eng::ScrollRect* scroll, eng::RectTransform* textRect, float horizontalPadding) {
  auto viewWidth = [&] {
    if (!scroll) return WidthOf(textRect);
    return WidthOf(scroll->viewport() ? scroll->viewport() : textRect);
  };
  // Pending layouts first: a body refreshed right after it was built still has its default size.
  eng::Canvas::ForceUpdateCanvases();
  float w = viewWidth();
  // A width of 1 or less counts as not laid out yet.
  if (w <= 1 && scroll) {
    eng::LayoutRebuilder::ForceRebuildLayoutImmediate(scroll->GetComponent<eng::RectTransform>());
    w = viewWidth();
  }
  if (w <= 1 && scroll) {
    const eng::Canvas* canvas = scroll->GetComponentInParent<eng::Canvas>(true);
    const float canvasWidth = canvas ? canvas->pixelRect().w : 0;
    if (canvasWidth > 1) {
      w = W::UnlaidBodyWidthFraction * canvasWidth;
    } else if (eng::Screen::width() > 1) {
      w = W::UnlaidBodyWidthFraction * static_cast<float>(eng::Screen::width());
    }
  }
  return std::max(1.0f, w - horizontalPadding);
}

}  // namespace

eng::UiText* KolvuOverlayWidgets::CreateScrollableBody(eng::RectTransform* layoutParent, const DialogLayoutMetrics& m,
                                                       KolvuDialogInputScope* scope) {
  return CreateScrollableBody(layoutParent, m.HeightLayoutUnits(KolvuUiTheme::DialogScrollBodyHeightPercent),
                              BodyHeightWeight, m, scope);
}

// `minHeight` is the floor and `heightWeight` the body's share of spare height in the parent's
// layout. The returned text belongs to the object tree under `layoutParent`.
eng::UiText* KolvuOverlayWidgets::CreateScrollableBody(eng::RectTransform* layoutParent, float minHeight,
                                                       float heightWeight, const DialogLayoutMetrics& m,
                                                       KolvuDialogInputScope* scope) {
  const KolvuUiPalette& p = KolvuUiStyleProvider::Current();
  eng::RectTransform* root = eng::CreateUiObject("BodyScroll", layoutParent);
  auto* layout = root->gameObject()->AddComponent<eng::LayoutElement>();
  layout->SetMinHeight(minHeight);
  layout->SetFlexibleHeight(heightWeight);
  // Parents that do not size their children still see the minimum height.
  root->SetSizeWithCurrentAnchors(eng::Axis::Vertical, minHeight);
  auto* scroll = root->gameObject()->AddComponent<eng::ScrollRect>();

  eng::RectTransform* viewport = Stretch(eng::CreateUiObject("Viewport", root));
  // Stops short of the right edge by the width of the scrollbar, which fills that strip, so text
  // does not run beneath it.
  viewport->SetOffsetMax({-ScrollBarWidth, 0});
  viewport->gameObject()->AddComponent<eng::UiImage>()->SetColor(p.FieldBackground);
  viewport->gameObject()->AddComponent<eng::Mask>()->SetShowMaskGraphic(true);
  eng::RectTransform* content = TopStrip(eng::CreateUiObject("Content", viewport));
  FitHeight(content);
  const int pad = static_cast<int>(BodyPadding);
  AddColumn(content, 0, eng::TextAnchor::UpperLeft, false)->SetPadding({pad, pad, pad, pad});

  eng::RectTransform* textRect = TopStrip(eng::CreateUiObject("Text", content));
  auto* text = textRect->gameObject()->AddComponent<eng::UiText>();
  // Metrics without a positive body size fall back to a scaled size of 22.
  text->SetFontSize(m.BodyFontSize > 0 ? m.BodyFontSize : MobileUiFontScale::ScaledTmpFontSize(22));
  text->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Top);
  text->SetWordWrap(true);
  // With rich text off, angle brackets in a message are shown as written instead of being read as
  // tags.
  text->SetRichText(false);
  text->SetColor(p.BodyText);
  text->SetRaycastTarget(false);
  textRect->gameObject()->AddComponent<eng::LayoutElement>()->SetFlexibleWidth(1);

  eng::RectTransform* bar = eng::CreateUiObject("Scrollbar", root);
  bar->SetAnchorMin({1, 0});
  bar->SetAnchorMax({1, 1});
  bar->SetPivot({1, 0.5f});
  bar->SetOffsetMin({-ScrollBarWidth, 0});
  bar->SetOffsetMax({0, 0});
  bar->gameObject()->AddComponent<eng::UiImage>()->SetColor(p.FieldBackground);
  eng::RectTransform* handle = Stretch(eng::CreateUiObject("Handle", bar));
  auto* handleImage = handle->gameObject()->AddComponent<eng::UiImage>();
  handleImage->SetColor(p.ButtonBackground);
  auto* scrollbar = bar->gameObject()->AddComponent<eng::Scrollbar>();
  scrollbar->SetHandleRect(handle);
  scrollbar->SetTargetGraphic(handleImage);
  // The bar's value then grows upwards, in line with the scroll position, where 1 is the top.
  scrollbar->SetDirection(eng::Scrollbar::Direction::BottomToTop);

  kolvu_detail::ConfigureScrollView(scroll, viewport, content, KolvuUgUiDialogScaffold::DialogScrollWheelSensitivity);
  scroll->SetVerticalScrollbar(scrollbar);
  KolvuUgUiDialogScaffold::RegisterScrollRect(scope, scroll);
  return text;
}

// The order is fixed: the height depends on where lines wrap, so the width comes first, and the
// scroll position depends on the finished content height, so it comes last. A null label is
// ignored.
void KolvuOverlayWidgets::RefreshScrollableBody(eng::UiText* label, bool resetToTop) {
  if (!label) return;
  eng::RectTransform* textRect = label->rectTransform();
  eng::ScrollRect* scroll = label->GetComponentInParent<eng::ScrollRect>(true);
  eng::RectTransform* layoutRoot = textRect->parentRect();
  float padH = 0, padV = 0;
  // Reads the padding from the content's own layout group, so it follows whatever
  // CreateScrollableBody set; without a group it counts as 0.
  if (auto* group = layoutRoot ? layoutRoot->GetComponent<eng::VerticalLayoutGroup>() : nullptr) {
    padH = static_cast<float>(group->padding().left + group->padding().right);
    padV = static_cast<float>(group->padding().top + group->padding().bottom);
  }
  const float width = ResolvedTextWidth(scroll, textRect, padH);
  // Read before the resize on the next line, because it tells whether the label had a real width
  // until now. Afterwards that could no longer be seen.
  const float currentWidth = textRect->rect().width;
  textRect->SetSizeWithCurrentAnchors(eng::Axis::Horizontal, width);
  if (width > 1 && currentWidth > 1) label->ForceMeshUpdate();
  // A label that was never laid out has no meaningful height of its own (it would be measured at
  // zero width, one character per line).
  const float laidOutHeight = currentWidth > 1 ? label->GetPreferredHeight(currentWidth) : 0;
  // Takes the taller of the two measurements, so the text still fits if the layout goes back to
  // the earlier width. A text 120 high at the new width and 150 at the old one gets 150, at the
  // price of some blank space.
  const float height = std::max(label->GetPreferredHeight(width), laidOutHeight);
  textRect->SetSizeWithCurrentAnchors(eng::Axis::Vertical, height);
  // Tells the layout group the measured height, so that the rebuild below works with it.
  if (auto* layout = label->GetComponent<eng::LayoutElement>()) layout->SetPreferredHeight(height);
  if (layoutRoot) {
    // The content is the text plus its vertical padding: 150 with 10 above and 10 below makes 170.
    layoutRoot->SetSizeWithCurrentAnchors(eng::Axis::Vertical, padV + height);
    eng::LayoutRebuilder::ForceRebuildLayoutImmediate(layoutRoot);
  }
  eng::Canvas::ForceUpdateCanvases();
  // Set after the canvases are updated, since the position is relative to how far the content
  // overflows, which has just changed.
  if (resetToTop && scroll) scroll->SetVerticalNormalizedPosition(1);
}

// Each child's object name doubles as its localization key, with underscores standing for dots:
// "Menu_Back" looks up "Menu.Back". Renaming a button object therefore changes its label. Children
// without a text are skipped.
void KolvuOverlayWidgets::RefreshOverlayButtonLabels(eng::RectTransform* buttonRow, DialogLayoutMetrics metrics) {
  if (!buttonRow) return;
  // Metrics without a button height count as not supplied and are computed from the standard
  // settings; the parameter is a copy, so the caller's stay as they were.
  if (metrics.ButtonHeight <= 0) metrics = DialogLayoutMetrics::Compute(GameSettings::Standard().MinimalYXRatioPercent);
  const std::vector<eng::GameObject*> children = buttonRow->gameObject()->children();
  for (eng::GameObject* child : children) {
    auto* label = child->GetComponentInChildren<eng::UiText>(true);
    if (!label) continue;
    std::string key = child->name();
    std::replace(key.begin(), key.end(), '_', '.');
    label->SetText(HexLocalization::Get(key));
    if (auto* button = child->GetComponent<eng::Button>()) MobileUiFontScale::ApplyMenuActionButton(button, metrics);
  }
}

}  // namespace qm
