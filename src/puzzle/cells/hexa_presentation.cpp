/*
 * Draws one board cell through child layers of its game object: two background sprites, a text
 * label, and a bullseye and an icon that are created on demand. Bind has to run before Apply,
 * because it finds the layers and stores the object under which new ones are created. Apply picks
 * the colours for the cell's visual state, then lets the bullseye, icon and keypad steps adjust
 * the result. The enabled flag of the second background doubles as the visibility of the whole
 * cell, and a temporary colour is painted last so that it outlives redraws.
 */
#include "src/puzzle/cells/hexa_presentation.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/transform.h"
#include "engine/world/world_text.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/cells/play_field_presentation.h"

namespace qm {

namespace {

constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kBlack{0, 0, 0, 1};

// A missing child gives an empty handle instead of an error, which is why the methods below test
// each layer before using it.
template <class T>
eng::Handle<T> FindLayer(eng::GameObject& cellObject, std::string_view name) {
  eng::GameObject* child = cellObject.FindChild(name);
  return child ? eng::Handle<T>(child->GetComponent<T>()) : eng::Handle<T>();
}

eng::FontStyle StyleOf(const HexaTextAttr& attr) {
  eng::FontStyle style = eng::FontStyle::Normal;
  if (attr.IsBold) style = style | eng::FontStyle::Bold;
  if (attr.IsItalic) style = style | eng::FontStyle::Italic;
  if (attr.IsUnderline) style = style | eng::FontStyle::Underline;
  if (attr.IsStrikethrough) style = style | eng::FontStyle::Strikethrough;
  return style;
}

// The default serves both a missing settings object and a state without an entry in the table. The
// result may refer into the settings, so it must not be kept longer than they live.
const HexaTextAttr& AttributesFor(const GameSettings* settings, HexaState visual) {
  if (!settings) return HexaTextAttr::defaultAttr;
  const auto entry = settings->HexaTypesColors.find(visual);
  return entry != settings->HexaTypesColors.end() ? entry->second : HexaTextAttr::defaultAttr;
}

// A scale component this close to 0 counts as 1, so a flattened cell does not blow its children up.
float SafeScale(float s) { return std::abs(s) <= 0.0001f ? 1.0f : s; }

// Loaded on the first call and kept for the rest of the program. A null result is kept as well, so
// a failed load is not tried again.
const std::shared_ptr<eng::Sprite>& CachedTargetBullseyeSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = PlayFieldPresentation::LoadTargetBullseyeSprite();
  return sprite;
}

}  // namespace

void HexaPresentation::Bind(eng::GameObject& cellObject) {
  // Every reset of the field binds again; the layers found before are still the cell's own unless
  // they were destroyed, so only missing ones are looked up.
  const bool rebind = cellObject_ != &cellObject;
  cellObject_ = &cellObject;
  const auto find = [&]<class T>(eng::Handle<T>& layer, std::string_view name) {
    if (rebind || !layer) layer = FindLayer<T>(cellObject, name);
  };
  find(bg1_, Background1ChildName);
  find(bg2_, Background2ChildName);
  find(label_, TextChildName);
  find(bullseye_, TargetBullseyeChildName);
  find(icon_, ChoiceIconChildName);
  // Taken once only, because SetLabelText later shrinks the label. Reading the size again on a
  // repeated Bind could take a shrunken size for the template's maximum.
  if (label_ && labelMaxFontSize_ <= 0) labelMaxFontSize_ = label_->fontSize();
}

bool HexaPresentation::IsVisible() const { return bg2_ && bg2_->enabled(); }

// The cell object itself stays as it is until the next Apply reads this flag and activates or
// deactivates it.
void HexaPresentation::SetVisible(bool visible) {
  if (bg2_) bg2_->SetEnabled(visible);
}

void HexaPresentation::Apply(const CellView& cell) {
  eng::GameObject* object = cell.object;
  if (!object || object->IsDestroyed()) return;
  const GameSettings* settings = cell.settings;
  const HexaState state = cell.state;
  const bool isPlayField = cell.onPlayField;
  // The visual state chooses colours and font style only; the bullseye and icon steps go by the
  // rule state in the view.
  const HexaState visual = PlayFieldPresentation::VisualStateForColors(state, settings, isPlayField, cell.locked);
  const HexaTextAttr& attr = AttributesFor(settings, visual);
  // Done ahead of the visibility check, so the label of a hidden cell keeps up with its text.
  if (label_ && cell.text) SetLabelText(*cell.text, StyleOf(attr));

  if (!IsVisible()) {
    object->SetActive(false);
    return;
  }
  if (!settings || !label_ || !bg1_ || !bg2_) return;

  object->SetActive(true);
  bg1_->SetColor(attr.Bg1Color);
  bg2_->SetColor(attr.Bg2Color);
  label_->SetColor(attr.TextColor);
  // Has to come before ApplyChoiceIcon, which may switch the label on or off again for a key.
  label_->SetEnabled(!PlayFieldPresentation::ShouldHideTargetNumber());
  ApplyBullseye(cell, isPlayField);
  ApplyChoiceIcon(cell, isPlayField);
  ApplyKeypadSortingOrder(cell);
  if (hasTemporaryColor_) ApplyTemporaryColor();
}

void HexaPresentation::SetLabelText(const std::string& text, eng::FontStyle style) {
  // Both are compared because either one changes the measured width and with it the font size.
  if (label_->text() == text && label_->fontStyle() == style) return;
  label_->SetText(text);
  label_->SetFontStyle(style);
  // Long numbers shrink to the box width; short ones keep the template's size.
  const std::shared_ptr<eng::Font>& font = label_->block().font() ? label_->block().font() : eng::Font::Default();
  const float boxWidth = label_->rectSize().x * LabelFillFraction;
  if (!font || boxWidth <= 0 || labelMaxFontSize_ <= 0) return;
  const float em = font->MeasureEm(text, style);
  // Text width grows with font size, so boxWidth / em is the size that just fits: a box 1 wide
  // leaves 0.78, and text 2 em wide is then drawn at no more than 0.39. Text of zero width takes
  // the full size, which avoids the division.
  label_->SetFontSize(em > 0 ? std::min(labelMaxFontSize_, boxWidth / em) : labelMaxFontSize_);
}

void HexaPresentation::ApplyBullseye(const CellView& cell, bool isPlayField) {
  if (!PlayFieldPresentation::ShouldShowTargetBullseye(cell.state, cell.settings, isPlayField, cell.gameMode,
                                                       cell.currentTargetHasRequiredValue)) {
    if (bullseye_) bullseye_->SetEnabled(false);
    return;
  }
  eng::SpriteRenderer* renderer = EnsureLayer(bullseye_, TargetBullseyeChildName,
                                              PlayFieldPresentation::TargetBullseyeSortingOrder,
                                              PlayFieldPresentation::TargetBullseyeTint);
  const std::shared_ptr<eng::Sprite>& sprite = CachedTargetBullseyeSprite();
  renderer->SetSprite(sprite);
  renderer->SetColor(PlayFieldPresentation::TargetBullseyeTint);
  eng::Transform& t = eng::Transform::Of(*renderer->gameObject());
  t.SetLocalPosition({0, 0, PlayFieldPresentation::TargetBullseyeLocalZ});
  t.SetLocalRotation(0);
  const eng::Vec3 cellScale = eng::Transform::Of(*cellObject_).localScale();
  const float radius = FocusLensGeometry::ResolveTargetRingStrokeRadius(sprite.get());
  const float lensScale = FocusLensGeometry::ComputeFocusLensScale(1, cellScale, radius);
  // The layer inherits the cell's scale, so that is divided out first: a lens scale of 1.2 in a
  // cell scaled 0.8 needs a local 1.5, and 1.5 x 0.8 is 1.2 again.
  t.SetLocalScale({lensScale / SafeScale(cellScale.x), lensScale / SafeScale(cellScale.y), 1});
  renderer->SetEnabled(sprite != nullptr);
}

void HexaPresentation::ApplyChoiceIcon(const CellView& cell, bool isPlayField) {
  // isPlayField comes from the caller and can differ from the view, as when a key is asked to draw
  // itself like a play-field cell.
  if (isPlayField || (cell.onField && !cell.onKeypad)) {
    if (icon_) icon_->SetEnabled(false);
    return;
  }
  const IFieldController* controller = cell.controller;
  const std::shared_ptr<eng::Sprite> sprite =
      controller && !cell.purpose.empty() ? controller->ChoiceIcon(cell.purpose) : nullptr;
  // Requested before the sprite is tested, so a key without an icon still owns a disabled icon
  // layer.
  eng::SpriteRenderer* renderer = EnsureLayer(icon_, ChoiceIconChildName, KeypadIconSortingOrder, kWhite);
  if (!sprite) {
    renderer->SetEnabled(false);
    const HexaState state = cell.state;
    const bool keyState =
        state == HexaState::Disabled || state == HexaState::Choice || state == HexaState::ChoiceAssignment;
    // Apply may have hidden the label along with the target number; a key without an icon would
    // then show nothing.
    if (label_ && keyState) label_->SetEnabled(true);
    return;
  }
  renderer->SetSprite(sprite);
  renderer->SetColor(kWhite);
  eng::Transform& t = eng::Transform::Of(*renderer->gameObject());
  t.SetLocalPosition({0, 0, ChoiceIconLocalZ});
  t.SetLocalRotation(0);
  const eng::Vec2 size = sprite->size();
  // A sprite of 1.1 by 2.2 gets 0.55 / 2.2 = 0.25, which makes its larger side 0.55. The small
  // floor prevents a division by zero.
  const float scale = ChoiceIconFillFraction / std::max({size.x, size.y, 0.0001f});
  t.SetLocalScale({scale, scale, 1});
  renderer->SetEnabled(true);
  if (label_) label_->SetEnabled(false);
}

// Sets absolute orders, so repeating it on every redraw gives the same result. It also replaces
// any shift that AdjustSortingOrder made to these layers of a key.
void HexaPresentation::ApplyKeypadSortingOrder(const CellView& cell) {
  if (!cell.onKeypad) return;
  if (bg1_) bg1_->SetSortingOrder(KeypadBg1SortingOrder);
  if (bg2_) bg2_->SetSortingOrder(KeypadBg2SortingOrder);
  if (label_) label_->SetSortingOrder(KeypadTextSortingOrder);
  if (icon_) icon_->SetSortingOrder(KeypadIconSortingOrder);
}

// The shift is relative, so a raise by 100 is undone by a call with -100. Layers that do not exist
// yet are skipped.
void HexaPresentation::AdjustSortingOrder(int delta) {
  for (eng::Renderer* layer : {static_cast<eng::Renderer*>(bg1_.get()), static_cast<eng::Renderer*>(bg2_.get()),
                               static_cast<eng::Renderer*>(label_.get()), static_cast<eng::Renderer*>(bullseye_.get()),
                               static_cast<eng::Renderer*>(icon_.get())}) {
    if (layer) layer->SetSortingOrder(layer->sortingOrder() + delta);
  }
}

void HexaPresentation::SetTemporaryColor(eng::Color color) {
  // Saved for the first overlay only; a second one would otherwise store the first overlay's
  // colours as the originals.
  if (!hasSavedOriginColor_) {
    if (bg1_) originBg1_ = bg1_->color();
    if (bg2_) originBg2_ = bg2_->color();
    if (label_) originText_ = label_->color();
    hasSavedOriginColor_ = true;
  }
  temporaryColor_ = color;
  hasTemporaryColor_ = true;
  ApplyTemporaryColor();
}

void HexaPresentation::ApplyTemporaryColor() {
  if (bg2_) bg2_->SetColor(temporaryColor_);
  // The sum passes 1.5 when the average channel is above one half: (1, 1, 0.5) sums to 2.5 and
  // gets black text, (0.2, 0.2, 0.6) sums to 1 and gets white. Alpha plays no part.
  if (label_) label_->SetColor(temporaryColor_.r + temporaryColor_.g + temporaryColor_.b > 1.5f ? kBlack : kWhite);
}

void HexaPresentation::ResetColor() {
  hasTemporaryColor_ = false;
  if (!hasSavedOriginColor_) return;
  if (bg1_) bg1_->SetColor(originBg1_);
  if (bg2_) bg2_->SetColor(originBg2_);
  if (label_) label_->SetColor(originText_);
  hasSavedOriginColor_ = false;
}

eng::SpriteRenderer* HexaPresentation::EnsureLayer(eng::Handle<eng::SpriteRenderer>& layer, std::string_view childName,
                                                   int sortingOrder, eng::Color color) {
  // An existing layer returns untouched, so the order and colour below are set only when the layer
  // is first taken up and later shifts are kept. A new layer starts disabled; the caller enables
  // it once its sprite is set.
  if (layer) return layer.get();
  eng::GameObject* child = cellObject_->FindChild(childName);
  if (!child) child = eng::GameObject::Create(std::string(childName), cellObject_);
  eng::SpriteRenderer* renderer = child->GetOrAddComponent<eng::SpriteRenderer>();
  renderer->SetSortingOrder(sortingOrder);
  renderer->SetColor(color);
  renderer->SetEnabled(false);
  layer = renderer;
  return renderer;
}

}  // namespace qm
