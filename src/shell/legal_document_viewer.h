#pragma once

// The licence agreement and the privacy notice read inside the app: a full-screen page above the
// device agreement and the About box with the document's title, its text (dragged, wheeled or
// stepped with the arrow and page keys) and Close, which Escape presses too. The page of a link's
// address comes from the app's own resources; a missing or broken page says so in its place.

#include <string>

#include "engine/core/object.h"
#include "src/shell/scrolling_text_page.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class LegalDocumentViewer final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 500;
  static constexpr const char* ObjectName = "LegalDocumentViewer";

  // A tapped link: an address in the legal documents' folder opens in the viewer of
  // `sceneObject`'s scene, any other address with the platform (which takes web and mail only).
  static void OpenLink(eng::GameObject* sceneObject, const std::string& url);
  // The viewer of the scene `sceneObject` is in, built on first use under its top object.
  static LegalDocumentViewer* EnsureFor(eng::GameObject* sceneObject);
  // The same, or null before its first use.
  static LegalDocumentViewer* FindFor(eng::GameObject* sceneObject);

  void Show(const std::string& url);
  void Hide();
  bool IsShown() const;
  const std::string& ShownUrl() const { return shownUrl; }
  // Reads the shown page again; the texts of a page that could not be shown follow the language.
  void RefreshLocalizedLabels();

  eng::UiText* TitleLabel() const { return page.Title; }
  eng::UiText* BodyLabel() const { return page.Body; }
  eng::Button* CloseButton() const { return page.CloseButton; }
  KolvuDialogInputScope* InputScope() const { return page.Scope; }

  void Update() override;

 private:
  void EnsureBuilt();
  // Page Up and Down move by a screenful of text, Home and End to either end.
  void HandlePageKeys();

  ScrollingTextPage page;
  std::string shownUrl;
  int laidOutWidth = 0;
  int laidOutHeight = 0;
};

}  // namespace qm
