/*
 * Builds a full-screen reading page and drives it afterwards. Build creates the objects, wires the
 * close action and the links, sizes everything once and leaves the page hidden with empty texts.
 * SetTexts then fills it, and Show and Hide switch the root object together with the dialog input
 * scope. The struct holds plain pointers to the created objects, and its methods do nothing as
 * long as Build has not filled them in.
 */
#include "src/shell/scrolling_text_page.h"

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"

namespace qm {
namespace {

float RatioPercent() { return GameSettings::Standard().MinimalYXRatioPercent; }

// Minimum and preferred height are equal and the flexible height is 0, so spare room in the column
// goes to the body instead of this row.
void FixedHeight(eng::RectTransform* rect, float height) {
  auto* layout = rect->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(height);
  layout->SetPreferredHeight(height);
  layout->SetFlexibleHeight(0);
}

// Taps on the text go to its links; drags pass on to the scroll view around it.
class BodyLinkHandler final : public eng::Component, public eng::IPointerClickHandler {
 public:
  void OnPointerClick(eng::PointerEventData& eventData) override {
    // A tap beside every link yields no id and is ignored, as is a link with an empty id.
    const std::string* id = label ? label->GetLinkAt(eventData.position) : nullptr;
    if (id && !id->empty() && onLink) onLink(*id);
  }

  eng::UiText* label = nullptr;
  std::function<void(const std::string&)> onLink;
};

}  // namespace

ScrollingTextPage ScrollingTextPage::Build(eng::Component& host, int sortingOrder, const std::string& name,
                                           std::function<void()> onClose, std::function<void(const std::string&)> onLink) {
  ScrollingTextPage page;
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(&host, sortingOrder);
  auto* canvasRect = eng::RectTransform::Of(host.gameObject());

  eng::RectTransform* rootRt = eng::CreateUiObject(name + "Root", canvasRect);
  rootRt->SetAnchorMin({0, 0});
  rootRt->SetAnchorMax({1, 1});
  rootRt->SetOffsetMin({0, 0});
  rootRt->SetOffsetMax({0, 0});
  auto* fill = rootRt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiStyleProvider::Current().PanelBackground);
  // The fill has to take ray casts, or presses beside the controls would reach whatever lies below
  // the page.
  fill->SetRaycastTarget(true);
  page.Root = rootRt->gameObject();

  page.Metrics = DialogLayoutMetrics::Compute(RatioPercent());
  const DialogLayoutMetrics& m = page.Metrics;
  // On a wide window the text keeps to the layout column.
  page.Panel = eng::CreateUiObject(name + "Panel", rootRt);
  VirtualScreenUiLayout::ApplyHorizontalBounds(page.Panel, 0, 1, RatioPercent());
  page.Scope = KolvuUgUiDialogScaffold::EnsureInputScope(page.Panel);
  // The action is copied here, not moved, because the close button below needs it too; both ways
  // out run the same code.
  page.Scope->SetCancelAction(onClose);
  auto* column = page.Panel->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  column->SetChildAlignment(eng::TextAnchor::UpperCenter);
  column->SetChildControlWidth(true);
  column->SetChildControlHeight(true);
  column->SetChildForceExpandWidth(true);
  column->SetChildForceExpandHeight(false);

  page.Title = KolvuUgUiDialogScaffold::CreateTitle(page.Panel, "Title", "", m);
  page.Body = KolvuOverlayWidgets::CreateScrollableBody(page.Panel, m.HeightLayoutUnits(BodyMinHeightPercent), 1, m, page.Scope);
  page.Body->SetRichText(true);
  // The link handler sits on the text object, so the text itself must be a ray cast target to
  // receive taps.
  page.Body->SetRaycastTarget(true);
  page.Body->SetColor(KolvuUiStyleProvider::Current().BodyText);
  page.BodyScroll = page.Body->GetComponentInParent<eng::ScrollRect>(true);
  auto* links = page.Body->gameObject()->AddComponent<BodyLinkHandler>();
  links->label = page.Body;
  links->onLink = std::move(onLink);

  page.CloseRow = eng::CreateUiObject("CloseButtons", page.Panel);
  auto* row = page.CloseRow->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  row->SetSpacing(m.Spacing);
  row->SetChildAlignment(eng::TextAnchor::MiddleCenter);
  row->SetChildControlWidth(true);
  row->SetChildControlHeight(true);
  row->SetChildForceExpandWidth(true);
  row->SetChildForceExpandHeight(false);
  page.CloseButton = KolvuUgUiDialogScaffold::CreateActionButton(page.CloseRow, "panel_close", "", onClose, m, page.Scope);
  page.CloseButton->gameObject()->GetOrAddComponent<eng::LayoutElement>()->SetFlexibleWidth(1);
  page.Scope->SetFirstFocus(page.CloseButton);
  // Sizing needs the title and the close row, so it runs after they have been created and while
  // the page is still active.
  page.ApplyMetrics();
  page.Root->SetActive(false);
  return page;
}

void ScrollingTextPage::ApplyMetrics() {
  if (!Panel) return;
  // Metrics are computed afresh on each call, since the screen may have changed size since Build
  // or the last Show.
  Metrics = DialogLayoutMetrics::Compute(RatioPercent());
  const DialogLayoutMetrics& m = Metrics;
  VirtualScreenUiLayout::ApplyHorizontalBounds(Panel, 0, 1, RatioPercent());
  auto* column = Panel->GetComponent<eng::VerticalLayoutGroup>();
  const int h = KolvuUiTheme::RoundHalfEven(m.PanelPaddingHorizontal);
  column->SetPadding({h, h, KolvuUiTheme::RoundHalfEven(m.PanelPaddingTop), KolvuUiTheme::RoundHalfEven(m.PanelPaddingBottom)});
  column->SetSpacing(m.Spacing);
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(Panel, m);
  FixedHeight(Title->rectTransform(), m.TitleRowHeight);
  FixedHeight(CloseRow, m.ButtonHeight);
  // The rebuild comes last so that it works with the new padding, spacing and row heights.
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(Panel);
}

void ScrollingTextPage::SetTexts(const std::string& title, const std::string& body) {
  if (!Panel) return;
  Title->SetText(title);
  Body->SetText(body);
  // A hidden body is not measured here.
  if (Root->activeInHierarchy()) KolvuOverlayWidgets::RefreshScrollableBody(Body, true);
  KolvuOverlayWidgets::RefreshOverlayButtonLabels(CloseRow, Metrics);
}

void ScrollingTextPage::Show() {
  if (!Root) return;
  Root->SetActive(true);
  // The root is activated first, so the layout is rebuilt on active objects, and the scope takes
  // the input once the page is in place.
  ApplyMetrics();
  Scope->Activate();
}

void ScrollingTextPage::Hide() {
  if (!Root) return;
  // The scope lets go of the input before its objects are switched off.
  Scope->Deactivate();
  Root->SetActive(false);
}

bool ScrollingTextPage::IsShown() const { return Root && Root->activeInHierarchy(); }

}  // namespace qm
