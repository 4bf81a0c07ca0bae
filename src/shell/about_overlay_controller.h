#pragma once

// The About box: a full-screen overlay with a title, a scrolling rich-text body (the game's name,
// version and build, links to the legal documents, the website and the help guide, the credits)
// and a Close button. A tap on a legal link opens the shipped document, any other link its
// address; a drag on the text scrolls the body.
// The texts are recomposed at every showing and relabel, so they follow the language in use.

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "src/shell/scrolling_text_page.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

class AboutContentFormatter {
 public:
  static constexpr std::string_view SectionColor = "#88CCFF";
  static constexpr std::string_view LinkColor = "#88CCFF";
  static constexpr std::string_view LabelColor = "#C8C8CC";

  static std::string BuildTitleText();
  static std::string BuildBodyText();
  static std::string Section(std::string_view key);
  static std::string Link(std::string_view labelKey, std::string_view url);
  static std::string Paragraph(std::string_view key);
  static std::string Dim(std::string_view text);
};

class AboutOverlayController final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 300;

  void EnsureBuilt(eng::GameObject* parent);
  void Show();
  void Hide();
  void RefreshLocalizedLabels();
  bool IsShown() const;

  eng::UiText* TitleLabel() const { return page.Title; }
  eng::UiText* BodyLabel() const { return page.Body; }
  eng::Button* CloseButton() const { return page.CloseButton; }
  KolvuDialogInputScope* InputScope() const { return page.Scope; }

 private:
  ScrollingTextPage page;
  bool uiBuilt = false;
};

}  // namespace qm
