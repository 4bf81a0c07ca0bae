#pragma once

// The About box: a full-screen overlay with a title, a scrolling rich-text body (the game's name,
// version and build, links to the legal documents, the website and the help guide, the credits)
// and a Close button. A tap on a link opens its address; a drag on the text scrolls the body.
// The texts are recomposed at every showing and relabel, so they follow the language in use.

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class RectTransform;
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
  static constexpr float BodyMinHeightPercent = 18;

  // Opens the address of the link under a tap on the body text.
  class AboutBodyLinkHandler final : public eng::Component, public eng::IPointerClickHandler {
   public:
    void Init(eng::UiText* label);
    void OnPointerClick(eng::PointerEventData& eventData) override;

   private:
    eng::UiText* label = nullptr;
  };

  void EnsureBuilt(eng::GameObject* parent);
  void Show();
  void Hide();
  void RefreshLocalizedLabels();
  bool IsShown() const;

  eng::UiText* TitleLabel() const { return titleLabel; }
  eng::UiText* BodyLabel() const { return bodyLabel; }
  eng::Button* CloseButton() const { return closeButton; }
  KolvuDialogInputScope* InputScope() const { return inputScope; }

 private:
  void ApplyMetrics();

  eng::GameObject* overlayRoot = nullptr;
  eng::RectTransform* aboutPanel = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* bodyLabel = nullptr;
  eng::RectTransform* closeButtonRow = nullptr;
  bool uiBuilt = false;
  DialogLayoutMetrics dialogMetrics;
  KolvuDialogInputScope* inputScope = nullptr;
  eng::Button* closeButton = nullptr;
};

}  // namespace qm
