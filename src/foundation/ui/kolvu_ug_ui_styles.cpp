/*
 * Writes the current palette's colours into existing controls and keeps the shared sprites that
 * plain fills and circles are drawn with. Colours are copied at the moment of the call, so after a
 * style change the Apply methods have to be called again for the controls to follow. The exception
 * is the border handler for losing focus, which looks the palette up when it runs. The methods
 * that take a control do nothing when it is null, so callers can pass optional parts straight
 * through.
 */
#include "src/foundation/ui/kolvu_ug_ui_styles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "src/foundation/mobile_ui_dpi_scale.h"
#include "src/foundation/ui/kolvu_tmp_input_caret_overlay.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {
namespace {

// The reference points at the one process-wide palette, which ApplyStyleCode overwrites in place;
// a held reference therefore shows the new colours after a style change.
const KolvuUiPalette& Palette() { return KolvuUiStyleProvider::Current(); }

// The width is read before the texture is moved into the call, since the pointer is empty
// afterwards. It serves as both width and height, so the texture has to be square.
std::shared_ptr<const eng::Sprite> CircleSprite(std::shared_ptr<eng::Texture2D> texture) {
  const auto d = static_cast<float>(texture->width());
  return eng::Sprite::Create(std::move(texture), {0, 0, d, d}, {0.5f, 0.5f}, d);
}

// Prefers the graphic the control tints. If that is missing or is not an image, it falls back to
// an image on the control's own object, which may also be null, so callers test the result.
eng::UiImage* TargetImage(eng::Selectable* control) {
  if (auto* image = dynamic_cast<eng::UiImage*>(control->targetGraphic())) return image;
  return control->GetComponent<eng::UiImage>();
}

// Passing a null parent through as null lets callers test just the final result.
eng::GameObject* Child(eng::GameObject* parent, std::string_view path) { return parent ? parent->Find(path) : nullptr; }

}  // namespace

void KolvuUgUiStyles::ApplyPanelBackground(eng::UiImage* image) {
  if (image) image->SetColor(Palette().PanelBackground);
}

std::shared_ptr<const eng::Sprite> KolvuUgUiStyles::SolidWhiteSprite() {
  // Created on first use and kept for the life of the process. One white pixel is enough, because
  // the image supplies both the size and the colour.
  static const std::shared_ptr<const eng::Sprite> sprite =
      eng::Sprite::Create(eng::shape_raster::Solid(1, 1), {0, 0, 1, 1}, {0.5f, 0.5f}, 1);
  return sprite;
}

void KolvuUgUiStyles::ApplySolidFill(eng::UiImage* image, eng::Color colour) {
  if (!image) return;
  image->SetSprite(SolidWhiteSprite());
  // The type is set as well because the image may have been configured for another sprite before.
  image->SetType(eng::UiImage::Type::Simple);
  image->SetColor(colour);
}

// Each distinct diameter is rasterised once and then stays cached until the process ends. Callers
// that ask for continuously varying sizes would make the cache grow with every new value.
std::shared_ptr<const eng::Sprite> KolvuUgUiStyles::GetFilledCircleSprite(int diameter) {
  static std::map<int, std::shared_ptr<const eng::Sprite>> cache;
  auto& slot = cache[diameter];
  if (!slot) slot = CircleSprite(eng::shape_raster::Disc(diameter));
  return slot;
}

std::shared_ptr<const eng::Sprite> KolvuUgUiStyles::GetCircleRingSprite(int diameter, int thickness) {
  static std::map<std::pair<int, int>, std::shared_ptr<const eng::Sprite>> cache;
  // Thickness is part of the key: rings of 40/2 and 40/3 are separate sprites.
  auto& slot = cache[{diameter, thickness}];
  if (!slot) slot = CircleSprite(eng::shape_raster::Ring(diameter, thickness));
  return slot;
}

void KolvuUgUiStyles::ApplyActionButton(eng::Button* button) {
  if (!button) return;
  const KolvuUiPalette& p = Palette();
  if (eng::UiImage* image = TargetImage(button)) image->SetColor(p.ButtonBackground);
  // Starts from the button's existing block so that settings other than the five colours are kept.
  eng::ColorBlock colours = button->colors();
  colours.normalColor = p.ButtonBackground;
  colours.highlightedColor = p.ButtonBackgroundHover;
  colours.pressedColor = p.ButtonBackgroundPressed;
  colours.selectedColor = p.ButtonBackground;
  colours.disabledColor = p.ButtonBackgroundDisabled;
  button->SetColors(colours);
  if (auto* label = button->GetComponentInChildren<eng::UiText>(true)) label->SetColor(p.ButtonText);
}

void KolvuUgUiStyles::SuppressKeyboardSelectionTint(eng::Selectable* control) {
  if (!control) return;
  eng::ColorBlock colours = control->colors();
  // Copies the normal colour as it is now, so this has to run after the normal colour has been
  // set.
  colours.selectedColor = colours.normalColor;
  control->SetColors(colours);
}

void KolvuUgUiStyles::ApplyTitleLabel(eng::UiText* label) {
  if (label) label->SetColor(Palette().TitleText);
}
void KolvuUgUiStyles::ApplyBodyLabel(eng::UiText* label) {
  if (label) label->SetColor(Palette().BodyText);
}
void KolvuUgUiStyles::ApplyWarningLabel(eng::UiText* label) {
  if (label) label->SetColor(Palette().WarningText);
}
void KolvuUgUiStyles::SetWordWrapping(eng::UiText* label, bool on) {
  if (label) label->SetWordWrap(on);
}

// Scale 1 gives 1.5, which rounds to 2 and is raised to the minimum of 3. Scale 3 gives 4.5, which
// rounds to the even 4.
int KolvuUgUiStyles::InputCaretWidth(float dpiScale) {
  return std::max(3, KolvuUiTheme::RoundHalfEven(dpiScale * 3 * 0.5f));
}

// Can be repeated on the same field, for example after a style change. The caret width is taken
// from the display scale at the time of the call, and `border` is optional.
void KolvuUgUiStyles::ApplyInputField(eng::InputField* input, eng::UiImage* border) {
  if (!input) return;
  const KolvuUiPalette& p = Palette();
  if (eng::UiImage* image = TargetImage(input)) image->SetColor(p.FieldBackground);
  eng::UiText* text = input->textComponent();
  if (text) text->SetColor(p.FieldText);  // (a label without a font draws with the default font)
  if (auto* placeholder = dynamic_cast<eng::UiText*>(input->placeholder())) placeholder->SetColor(p.BodyTextDim);
  input->customCaretColor = true;
  input->caretColor = {1, 1, 1, 1};
  input->caretWidth = InputCaretWidth(MobileUiDpiScale::ComputeScale());
  input->caretBlinkRate = InputCaretBlinkRate;
  input->selectionColor = InputSelectionColor;
  // (the engine's field keeps its text and caret on deactivation already)
  if (!input->textViewport() && text && text->rectTransform()->parentRect()) {
    // Fills in the viewport just for a field that has none, using the parent of its text; one
    // chosen by the builder is left alone.
    input->SetTextViewport(text->rectTransform()->parentRect());
  }
  // Where the overlay caret is attached it is the only caret drawn.
  KolvuTmpInputCaretOverlay::HideFieldCaret(input);
  if (border) border->SetColor(p.FieldBorder);
}

// The handlers hold a handle instead of a raw pointer because the border can be destroyed before
// the field. The subscriptions are handed to the field. Call this once per field, as each call
// connects another pair of handlers.
void KolvuUgUiStyles::WireInputFieldFocusBorder(eng::InputField* input, eng::UiImage* border) {
  if (!input || !border) return;
  eng::Handle<eng::UiImage> target(border);
  input->OwnSubscription(input->onSelect.Connect([target](const std::string&) {
    if (eng::UiImage* b = target.get()) b->SetColor(FocusedInputBorder);
  }));
  input->OwnSubscription(input->onDeselect.Connect([target](const std::string&) {
    if (eng::UiImage* b = target.get()) b->SetColor(Palette().FieldBorder);
  }));
}

// Template parts are found by path, so these names must match the ones the dropdown was built
// with. A part that is not found is skipped silently and keeps its old colour.
void KolvuUgUiStyles::ApplyDropdown(eng::Dropdown* dropdown) {
  if (!dropdown) return;
  const KolvuUiPalette& p = Palette();
  if (auto* face = dynamic_cast<eng::UiImage*>(dropdown->targetGraphic())) face->SetColor(p.FieldBackground);
  if (eng::UiText* caption = dropdown->captionText()) caption->SetColor(p.FieldText);
  eng::RectTransform* templ = dropdown->templateRect();
  // Without a template the face and caption are already coloured, and there is no list left to
  // style.
  if (!templ) return;
  eng::GameObject* root = templ->gameObject();
  if (eng::GameObject* viewport = Child(root, "Viewport")) {
    if (auto* image = viewport->GetComponent<eng::UiImage>()) image->SetColor(p.FieldBackground);
  }
  if (eng::GameObject* bg = Child(root, "Viewport/Content/Item/Item Background")) {
    if (auto* image = bg->GetComponent<eng::UiImage>()) image->SetColor(p.FieldBackground);
  }
  if (eng::GameObject* label = Child(root, "Viewport/Content/Item/Item Label")) {
    if (auto* text = label->GetComponent<eng::UiText>()) text->SetColor(p.FieldText);
  }
}

}  // namespace qm
