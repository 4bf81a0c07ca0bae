/*
 * Replaces an input field's caret with an image that blinks and follows the text. Attach adds the
 * component, builds the image inside the field's viewport and then turns the built-in caret off.
 * LateUpdate places the image from the caret position, the width of the text before it and the
 * text's scroll offset, while typing in or selecting the field restarts the blink.
 */
#include "src/foundation/ui/kolvu_tmp_input_caret_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/mobile_ui_dpi_scale.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"

namespace qm {
namespace {

// Byte length of the first `count` code points of `text`.
size_t PrefixBytes(const std::string& text, int count) {
  // Continuation bytes (10xxxxxx) are skipped with their lead byte, so for "éa" a count of 1 gives
  // 2 bytes.
  size_t i = 0;
  for (int k = 0; k < count && i < text.size(); ++k) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

int CodePoints(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void KolvuTmpInputCaretOverlay::Attach(eng::InputField* field) {
  if (!field || field->GetComponent<KolvuTmpInputCaretOverlay>()) return;
  field->gameObject()->AddComponent<KolvuTmpInputCaretOverlay>()->Init(field);
  HideFieldCaret(field);
}

// Acts just on fields that carry the overlay, so Attach calls it after adding the component.
void KolvuTmpInputCaretOverlay::HideFieldCaret(eng::InputField* field) {
  if (!field || !field->GetComponent<KolvuTmpInputCaretOverlay>()) return;
  field->customCaretColor = true;
  field->caretColor = {1, 1, 1, 1};
  field->drawCaret = false;
}

void KolvuTmpInputCaretOverlay::Init(eng::InputField* field) {
  input = field;
  eng::RectTransform* parent = field->textViewport();
  if (!parent && field->textComponent()) parent = field->textComponent()->rectTransform();
  if (!parent) return;
  eng::RectTransform* caret = eng::CreateUiObject("CaretOverlay", parent);
  caret->SetAnchorMin({0, 0.5f});
  caret->SetAnchorMax({0, 0.5f});
  caret->SetPivot({0.5f, 0.5f});
  auto* image = caret->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, {1, 1, 1, 1});
  image->SetRaycastTarget(false);
  caret->gameObject()->SetAsLastSibling();
  caretRt = caret;
  caretImage = image;
  // A timer at 0 is in the visible phase, so the caret shows at once after a change.
  OwnSubscription(field->onValueChanged.Connect([this](const std::string&) { blinkTimer = 0; }));
  OwnSubscription(field->onSelect.Connect([this](const std::string&) { blinkTimer = 0; }));
}

void KolvuTmpInputCaretOverlay::LateUpdate() {
  eng::InputField* field = input.get();
  eng::RectTransform* caret = caretRt.get();
  eng::UiImage* image = caretImage.get();
  if (!field || !caret || !image) return;
  if (!field->isFocused() || !field->IsInteractable()) {
    image->SetEnabled(false);
    return;
  }
  eng::UiText* text = field->textComponent();
  if (!text) return;
  caret->SetSizeDelta({std::max(MinWidth, MobileUiDpiScale::ComputeScale()),
                       std::max(MinHeight, HeightFontRatio * text->fontSize())});
  const std::string& shown = text->text();
  // The caret position counts code points, not bytes, and is clamped because it may not fit the
  // text shown at this moment.
  const int k = std::clamp(field->caretPosition(), 0, CodePoints(shown));
  float x = text->rectTransform()->offsetMin().x;
  if (k > 0) x += text->GetPreferredWidth(std::string_view(shown).substr(0, PrefixBytes(shown, k)));
  // Long texts scroll inside the field; the caret follows the drawn text.
  x -= text->horizontalScroll();
  // With a left offset of 8, a prefix 30 wide and a scroll of 10, x is 28.
  caret->SetAnchoredPosition({x, 0});
  blinkTimer += eng::Time::unscaledDeltaTime();
  // Even intervals show the caret and odd ones hide it: at 1.2 intervals the floor is 1, so it is
  // hidden. Unscaled time keeps it blinking while game time is stopped.
  image->SetEnabled(static_cast<long long>(std::floor(blinkTimer / BlinkInterval)) % 2 == 0);
}

}  // namespace qm
