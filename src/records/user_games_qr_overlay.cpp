/*
 * Builds the QR view's object tree once, on the first Show; after that Show and Hide only switch
 * the root on and off. Each Show takes the new texture, measures the canvas again and lays out
 * picture and caption from one display size, so a turned or resized screen is picked up. A tap
 * goes from the white background through the click bridge to Hide, which drops texture and
 * caption.
 */
#include "src/records/user_games_qr_overlay.h"

#include <algorithm>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/virtual_screen.h"
#include "src/records/qr_caption_image_builder.h"

namespace qm {

using Layout = UserGamesQrOverlayLayout;

float UserGamesQrOverlayLayout::QrDisplaySize(float width, float height) {
  // A 1080 x 1920 canvas gives 0.96 x 1080 = 1036.8. A canvas of no size gives 1, so the side and
  // the caption height derived from it stay positive.
  return std::max(1.0f, (1 - 2 * MarginFraction) * std::min(width, height));
}

float UserGamesQrOverlayLayout::CaptionWidth(float d, float canvasWidth) {
  return std::min(CaptionWidthFactor * d, (1 - 2 * MarginFraction) * canvasWidth);
}

UserGamesQrOverlay::UserGamesQrOverlay(eng::RectTransform* parentTransform) : parent(parentTransform) {}

UserGamesQrOverlay::~UserGamesQrOverlay() {
  // The root is not destroyed here, so its bridge can outlive the overlay; with Owner cleared, a
  // later tap does nothing instead of calling into a dead object.
  if (eng::GameObject* root = rootGo.get()) {
    if (auto* bridge = root->GetComponent<QrOverlayClickBridge>()) bridge->Owner = nullptr;
  }
}

void UserGamesQrOverlay::EnsureBuilt() {
  // The flag alone decides, so the tree is made at most once per overlay, and the handles are
  // filled in here and nowhere else.
  if (built) return;
  built = true;
  eng::RectTransform* parentRect = parent.get();
  eng::GameObject* root = eng::GameObject::Create("UserGamesQrOverlay", parentRect ? parentRect->gameObject() : nullptr);
  rootGo = root;
  auto* rect = root->AddComponent<eng::RectTransform>();
  rect->SetAll({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1});
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(Layout::OverlaySortingOrder);
  auto* scaler = root->AddComponent<eng::CanvasScaler>();
  scaler->SetUiScaleMode(eng::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({VirtualScreenMetrics::CanvasReferenceWidth, VirtualScreenMetrics::CanvasReferenceHeight});
  scaler->SetMatchWidthOrHeight(VirtualScreenMetrics::CanvasMatchWidthOrHeight);
  root->AddComponent<eng::GraphicRaycaster>();
  auto* background = root->AddComponent<eng::UiImage>();
  background->SetColor({1, 1, 1, 1});
  // The background takes the taps and the picture below refuses them, so a tap on the code falls
  // through to this object, where the bridge sits.
  background->SetRaycastTarget(true);
  root->AddComponent<QrOverlayClickBridge>()->Owner = this;

  eng::GameObject* imageGo = eng::GameObject::Create("QrImage", root);
  auto* imageRect = imageGo->AddComponent<eng::RectTransform>();
  imageRect->SetAll({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1});
  auto* image = imageGo->AddComponent<eng::RawImage>();
  image->SetColor({1, 1, 1, 1});
  image->SetRaycastTarget(false);
  qrImage = image;

  eng::GameObject* labelGo = eng::GameObject::Create("UrlLabel", root);
  auto* labelRect = labelGo->AddComponent<eng::RectTransform>();
  // The pivot is the middle of the top edge, so the anchored position places the caption's top, as
  // CaptionVerticalOffset expects.
  labelRect->SetAll({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {0, 0}, {1, 1});
  auto* label = labelGo->AddComponent<eng::UiText>();
  QrCaptionImageBuilder::ConfigureSingleLineCaption(label, "", Layout::CaptionFontSize, Layout::CaptionMinFontSize);
  urlLabel = label;

  const auto [width, height] = CanvasSize();
  ApplyLayout(Layout::QrDisplaySize(width, height), width);
  root->SetActive(false);
}

std::pair<float, float> UserGamesQrOverlay::CanvasSize() const {
  // In canvas units, not pixels: the code must fit the canvas whatever the screen's density.
  eng::GameObject* root = rootGo.get();
  auto* rect = root ? root->GetComponent<eng::RectTransform>() : nullptr;
  if (rect && rect->parentRect()) {
    // The parent's rect may not be laid out yet in this frame, hence the forced update. A side of
    // 1 or less counts as no layout, and the size is then worked out from the screen.
    eng::Canvas::ForceUpdateCanvases();
    const eng::Rect area = rect->parentRect()->rect();
    if (area.width > 1 && area.height > 1) return {area.width, area.height};
  }
  const auto* canvas = root ? eng::Canvas::On(root) : nullptr;
  const eng::Canvas* top = canvas ? canvas->rootCanvas() : nullptr;
  const auto* scaler = top ? top->gameObject()->GetComponent<eng::CanvasScaler>() : nullptr;
  // Pixels divided by the scale factor are canvas units: at a factor of 0.5, 540 x 960 pixels are
  // 1080 x 1920 units. Without a scaler one pixel is one unit.
  const float factor = scaler ? scaler->ComputeScaleFactor(eng::Screen::width(), eng::Screen::height()) : 1.0f;
  return {static_cast<float>(eng::Screen::width()) / factor, static_cast<float>(eng::Screen::height()) / factor};
}

void UserGamesQrOverlay::ApplyLayout(float d, float canvasWidth) {
  if (eng::RawImage* image = qrImage.get()) {
    auto* rect = image->gameObject()->GetComponent<eng::RectTransform>();
    // For d = 1036.8 the side is 808.7 and the centre lies 79.8 up, so the code ends 324.5 below
    // the middle and the caption starts 8 lower, at -332.5.
    rect->SetSizeDelta({Layout::QrSide(d), Layout::QrSide(d)});
    rect->SetAnchoredPosition({0, Layout::QrVerticalOffset(d)});
  }
  if (eng::UiText* label = urlLabel.get()) {
    auto* rect = label->gameObject()->GetComponent<eng::RectTransform>();
    rect->SetSizeDelta({Layout::CaptionWidth(d, canvasWidth), Layout::CaptionHeight(d)});
    rect->SetAnchoredPosition({0, Layout::CaptionVerticalOffset(d)});
  }
}

void UserGamesQrOverlay::Show(std::shared_ptr<eng::Texture2D> texture, std::string_view url) {
  EnsureBuilt();
  if (ownedTexture != texture) ownedTexture = std::move(texture);
  if (eng::RawImage* image = qrImage.get()) image->SetTexture(ownedTexture);
  const auto [width, height] = CanvasSize();
  const float d = Layout::QrDisplaySize(width, height);
  QrCaptionImageBuilder::ConfigureSingleLineCaption(urlLabel.get(), url, Layout::CaptionFontSize,
                                                    Layout::CaptionMinFontSize);
  ApplyLayout(d, width);
  // Switched on last, when texture, caption and layout are already in place.
  if (eng::GameObject* root = rootGo.get()) root->SetActive(true);
}

void UserGamesQrOverlay::Hide() {
  if (!built) return;
  if (eng::GameObject* root = rootGo.get()) root->SetActive(false);
  ownedTexture.reset();
  // The picture must let go as well, or it would still refer to the texture just released.
  if (eng::RawImage* image = qrImage.get()) image->SetTexture(nullptr);
  if (eng::UiText* label = urlLabel.get()) label->SetText("");
}

bool UserGamesQrOverlay::IsShown() const {
  const eng::GameObject* root = rootGo.get();
  return root && root->activeSelf();
}

}  // namespace qm
