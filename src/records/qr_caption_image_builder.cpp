#include "src/records/qr_caption_image_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/text/font.h"
#include "engine/text/text_block.h"
#include "engine/text/utf8.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/text_util.h"
#include "src/records/qr_code_texture_factory.h"

namespace qm {

namespace {

constexpr int kMargin = QrCaptionImageBuilder::SidePad * QrCaptionImageBuilder::SuperSample;
constexpr int kGap = QrCaptionImageBuilder::Gap * QrCaptionImageBuilder::SuperSample;
constexpr int kStripHeight = QrCaptionImageBuilder::CaptionAreaHeight * QrCaptionImageBuilder::SuperSample;
// Strip pixels at least this light in every channel count as background and are not copied.
constexpr uint8_t kBackgroundLevel = 250;

void FillWhite(eng::Image& image) {
  std::fill(image.rgba.begin(), image.rgba.end(), uint8_t{255});
}

uint8_t* PixelAt(eng::Image& image, int x, int y) {
  return image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
}

// Character boundaries of a text, its start and end included.
std::vector<size_t> CharBounds(std::string_view text) {
  std::vector<size_t> bounds{0};
  for (size_t offset = 0; offset < text.size();) {
    offset += eng::utf8::StepLength(text, offset);
    bounds.push_back(offset);
  }
  return bounds;
}

class LineMeasure {
 public:
  LineMeasure(const eng::Font& font, std::string_view text, float size)
      : font_(font), text_(text), size_(size), bounds_(CharBounds(text)) {}

  size_t Last() const { return bounds_.size() - 1; }
  std::string_view Text(size_t from, size_t to) const { return text_.substr(bounds_[from], bounds_[to] - bounds_[from]); }
  float Width(size_t from, size_t to) const { return font_.Measure(Text(from, to), eng::FontStyle::Normal, size_); }

  // The smallest bound in [lo, hi] where `reached(bound)` holds, hi when none does; `reached`
  // must stay true once it is.
  template <class Pred>
  static size_t FirstReached(size_t lo, size_t hi, Pred reached) {
    while (lo < hi) {
      const size_t m = (lo + hi) / 2;
      if (reached(m)) {
        hi = m;
      } else {
        lo = m + 1;
      }
    }
    return lo;
  }

 private:
  const eng::Font& font_;
  std::string_view text_;
  float size_;
  std::vector<size_t> bounds_;
};

// A link broken into at most `maxLines` lines no wider than `width`, each ending after a '/',
// '?', '&' or '=' where that leaves the line at least half full; empty when it needs more lines.
std::vector<std::string_view> BreakLink(const LineMeasure& m, float width, int maxLines) {
  std::vector<std::string_view> lines;
  for (size_t from = 0; from < m.Last();) {
    if (static_cast<int>(lines.size()) == maxLines) return {};
    size_t to = LineMeasure::FirstReached(from + 1, m.Last(), [&](size_t b) { return m.Width(from, b + 1) > width; });
    if (to < m.Last()) {
      for (size_t b = to; b > from + 1; --b) {
        const char c = m.Text(b - 1, b).front();
        if (c == '/' || c == '?' || c == '&' || c == '=') {
          if (m.Width(from, b) >= width / 2) to = b;
          break;
        }
      }
    }
    lines.push_back(m.Text(from, to));
    from = to;
  }
  return lines;
}

// The part of a line too wide to show whole that covers `width` pixels about its middle, and
// where in the strip that part starts.
struct LineWindow {
  std::string_view text;
  float left = 0;
};

LineWindow MiddleWindow(const LineMeasure& m, float width, float size) {
  const float half = m.Width(0, m.Last()) / 2;
  const size_t mid = LineMeasure::FirstReached(0, m.Last(), [&](size_t b) { return m.Width(0, b) >= half; });
  // Far enough either side of the middle to pass the strip's edges by a character.
  const float reach = width / 2 + size;
  const size_t from = mid - LineMeasure::FirstReached(0, mid, [&](size_t k) { return m.Width(mid - k, mid) >= reach; });
  const size_t to = LineMeasure::FirstReached(mid, m.Last(), [&](size_t b) { return m.Width(mid, b) >= reach; });
  return {m.Text(from, to), width / 2 - m.Width(from, mid)};
}

// Rows of the bitmap that hold ink: [first, last]; last < first when there is none.
std::pair<int, int> InkRows(const eng::GlyphBitmap& glyphs) {
  int first = glyphs.height;
  int last = -1;
  for (int y = 0; y < glyphs.height; ++y) {
    const auto row = glyphs.alpha.begin() + static_cast<ptrdiff_t>(y) * glyphs.width;
    if (std::any_of(row, row + glyphs.width, [](uint8_t a) { return a != 0; })) {
      first = std::min(first, y);
      last = y;
    }
  }
  return {first, last};
}

// Coverage drawn as black over the white strip with its top-left at (left, top), cut at the
// strip's edges.
void DrawCoverage(eng::Image& strip, const eng::GlyphBitmap& glyphs, int left, int top) {
  for (int y = 0; y < glyphs.height; ++y) {
    const int sy = top + y;
    if (sy < 0 || sy >= strip.height) continue;
    for (int x = 0; x < glyphs.width; ++x) {
      const int sx = left + x;
      if (sx < 0 || sx >= strip.width) continue;
      const uint8_t a = glyphs.alpha[static_cast<size_t>(y) * static_cast<size_t>(glyphs.width) + static_cast<size_t>(x)];
      uint8_t* p = PixelAt(strip, sx, sy);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(std::min<int>(p[0], 255 - a));
    }
  }
}

// One line with its ink centred on the strip's vertical midline.
void DrawOnMidline(eng::Image& strip, const eng::GlyphBitmap& glyphs, int left) {
  const auto [first, last] = InkRows(glyphs);
  if (last < first) return;
  DrawCoverage(strip, glyphs, left, (strip.height - (last - first + 1)) / 2 - first);
}

std::shared_ptr<eng::Texture2D> Compose(const eng::Texture2D& code, std::string_view url) {
  const int q = code.width();
  const int w = std::max(q, static_cast<int>(std::ceil(QrCaptionImageBuilder::MaxCaptionWidthFactor * q)));
  const int h = q + 2 * kMargin + kGap + kStripHeight;
  auto picture = std::make_shared<eng::Texture2D>(w, h);
  picture->name = QrCaptionImageBuilder::TextureName;
  picture->SetFilterMode(eng::FilterMode::Bilinear);
  eng::Image& canvas = *picture->image();
  FillWhite(canvas);

  const eng::Image& codeImage = *code.image();
  const int codeLeft = (w - q) / 2;
  const auto codeRow = static_cast<size_t>(q) * 4;
  for (int y = 0; y < codeImage.height; ++y) {
    std::copy_n(codeImage.rgba.data() + static_cast<size_t>(y) * codeRow, codeRow, PixelAt(canvas, codeLeft, kMargin + y));
  }

  const QrCaptionImageBuilder::CaptionStrip strip = QrCaptionImageBuilder::RenderCaptionStrip(
      url, w, kStripHeight, kMargin, QrCaptionImageBuilder::CaptionFontSize * QrCaptionImageBuilder::SuperSample,
      QrCaptionImageBuilder::CaptionMinFontSize * QrCaptionImageBuilder::SuperSample);
  const int stripTop = kMargin + q + kGap;
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = PixelAt(*strip.image, x, y);
      if (s[0] < kBackgroundLevel || s[1] < kBackgroundLevel || s[2] < kBackgroundLevel) {
        std::copy_n(s, 4, PixelAt(canvas, x, stripTop + y));
      }
    }
  }
  picture->Apply();
  return picture;
}

}  // namespace

QrCaptionImageBuilder::CaptionStrip QrCaptionImageBuilder::RenderCaptionStrip(std::string_view url, int width,
                                                                              int height, int sidePadding,
                                                                              float fontSize, float minFontSize) {
  if (width < 1 || height < 1 || width > eng::Texture2D::kMaxSide || height > eng::Texture2D::kMaxSide) {
    throw std::invalid_argument("caption strip size");
  }
  const std::shared_ptr<eng::Font>& font = eng::Font::Default();
  if (!font) throw std::runtime_error("no font for the caption");

  CaptionStrip strip{std::make_shared<eng::Image>(width, height), fontSize};
  FillWhite(*strip.image);

  // The same fit an auto-sized single-line label makes.
  eng::TextBlock line;
  line.SetFont(font);
  line.SetRichText(false);
  line.SetWordWrap(false);
  line.SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  line.SetText(url);
  const float boxWidth = static_cast<float>(std::max(width - 2 * sidePadding, 1));
  line.SetBoxSize({boxWidth, static_cast<float>(height)});
  strip.fontSize = line.FitFontSize(minFontSize, fontSize);

  const LineMeasure measure(*font, url, strip.fontSize);
  const float lineHeight = font->lineHeight() * strip.fontSize;
  const int maxLines = static_cast<int>(static_cast<float>(height) / lineHeight);
  const std::vector<std::string_view> lines =
      measure.Width(0, measure.Last()) <= boxWidth ? std::vector<std::string_view>{url}
                                                   : BreakLink(measure, boxWidth, maxLines);
  if (lines.size() == 1) {
    const eng::GlyphBitmap glyphs = font->Render(url, eng::FontStyle::Normal, strip.fontSize);
    DrawOnMidline(*strip.image, glyphs, (width - glyphs.width) / 2);
  } else if (!lines.empty()) {
    // Lines centred one by one, the block centred in the strip.
    const float top = (static_cast<float>(height) - lineHeight * static_cast<float>(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      const eng::GlyphBitmap glyphs = font->Render(lines[i], eng::FontStyle::Normal, strip.fontSize);
      const float baseline = top + lineHeight * static_cast<float>(i) + font->ascent() * strip.fontSize;
      DrawCoverage(*strip.image, glyphs, (width - glyphs.width) / 2, static_cast<int>(std::lround(baseline)) - glyphs.ascent);
    }
  } else {
    // Only the middle of the one line shows; drawing just that keeps the text image small.
    const LineWindow window = MiddleWindow(measure, static_cast<float>(width), strip.fontSize);
    DrawOnMidline(*strip.image, font->Render(window.text, eng::FontStyle::Normal, strip.fontSize),
                  static_cast<int>(std::lround(window.left)));
  }
  strip.lines = static_cast<int>(std::max<size_t>(lines.size(), 1));
  strip.image->Touch();
  return strip;
}

std::shared_ptr<eng::Texture2D> QrCaptionImageBuilder::Create(const QrMatrix* matrix, std::string_view url,
                                                              int pixelsPerModule) {
  std::shared_ptr<eng::Texture2D> code = QrCodeTextureFactory::Create(matrix, pixelsPerModule);
  if (IsBlank(url)) return code;
  try {
    return Compose(*code, TrimWhiteSpace(url));
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("QR caption compose failed; using QR only. ") + e.what());
    return code;
  }
}

void QrCaptionImageBuilder::ConfigureSingleLineCaption(eng::UiText* label, std::optional<std::string_view> text,
                                                       float fontSize, float minFontSize) {
  if (!label) return;
  label->SetRichText(false);
  label->SetText(text.value_or(std::string_view()));
  label->SetColor({0, 0, 0, 1});
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  label->SetRaycastTarget(false);
  label->SetFontSizeMin(minFontSize);
  label->SetFontSizeMax(fontSize);
  label->SetFontSize(fontSize);
  label->SetAutoSize(true);
}

}  // namespace qm
