#pragma once

// The caret of single-line text inputs: a blinking bar of its own over the input's text, drawn
// instead of the input's built-in caret (which is kept invisible while an overlay is attached).

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace eng {
class InputField;
class RectTransform;
class UiImage;
}  // namespace eng

namespace qm {

class KolvuTmpInputCaretOverlay final : public eng::Component {
 public:
  static constexpr float BlinkInterval = 0.5f;
  static constexpr float MinWidth = 3;
  static constexpr float MinHeight = 12;
  static constexpr float HeightFontRatio = 0.9f;

  static void Attach(eng::InputField* input);
  // Makes the input's own caret invisible when an overlay is attached to it.
  static void HideFieldCaret(eng::InputField* input);

  eng::RectTransform* caretRect() const { return caretRt.get(); }
  eng::UiImage* caretGraphic() const { return caretImage.get(); }
  float BlinkTimer() const { return blinkTimer; }

  void LateUpdate() override;

 private:
  void Init(eng::InputField* field);

  eng::Handle<eng::InputField> input;
  eng::Handle<eng::RectTransform> caretRt;
  eng::Handle<eng::UiImage> caretImage;
  float blinkTimer = 0;
};

}  // namespace qm
