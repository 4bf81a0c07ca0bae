#pragma once

// The frame of a full-screen reading page (the About box, the legal documents): an opaque layer on
// its own canvas that catches every pointer, and in the layout column a title, a scrolling rich
// text that a tap on a link and a drag both reach, and a Close button; Escape closes too.

#include <functional>
#include <string>

#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class Component;
class GameObject;
class RectTransform;
class ScrollRect;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

struct ScrollingTextPage {
  static constexpr float BodyMinHeightPercent = 18;

  eng::GameObject* Root = nullptr;
  eng::RectTransform* Panel = nullptr;
  eng::UiText* Title = nullptr;
  eng::UiText* Body = nullptr;
  eng::ScrollRect* BodyScroll = nullptr;
  eng::RectTransform* CloseRow = nullptr;
  eng::Button* CloseButton = nullptr;
  KolvuDialogInputScope* Scope = nullptr;
  DialogLayoutMetrics Metrics;

  // Built hidden on `host`'s object (which gets the canvas), as "<name>Root" with its column
  // "<name>Panel"; `onLink` gets the id of a tapped link.
  static ScrollingTextPage Build(eng::Component& host, int sortingOrder, const std::string& name,
                                 std::function<void()> onClose, std::function<void(const std::string&)> onLink);
  void ApplyMetrics();
  // Title and body (rich text), then the body measured again from the top; the button relabelled.
  void SetTexts(const std::string& title, const std::string& body);
  void Show();
  void Hide();
  bool IsShown() const;
};

}  // namespace qm
