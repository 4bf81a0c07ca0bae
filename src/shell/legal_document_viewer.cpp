/*
 * Sends a tapped link either to the platform or to a single in-app page kept under the top object
 * of the scene. OpenLink finds or builds that viewer and calls Show, which remembers the address
 * and lets RefreshLocalizedLabels load the text. Links inside the page go back through OpenLink,
 * so one legal document leading to another replaces the text in the same viewer. While the page is
 * shown, Update follows changes of the screen size and reads the paging keys.
 */
#include "src/shell/legal_document_viewer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/text/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/legal_document_page.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"

namespace qm {

// An empty address is ignored. A null `sceneObject` stops only the legal pages, which need a scene
// to be built in.
void LegalDocumentViewer::OpenLink(eng::GameObject* sceneObject, const std::string& url) {
  if (url.empty()) return;
  if (!LegalDocumentPage::IsLegalUrl(url)) {
    eng::Application::OpenURL(url);
    return;
  }
  if (LegalDocumentViewer* viewer = EnsureFor(sceneObject)) viewer->Show(url);
}

namespace {

// `object` must not be null. Starting from the top gives every object of one hierarchy the same
// viewer.
eng::GameObject* TopOf(eng::GameObject* object) {
  while (object->parent()) object = object->parent();
  return object;
}

}  // namespace

LegalDocumentViewer* LegalDocumentViewer::FindFor(eng::GameObject* sceneObject) {
  if (!sceneObject) return nullptr;
  eng::GameObject* existing = TopOf(sceneObject)->FindChild(ObjectName);
  return existing ? existing->GetComponent<LegalDocumentViewer>() : nullptr;
}

LegalDocumentViewer* LegalDocumentViewer::EnsureFor(eng::GameObject* sceneObject) {
  if (!sceneObject) return nullptr;
  if (LegalDocumentViewer* viewer = FindFor(sceneObject)) return viewer;
  eng::GameObject* top = TopOf(sceneObject);
  auto* viewer = eng::CreateUiObject(ObjectName, top)->gameObject()->AddComponent<LegalDocumentViewer>();
  viewer->EnsureBuilt();
  return viewer;
}

void LegalDocumentViewer::EnsureBuilt() {
  // The page is built once; its callbacks hold `this`, so it belongs to this component for good.
  if (page.Root) return;
  page = ScrollingTextPage::Build(
      *this, CanvasSortingOrder, "LegalDocument", [this] { Hide(); },
      [this](const std::string& url) { OpenLink(gameObject(), url); });
  // Document titles are shown as written.
  page.Title->SetRichText(false);
}

void LegalDocumentViewer::Show(const std::string& url) {
  EnsureBuilt();
  shownUrl = url;
  // A page already on screen only changes its text; it is not shown a second time.
  const bool wasShown = IsShown();
  if (!wasShown) page.Show();
  // Remembered here so that Update lays the page out again only after a real change of size.
  laidOutWidth = eng::Screen::width();
  laidOutHeight = eng::Screen::height();
  RefreshLocalizedLabels();
}

void LegalDocumentViewer::Hide() { page.Hide(); }

bool LegalDocumentViewer::IsShown() const { return page.IsShown(); }

void LegalDocumentViewer::RefreshLocalizedLabels() {
  // Nothing to fill in before the page exists and an address was shown, so this may be called at
  // any time.
  if (!page.Root || shownUrl.empty()) return;
  const LegalDocumentResult result = LegalDocumentPage::Load(shownUrl);
  if (result.Document) {
    page.SetTexts(result.Document->Title, result.Document->Body);
    return;
  }
  eng::Log::Warning("LegalDocumentViewer: " + result.Error);
  // The body is read as rich text, so the plain message is escaped; the title has rich text
  // switched off and needs no escaping.
  page.SetTexts(HexLocalization::Get("legal_viewer.unavailable_title"),
                eng::EscapeRichText(HexLocalization::Get("legal_viewer.unavailable_body")));
}

void LegalDocumentViewer::Update() {
  if (!IsShown()) return;
  if (eng::Screen::width() != laidOutWidth || eng::Screen::height() != laidOutHeight) {
    laidOutWidth = eng::Screen::width();
    laidOutHeight = eng::Screen::height();
    page.ApplyMetrics();
    KolvuOverlayWidgets::RefreshScrollableBody(page.Body, false);
  }
  HandlePageKeys();
}

void LegalDocumentViewer::HandlePageKeys() {
  using eng::Input;
  using eng::KeyCode;
  const KolvuDialogInputHub* hub = KolvuDialogInputHub::instance();
  // Only while this page has the keyboard.
  if (!hub || hub->scopeStack().empty() || hub->scopeStack().back().get() != page.Scope || !page.BodyScroll) return;
  eng::ScrollRect* scroll = page.BodyScroll;
  const float view = scroll->viewport() ? scroll->viewport()->rect().height : 0;
  const float content = scroll->content() ? scroll->content()->rect().height : 0;
  // A text that fits has nothing to scroll, and the division below would be by zero or a negative
  // number.
  if (content <= view || view <= 0) return;
  // The normalized position spans only the hidden part, content minus view. A view of 1000 over a
  // content of 2800 gives 900 / 1800 = 0.5, so two presses cross the whole text, each keeping a
  // tenth of the view in sight.
  const float step = view * 0.9f / (content - view);
  float position = scroll->verticalNormalizedPosition();
  if (Input::GetKeyDown(KeyCode::PageDown)) position -= step;
  if (Input::GetKeyDown(KeyCode::PageUp)) position += step;
  // Position 1 is the top and 0 the bottom. Home and End overwrite the page steps, and End wins if
  // both go down in one frame.
  if (Input::GetKeyDown(KeyCode::Home)) position = 1;
  if (Input::GetKeyDown(KeyCode::End)) position = 0;
  position = std::clamp(position, 0.0f, 1.0f);
  if (position != scroll->verticalNormalizedPosition()) scroll->SetVerticalNormalizedPosition(position);
}

}  // namespace qm
