/*
 * Composes the About texts as rich-text markup and shows them on a scrolling page. The formatter
 * holds no state: it joins localized strings, build data and addresses anew at each call. The
 * controller builds the page once, through EnsureBuilt(), and until then Show(), Hide() and
 * relabelling do nothing. Each showing and each relabel sets both texts again.
 */
#include "src/shell/about_overlay_controller.h"

#include "src/foundation/application_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/shell/legal_document_viewer.h"

namespace qm {

// ---- texts ----

std::string AboutContentFormatter::Section(std::string_view key) {
  return "<color=" + std::string(SectionColor) + "><b>" + HexLocalization::Get(std::string(key)) + "</b></color>";
}

// Starts with its own line break, as Paragraph() does, while Section() leaves the spacing to the
// caller. The address stands between double quotes in the tag, so it must not contain one.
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
  // Read once, so both legal documents are linked in the same language.
  const std::string language = HexLocalization::CurrentLanguageCode();
  std::string body = "<size=115%><b>" + std::string(ApplicationSettings::GameDisplayName) + "</b></size>\n\n";
  body += Dim(HexLocalization::Format("about.version_line", {"version", std::string(BuildInfoData::StampedBranch)}));
  body += "\n";
  body += Dim(HexLocalization::Format("about.build_line", {"build", BuildInfo::BuildLabel()}));
  // Links and paragraphs end without a line break, so two of them leave one blank line before the
  // next heading.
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
  // The order here is the order on the screen.
  for (const char* key : {"about.credits.idea", "about.credits.development", "about.credits.engine", "about.credits.thanks"}) {
    body += Paragraph(key);
  }
  return body;
}

// ---- the box ----

void AboutOverlayController::EnsureBuilt(eng::GameObject* parent) {
  // Later calls return here, so a different parent passed then is ignored.
  if (uiBuilt) return;
  if (parent) gameObject()->SetParent(parent, false);
  // Both callbacks capture this, and the page is a member, so the controller must stay at its
  // address while the page can call them.
  page = ScrollingTextPage::Build(
      *this, CanvasSortingOrder, "AboutOverlay", [this] { Hide(); },
      [this](const std::string& url) { LegalDocumentViewer::OpenLink(gameObject(), url); });
  // Must be set before the labels are refreshed, since RefreshLocalizedLabels() does nothing while
  // it is false.
  uiBuilt = true;
  RefreshLocalizedLabels();
}

void AboutOverlayController::Show() {
  if (!uiBuilt) return;
  page.Show();
  // Brings in a change of language made while the box was hidden.
  RefreshLocalizedLabels();
}

void AboutOverlayController::Hide() {
  if (uiBuilt) page.Hide();
}

bool AboutOverlayController::IsShown() const { return page.IsShown(); }

void AboutOverlayController::RefreshLocalizedLabels() {
  if (uiBuilt) page.SetTexts(AboutContentFormatter::BuildTitleText(), AboutContentFormatter::BuildBodyText());
}

}  // namespace qm
