#include "src/shell/about_overlay_controller.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"

namespace qm {
namespace {

constexpr const char* kCloseKey = "panel.close";

float RatioPercent() { return GameSettings::Standard().MinimalYXRatioPercent; }

eng::RectTransform* Stretched(eng::RectTransform* rect) {
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
  return rect;
}

// Fixed height rows of the panel's column.
void FixedHeight(eng::RectTransform* rect, float height) {
  auto* layout = rect->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(height);
  layout->SetPreferredHeight(height);
  layout->SetFlexibleHeight(0);
}

}  // namespace

// ---- texts ----

std::string AboutContentFormatter::Section(std::string_view key) {
  return "<color=" + std::string(SectionColor) + "><b>" + HexLocalization::Get(std::string(key)) + "</b></color>";
}

std::string AboutContentFormatter::Link(std::string_view labelKey, std::string_view url) {
  return "\n<link=\"" + std::string(url) + "\"><color=" + std::string(LinkColor) + "><u>" +
         HexLocalization::Get(std::string(labelKey)) + "</u></color></link>";
}

std::string AboutContentFormatter::Paragraph(std::string_view key) { return "\n" + HexLocalization::Get(std::string(key)); }

std::string AboutContentFormatter::Dim(std::string_view text) {
  return "<color=" + std::string(LabelColor) + ">" + std::string(text) + "</color>";
}

std::string AboutContentFormatter::BuildTitleText() {
  return HexLocalization::Format("about.title", {"name", std::string(ApplicationSettings::GameDisplayName)});
}

std::string AboutContentFormatter::BuildBodyText() {
  const std::string language = HexLocalization::CurrentLanguageCode();
  std::string body = "<size=115%><b>" + std::string(ApplicationSettings::GameDisplayName) + "</b></size>\n\n";
  body += Dim(HexLocalization::Format("about.version_line", {"version", std::string(BuildInfoData::StampedBranch)}));
  body += "\n";
  body += Dim(HexLocalization::Format("about.build_line", {"build", BuildInfo::BuildLabel()}));
  body += "\n\n";
  body += Section("about.section.license");
  body += Link("about.button.eula", ApplicationSettings::GetEulaUrl(language));
  body += Link("about.button.privacy", ApplicationSettings::GetPrivacyPolicyUrl(language));
  body += "\n\n";
  body += Section("about.section.game_guide");
  body += Paragraph("about.website_hint");
  body += Link("about.button.website", ApplicationSettings::GameWebsiteUrl());
  body += Paragraph("about.guide_hint");
  body += Link("about.button.guide", ApplicationSettings::HelpGuideUrl());
  body += "\n\n";
  body += Section("about.section.credits");
  for (const char* key : {"about.credits.idea", "about.credits.development", "about.credits.engine", "about.credits.thanks"}) {
    body += Paragraph(key);
  }
  return body;
}

// ---- links ----

void AboutOverlayController::AboutBodyLinkHandler::Init(eng::UiText* bodyLabel) { label = bodyLabel; }

// Drags are not handled here: they reach the scroll view around the text.
void AboutOverlayController::AboutBodyLinkHandler::OnPointerClick(eng::PointerEventData& eventData) {
  if (!label) return;
  const std::string* id = label->GetLinkAt(eventData.position);
  if (!id || id->empty()) return;
  // Only web and mail addresses open; the platform refuses and logs anything else.
  eng::Application::OpenURL(*id);
}

// ---- the box ----

void AboutOverlayController::EnsureBuilt(eng::GameObject* parent) {
  if (uiBuilt) return;
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(this, CanvasSortingOrder);
  if (parent) gameObject()->SetParent(parent, false);
  auto* canvasRect = eng::RectTransform::Of(gameObject());

  eng::RectTransform* rootRt = Stretched(eng::CreateUiObject("AboutOverlayRoot", canvasRect));
  auto* fill = rootRt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiStyleProvider::Current().PanelBackground);
  fill->SetRaycastTarget(true);
  overlayRoot = rootRt->gameObject();

  dialogMetrics = DialogLayoutMetrics::Compute(RatioPercent());
  const DialogLayoutMetrics& m = dialogMetrics;
  // On a wide window the text keeps to the layout column.
  aboutPanel = eng::CreateUiObject("AboutPanel", rootRt);
  VirtualScreenUiLayout::ApplyHorizontalBounds(aboutPanel, 0, 1, RatioPercent());
  inputScope = KolvuUgUiDialogScaffold::EnsureInputScope(aboutPanel);
  inputScope->SetCancelAction([this] { Hide(); });
  auto* column = aboutPanel->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  column->SetChildAlignment(eng::TextAnchor::UpperCenter);
  column->SetChildControlWidth(true);
  column->SetChildControlHeight(true);
  column->SetChildForceExpandWidth(true);
  column->SetChildForceExpandHeight(false);

  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(aboutPanel, "Title", "", m);
  FixedHeight(titleLabel->rectTransform(), m.TitleRowHeight);

  bodyLabel = KolvuOverlayWidgets::CreateScrollableBody(aboutPanel, m.HeightLayoutUnits(BodyMinHeightPercent), 1, m,
                                                        inputScope);
  bodyLabel->SetRichText(true);
  bodyLabel->SetRaycastTarget(true);
  bodyLabel->SetColor(KolvuUiStyleProvider::Current().BodyText);
  bodyLabel->gameObject()->AddComponent<AboutBodyLinkHandler>()->Init(bodyLabel);

  closeButtonRow = eng::CreateUiObject("CloseButtons", aboutPanel);
  FixedHeight(closeButtonRow, m.ButtonHeight);
  auto* row = closeButtonRow->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  row->SetSpacing(m.Spacing);
  row->SetChildAlignment(eng::TextAnchor::MiddleCenter);
  row->SetChildControlWidth(true);
  row->SetChildControlHeight(true);
  row->SetChildForceExpandWidth(true);
  row->SetChildForceExpandHeight(false);
  std::string name = kCloseKey;
  std::replace(name.begin(), name.end(), '.', '_');
  closeButton = KolvuUgUiDialogScaffold::CreateActionButton(closeButtonRow, name, "", [this] { Hide(); }, m, inputScope);
  closeButton->gameObject()->GetOrAddComponent<eng::LayoutElement>()->SetFlexibleWidth(1);
  inputScope->SetFirstFocus(closeButton);

  uiBuilt = true;
  ApplyMetrics();
  RefreshLocalizedLabels();
  overlayRoot->SetActive(false);
}

void AboutOverlayController::ApplyMetrics() {
  dialogMetrics = DialogLayoutMetrics::Compute(RatioPercent());
  const DialogLayoutMetrics& m = dialogMetrics;
  VirtualScreenUiLayout::ApplyHorizontalBounds(aboutPanel, 0, 1, RatioPercent());
  auto* column = aboutPanel->GetComponent<eng::VerticalLayoutGroup>();
  const int h = KolvuUiTheme::RoundHalfEven(m.PanelPaddingHorizontal);
  column->SetPadding({h, h, KolvuUiTheme::RoundHalfEven(m.PanelPaddingTop), KolvuUiTheme::RoundHalfEven(m.PanelPaddingBottom)});
  column->SetSpacing(m.Spacing);
  KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(aboutPanel, m);
  FixedHeight(titleLabel->rectTransform(), m.TitleRowHeight);
  FixedHeight(closeButtonRow, m.ButtonHeight);
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(aboutPanel);
}

void AboutOverlayController::Show() {
  if (!uiBuilt) return;
  overlayRoot->SetActive(true);
  ApplyMetrics();
  RefreshLocalizedLabels();
  inputScope->Activate();
}

void AboutOverlayController::Hide() {
  if (!uiBuilt) return;
  inputScope->Deactivate();
  overlayRoot->SetActive(false);
}

bool AboutOverlayController::IsShown() const { return overlayRoot && overlayRoot->activeInHierarchy(); }

void AboutOverlayController::RefreshLocalizedLabels() {
  if (!uiBuilt) return;
  titleLabel->SetText(AboutContentFormatter::BuildTitleText());
  bodyLabel->SetText(AboutContentFormatter::BuildBodyText());
  if (overlayRoot->activeInHierarchy()) KolvuOverlayWidgets::RefreshScrollableBody(bodyLabel, true);
  KolvuOverlayWidgets::RefreshOverlayButtonLabels(closeButtonRow, dialogMetrics);
}

}  // namespace qm
