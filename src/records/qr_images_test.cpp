// The plain and the captioned QR pictures. Both are also written as PNGs (to $QM_SCREENSHOT_DIR,
// else the build tree's screenshots/: quelmira_qr.png, quelmira_qr_caption.png,
// quelmira_qr_caption_long.png) so their look can be checked by eye.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/png.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/application_settings.h"
#include "src/records/qr_caption_image_builder.h"
#include "src/records/qr_code_texture_factory.h"
#include "testing/harness.h"
#include "testing/records/qr_zbar_testing.h"
#include "testing/screenshot_path.h"

namespace qm {
namespace {

using Builder = QrCaptionImageBuilder;

QrMatrix Encode(const std::string& text) {
  std::optional<QrMatrix> matrix;
  std::string error;
  EXPECT_TRUE(QrCodeEncoder::TryEncode(text, matrix, error, QrErrorCorrectionLevel::M, 4)) << error;
  return matrix.value_or(QrMatrix{});
}

// A server short link as the library shares it.
std::string ShortLink() { return ApplicationSettings::GameWebGlShareBaseUrl() + "?s=Qm7xK2pA"; }

std::filesystem::path WriteForReview(const eng::Image& image, const char* name) {
  const std::filesystem::path path = qm::testing::ScreenshotPath(name);
  EXPECT_TRUE(eng::WritePNG(image, path));
  return path;
}

bool IsWhite(const eng::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
  return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
}

bool IsBlack(const eng::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
}

// Columns of the region that hold a pixel darker than mid grey.
int InkColumns(const eng::Image& image, int x0, int x1, int y0, int y1) {
  int columns = 0;
  for (int x = x0; x < x1; ++x) {
    for (int y = y0; y < y1; ++y) {
      if (image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4] < 128) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

TEST(QrCodeTexture, EachModuleIsASquareOfBlackOrWhitePixelsRowZeroOnTop) {
  const QrMatrix m = Encode(ShortLink());
  ASSERT_EQ(m.Size, 41);
  const auto texture = QrCodeTextureFactory::Create(&m, 12);
  EXPECT_EQ(texture->name, "QrCode");
  EXPECT_EQ(texture->filterMode(), eng::FilterMode::Point);
  ASSERT_EQ(texture->width(), 492);
  ASSERT_EQ(texture->height(), 492);
  const eng::Image& image = *texture->image();
  for (int y = 0; y < 492; ++y) {
    for (int x = 0; x < 492; ++x) {
      ASSERT_TRUE(m.IsDark(x / 12, y / 12) ? IsBlack(image, x, y) : IsWhite(image, x, y)) << x << "," << y;
    }
  }
  // Texture rows count from the bottom: the top-left finder is at the top of the picture.
  EXPECT_EQ(texture->GetPixel(4 * 12, 491 - 4 * 12), (eng::Color{0, 0, 0, 1}));
  EXPECT_THAT(qm::testing::ZbarDecode(image), ::testing::ElementsAre(ShortLink()));
  WriteForReview(image, "quelmira_qr.png");
}

TEST(QrCodeTexture, SmallScalesCountAsOnePixelAndNullIsRefused) {
  const QrMatrix m = Encode("a");
  for (const int ppm : {1, 0, -7}) EXPECT_EQ(QrCodeTextureFactory::Create(&m, ppm)->width(), m.Size) << ppm;
  EXPECT_EQ(QrCodeTextureFactory::Create(&m, 2)->width(), 2 * m.Size);
  try {
    QrCodeTextureFactory::Create(nullptr, 12);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "matrix");
  }
  // A picture wider than any texture is refused before anything is allocated.
  EXPECT_THROW(QrCodeTextureFactory::Create(&m, 1 << 30), std::invalid_argument);
}

TEST(QrCaptionImage, LayoutAroundAVersionFourCode) {
  const std::string url = ShortLink();
  const QrMatrix m = Encode(url);
  ASSERT_EQ(m.Version, 4);
  const auto picture = Builder::Create(&m, "  " + url + "\n");
  EXPECT_EQ(picture->name, "QrCodeWithCaption");
  EXPECT_EQ(picture->filterMode(), eng::FilterMode::Bilinear);
  ASSERT_EQ(picture->width(), 738);
  ASSERT_EQ(picture->height(), 716);
  const eng::Image& image = *picture->image();

  // 48 px of white above the code, the code centred, 24 px gap, the caption, 48 px of white.
  const auto code = QrCodeTextureFactory::Create(&m, 12);
  for (int y = 0; y < 492; ++y) {
    for (int x = 0; x < 492; ++x) {
      ASSERT_EQ(IsBlack(image, 123 + x, 48 + y), IsBlack(*code->image(), x, y)) << x << "," << y;
    }
  }
  auto allWhite = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (!IsWhite(image, x, y)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(allWhite(0, 738, 0, 48));
  EXPECT_TRUE(allWhite(0, 123, 48, 540));
  EXPECT_TRUE(allWhite(615, 738, 48, 540));
  EXPECT_TRUE(allWhite(0, 738, 540, 564));
  EXPECT_TRUE(allWhite(0, 738, 668, 716));
  // The caption: ink in the strip, within its padding, roughly centred.
  const int ink = InkColumns(image, 0, 738, 564, 668);
  EXPECT_GT(ink, 300);
  EXPECT_EQ(InkColumns(image, 0, 48, 564, 668), 0);
  EXPECT_EQ(InkColumns(image, 690, 738, 564, 668), 0);
  EXPECT_NEAR(InkColumns(image, 0, 369, 564, 668), InkColumns(image, 369, 738, 564, 668), 40);

  // What goes to the clipboard: the PNG file, read back, decodes to the link.
  const std::filesystem::path file = WriteForReview(image, "quelmira_qr_caption.png");
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(png, picture->EncodeToPNG());
  const auto decoded = eng::Texture2D::DecodePNG(png);
  ASSERT_TRUE(decoded);
  EXPECT_THAT(qm::testing::ZbarDecode(*decoded->image()), ::testing::ElementsAre(url));
}

TEST(QrCaptionImage, CaptionShrinksToFitThenBreaksThenRunsPastTheEdges) {
  const int w = 738;
  const float big = Builder::CaptionFontSize * Builder::SuperSample;
  const float small = Builder::CaptionMinFontSize * Builder::SuperSample;
  const struct {
    std::string url;
    float minSize, maxSize;
    int lines;
  } cases[] = {
      {"s=Qm7xK2pA", 68, 68, 1},
      {"www.quelmira.net/s=Qm7xK2pA", 29, 67.9f, 1},
      // The link the library shares does not fit one line at 28 px: it breaks after a '/'.
      {ShortLink(), 28, 28, 2},
  };
  for (const auto& c : cases) {
    const Builder::CaptionStrip strip = Builder::RenderCaptionStrip(c.url, w, 104, 48, big, small);
    EXPECT_GE(strip.fontSize, c.minSize) << c.url;
    EXPECT_LE(strip.fontSize, c.maxSize) << c.url;
    EXPECT_EQ(strip.lines, c.lines) << c.url;
    // Nothing in the side padding.
    EXPECT_EQ(InkColumns(*strip.image, 0, 48, 0, 104), 0) << c.url;
    EXPECT_EQ(InkColumns(*strip.image, w - 48, w, 0, 104), 0) << c.url;
  }

  // Too long even at 28 px: one line at 28 px, running to both edges of the strip.
  const std::string longUrl = ApplicationSettings::GameWebGlShareBaseUrl() + "?g=" + std::string(2000, 'W');
  const Builder::CaptionStrip strip = Builder::RenderCaptionStrip(longUrl, w, 104, 48, big, small);
  EXPECT_EQ(strip.fontSize, 28);
  EXPECT_EQ(strip.lines, 1);
  EXPECT_GT(InkColumns(*strip.image, 0, 24, 0, 104), 10);
  EXPECT_GT(InkColumns(*strip.image, w - 24, w, 0, 104), 10);
  // One line: the ink stays within a 28 px line's height.
  int inkRows = 0;
  for (int y = 0; y < 104; ++y) {
    for (int x = 0; x < w; ++x) {
      if (strip.image->rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4] < 128) {
        ++inkRows;
        break;
      }
    }
  }
  EXPECT_LT(inkRows, 34);

  const QrMatrix m = Encode(longUrl);
  const auto picture = Builder::Create(&m, longUrl);
  EXPECT_EQ(picture->name, "QrCodeWithCaption");
  WriteForReview(*picture->image(), "quelmira_qr_caption_long.png");
}

TEST(QrCaptionImage, OddCaptionTextIsDrawnWithoutHarm) {
  const float big = Builder::CaptionFontSize * Builder::SuperSample;
  const float small = Builder::CaptionMinFontSize * Builder::SuperSample;
  const std::string texts[] = {
      "\xFF\xFE\xC3 broken \xE2\x82",                 // not UTF-8
      "line\nbreak\tand tab",                          // control characters inside
      "<b>not</b> <color=red>tags</color>",             // shown as written
      std::string(3000, '/'),                           // breaks everywhere, far too long
      "\xF0\x9F\x8E\xB2\xE6\x95\xB0\xE7\x8B\xAC",  // outside the font
  };
  for (const std::string& text : texts) {
    const Builder::CaptionStrip strip = Builder::RenderCaptionStrip(text, 738, 104, 48, big, small);
    ASSERT_TRUE(strip.image);
    EXPECT_EQ(strip.image->width, 738);
    EXPECT_EQ(strip.image->height, 104);
    EXPECT_GE(strip.fontSize, small);
  }
  EXPECT_THROW(Builder::RenderCaptionStrip("x", 0, 104, 48, big, small), std::invalid_argument);
}

TEST(QrCaptionImage, BlankUrlGivesThePlainCode) {
  const QrMatrix m = Encode(ShortLink());
  for (const char* url : {"", "   ", "\t\n"}) {
    const auto picture = Builder::Create(&m, url);
    EXPECT_EQ(picture->name, "QrCode");
    EXPECT_EQ(picture->width(), 492);
  }
  EXPECT_THROW(Builder::Create(nullptr, ShortLink()), std::invalid_argument);
}

TEST(QrCaptionImage, SingleLineCaptionSetsUpALabel) {
  Builder::ConfigureSingleLineCaption(nullptr, "ignored", 32, 14);

  qm::testing::Harness harness;
  eng::GameObject* object = eng::GameObject::Create("Caption");
  auto* label = object->AddComponent<eng::UiText>();
  label->SetRaycastTarget(true);
  label->SetWordWrap(true);
  Builder::ConfigureSingleLineCaption(label, "<b>https://x</b>", 32, 14);
  EXPECT_EQ(label->text(), "<b>https://x</b>");
  EXPECT_FALSE(label->richText());
  EXPECT_EQ(label->color(), (eng::Color{0, 0, 0, 1}));
  EXPECT_EQ(label->horizontalAlignment(), eng::HorizontalAlignment::Center);
  EXPECT_EQ(label->verticalAlignment(), eng::VerticalAlignment::Middle);
  EXPECT_FALSE(label->wordWrap());
  EXPECT_EQ(label->overflowMode(), eng::UiText::OverflowMode::Overflow);
  EXPECT_FALSE(label->raycastTarget());
  EXPECT_TRUE(label->autoSize());
  EXPECT_EQ(label->fontSize(), 32);
  EXPECT_EQ(label->fontSizeMax(), 32);
  EXPECT_EQ(label->fontSizeMin(), 14);

  Builder::ConfigureSingleLineCaption(label, std::nullopt, 32, 14);
  EXPECT_EQ(label->text(), "");
}

}  // namespace
}  // namespace qm
