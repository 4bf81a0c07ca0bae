#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/world/texture.h"
#include "src/records/qr_code_encoder.h"

namespace eng {
class UiText;
}

namespace qm {

// The QR picture with its link printed underneath, for the clipboard: a white margin, the code,
// a gap, one line of caption and a margin again, all at SuperSample times the sizes below.
class QrCaptionImageBuilder {
 public:
  static constexpr int DefaultPixelsPerModule = 12;
  static constexpr int CaptionFontSize = 34;
  static constexpr int CaptionMinFontSize = 14;
  static constexpr int CaptionAreaHeight = 52;
  static constexpr int SidePad = 24;
  static constexpr int Gap = 12;
  static constexpr int SuperSample = 2;
  static constexpr float MaxCaptionWidthFactor = 1.5f;
  static constexpr const char* TextureName = "QrCodeWithCaption";

  // The captioned picture, or the plain code when `url` is blank or composing fails (logged as a
  // warning). Throws as QrCodeTextureFactory::Create for a null matrix.
  static std::shared_ptr<eng::Texture2D> Create(const QrMatrix* matrix, std::string_view url,
                                                int pixelsPerModule = DefaultPixelsPerModule);

  // One centred black line that shrinks from fontSize down to minFontSize to fit its box; nothing
  // without a label. The text shows as written (tags are not interpreted) and takes no pointer.
  static void ConfigureSingleLineCaption(eng::UiText* label, std::optional<std::string_view> text, float fontSize,
                                         float minFontSize);

  struct CaptionStrip {
    std::shared_ptr<eng::Image> image;
    float fontSize = 0;  // the size the text was drawn at
    int lines = 1;
  };
  // `url` black on white, centred in a width x height strip with `sidePadding` free on the left
  // and right: one line at the largest size from fontSize down to minFontSize that fits; a link
  // too wide even at minFontSize is broken over as many lines of that size as the strip holds
  // (a link cut at both ends would lose the id that matters); one that needs more lines stays one
  // line at minFontSize, running to the strip's edges and cut there.
  static CaptionStrip RenderCaptionStrip(std::string_view url, int width, int height, int sidePadding, float fontSize,
                                         float minFontSize);
};

}  // namespace qm
