#pragma once

// The library's full-screen QR view: a short link's code large on white, the link as one line
// beneath, so another device can scan it off the screen. A tap anywhere closes it. The overlay owns
// the texture it shows and releases it when it is replaced or hidden.

#include <memory>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/world/texture.h"

namespace eng {
class RawImage;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

// Sizes are in the overlay canvas's units, d being the display size.
struct UserGamesQrOverlayLayout {
  static constexpr int OverlaySortingOrder = 400;
  static constexpr float MarginFraction = 0.02f;
  static constexpr float QrImageFractionOfDisplay = 0.78f;
  static constexpr float CaptionFontSize = 32;
  static constexpr float CaptionMinFontSize = 14;
  static constexpr float CaptionWidthFactor = 1.5f;
  static constexpr float CaptionGap = 8;

  // 0.96 x the shorter side, at least 1.
  static float QrDisplaySize(float width, float height);
  static float QrSide(float d) { return QrImageFractionOfDisplay * d; }
  static float CaptionHeight(float d) { return (1 - QrImageFractionOfDisplay) * d; }
  // How far the code's centre lies above the middle.
  static float QrVerticalOffset(float d) { return CaptionHeight(d) * 0.35f; }
  // The caption's top edge, CaptionGap below the code.
  static float CaptionVerticalOffset(float d) { return QrVerticalOffset(d) - 0.5f * QrSide(d) - CaptionGap; }
  // 1.5 d, but never wider than the canvas less its margins: on a portrait screen 1.5 d would run
  // past both edges and cut the link.
  static float CaptionWidth(float d, float canvasWidth);
};

class UserGamesQrOverlay {
 public:
  // Forwards a click on the white background to its overlay.
  class QrOverlayClickBridge final : public eng::Component, public eng::IPointerClickHandler {
   public:
    UserGamesQrOverlay* Owner = nullptr;
    void OnPointerClick(eng::PointerEventData&) override {
      if (Owner) Owner->Hide();
    }
  };

  // Builds nothing yet; the overlay object will go under `parent`.
  explicit UserGamesQrOverlay(eng::RectTransform* parent);
  ~UserGamesQrOverlay();
  UserGamesQrOverlay(const UserGamesQrOverlay&) = delete;
  UserGamesQrOverlay& operator=(const UserGamesQrOverlay&) = delete;

  // Shows the texture (owned from now on) with the url as caption.
  void Show(std::shared_ptr<eng::Texture2D> texture, std::string_view url);
  // Hides the overlay and releases the texture; harmless when never shown.
  void Hide();

  bool IsShown() const;
  eng::GameObject* RootObject() const { return rootGo.get(); }
  const std::shared_ptr<eng::Texture2D>& OwnedTexture() const { return ownedTexture; }

 private:
  void EnsureBuilt();
  // The canvas units the overlay spans, width and height.
  std::pair<float, float> CanvasSize() const;
  void ApplyLayout(float d, float canvasWidth);

  eng::Handle<eng::RectTransform> parent;
  eng::Handle<eng::GameObject> rootGo;
  eng::Handle<eng::RawImage> qrImage;
  eng::Handle<eng::UiText> urlLabel;
  std::shared_ptr<eng::Texture2D> ownedTexture;
  bool built = false;
};

}  // namespace qm
