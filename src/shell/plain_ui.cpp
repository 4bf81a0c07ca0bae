/*
 * Builds canvases, panels, labels and buttons in code from engine UI components. A screen gets its
 * root from EnsureScreenCanvas, cuts it up with Area, and puts colour, text or a button on the
 * pieces with Fill, Label and MakeButton. Fill and Label fetch their component or add it, so a
 * second call restyles the same object. Rounded fills share one sprite, drawn on first use.
 */
#include "src/shell/plain_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm::plain_ui {
namespace {

// Draws the sprite once, pixel by pixel; the static keeps it for later calls. dx and dy measure
// how far a pixel centre lies outside the inner square of side 12, so along a straight edge one of
// them is zero and near a corner both count. Pixel (0, 24) has distance 17.5 and coverage 1; the
// corner pixel (0, 0) has about 24.7 and coverage 0.
std::shared_ptr<eng::Sprite> RoundedSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = [] {
    constexpr int side = 48;
    constexpr float radius = 18;
    auto texture = std::make_shared<eng::Texture2D>(side, side);
    const float half = side / 2.0f;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const float dx = std::max(0.0f, std::fabs(static_cast<float>(x) + 0.5f - half) - (half - radius));
        const float dy = std::max(0.0f, std::fabs(static_cast<float>(y) + 0.5f - half) - (half - radius));
        const float coverage = std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        texture->SetPixel(x, y, {1, 1, 1, coverage});
      }
    }
    texture->Apply();
    // The border of 20 exceeds the radius of 18, so slicing keeps the corners whole and stretches
    // just the 8 pixels between the borders.
    return eng::Sprite::Create(texture, {0, 0, side, side}, {0.5f, 0.5f}, 100, {20, 20, 20, 20});
  }();
  return sprite;
}

}  // namespace

eng::RectTransform* EnsureScreenCanvas(eng::GameObject* go, int sortingOrder) {
  // The event system is shared by all canvases, so one is made here just when none is current.
  if (!eng::EventSystem::current()) {
    eng::GameObject* events = eng::GameObject::Create("EventSystem");
    events->AddComponent<eng::EventSystem>();
    events->AddComponent<eng::StandaloneInputModule>();
  }
  auto* rect = go->GetOrAddComponent<eng::RectTransform>();
  auto* canvas = go->GetOrAddComponent<eng::Canvas>();
  canvas->SetSortingOrder(sortingOrder);
  auto* scaler = go->GetOrAddComponent<eng::CanvasScaler>();
  scaler->SetUiScaleMode(eng::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(0.5f);
  go->GetOrAddComponent<eng::GraphicRaycaster>();
  return rect;
}

eng::RectTransform* Area(std::string name, eng::Component* parent, eng::Vec2 anchorMin, eng::Vec2 anchorMax) {
  eng::RectTransform* r = eng::CreateUiObject(std::move(name), parent);
  r->SetAnchorMin(anchorMin);
  r->SetAnchorMax(anchorMax);
  r->SetOffsetMin({0, 0});
  r->SetOffsetMax({0, 0});
  return r;
}

eng::UiImage* Fill(eng::RectTransform* r, eng::Color color, bool rounded) {
  auto* image = r->gameObject()->GetOrAddComponent<eng::UiImage>();
  image->SetColor(color);
  if (rounded) {
    image->SetSprite(RoundedSprite());
    image->SetType(eng::UiImage::Type::Sliced);
  }
  return image;
}

float ButtonFontSize() { return MobileUiFontScale::ScaledTmpFontSize(MobileUiFontScale::MenuButtonBaseFontSize); }

float BodyFontSize() { return ButtonFontSize() + KolvuUiTheme::DialogBodyFontSizeOverButton; }

eng::UiText* Label(eng::RectTransform* r, std::string_view text, eng::Color color, std::optional<float> size) {
  auto* label = r->gameObject()->GetOrAddComponent<eng::UiText>();
  label->SetText(text);
  label->SetFontSize(size.value_or(BodyFontSize()));
  label->SetColor(color);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetRaycastTarget(false);
  return label;
}

// Call this once per object, since the button component is added without looking for an existing
// one. The label's object has to be named "Text", because SetButtonText finds it by that name.
eng::Button* MakeButton(eng::RectTransform* r, std::string_view text) {
  auto* button = r->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(Fill(r, ButtonColor, true));
  Label(Area("Text", r, {0, 0}, {1, 1}), text, ButtonLabelColor, ButtonFontSize())->SetFontStyle(eng::FontStyle::Bold);
  return button;
}

void SetButtonText(eng::Button* button, std::string_view text) {
  if (!button) return;
  if (eng::GameObject* child = button->gameObject()->FindChild("Text")) {
    if (auto* label = child->GetComponent<eng::UiText>()) label->SetText(text);
  }
}

}  // namespace qm::plain_ui
