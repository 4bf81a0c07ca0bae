/*
 * Checks the QR overlay first as plain layout arithmetic, then as live UI on a headless engine.
 * The fixture sets up event handling and a scaled panel canvas, and puts the overlay under that
 * panel. One test follows texture ownership and a scripted tap that closes the view; the other
 * renders the view at several screen sizes and reads the code back out of the captured picture.
 */
#include "src/records/user_games_qr_overlay.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "src/records/game_share_codec.h"
#include "src/records/qr_code_texture_factory.h"
#include "testing/harness.h"
#include "testing/records/qr_zbar_testing.h"
#include "testing/screenshot_path.h"

namespace qm {
namespace {

using Layout = UserGamesQrOverlayLayout;

std::shared_ptr<eng::Texture2D> QrTexture(const std::string& url) {
  std::optional<QrMatrix> matrix;
  std::string error;
  // The matrix is dereferenced right after this, so the helper is meant for links short enough to
  // encode. Level and quiet zone are left to the encoder's defaults.
  EXPECT_TRUE(QrCodeEncoder::TryEncode(url, matrix, error));
  return QrCodeTextureFactory::Create(&*matrix, 12);
}

TEST(UserGamesQrOverlayLayout, SizesOnAPhoneScreen) {
  const float d = Layout::QrDisplaySize(1080, 1920);
  EXPECT_NEAR(d, 1036.8f, 0.05f);
  // The side takes 0.78 of 1036.8; the other 0.22, 228.1, is the caption height, and 0.35 of that,
  // 79.8, is the upward shift.
  EXPECT_NEAR(Layout::QrSide(d), 808.7f, 0.05f);
  EXPECT_NEAR(Layout::QrVerticalOffset(d), 79.8f, 0.05f);
  EXPECT_NEAR(Layout::CaptionVerticalOffset(d), -332.5f, 0.05f);
  EXPECT_NEAR(Layout::CaptionHeight(d), 228.1f, 0.05f);
  // 1.5 d would run past both edges of a portrait screen; the caption keeps inside the margins.
  EXPECT_NEAR(Layout::CaptionWidth(d, 1080), 1036.8f, 0.05f);
  // In landscape the shorter side is again 1080, so d is the same, but the width limit is now 0.96
  // x 1920 = 1843.2 and 1.5 d stands.
  EXPECT_NEAR(Layout::CaptionWidth(Layout::QrDisplaySize(1920, 1080), 1920), 1555.2f, 0.05f);
  EXPECT_EQ(Layout::QrDisplaySize(0, 0), 1);
}

class QrOverlayTest : public ::testing::Test {
 protected:
  explicit QrOverlayTest(int width = 540, int height = 960) : harness({.width = width, .height = height, .dpi = 160}) {
    eng::UiSystem::Install();
    eng::GameObject* events = eng::GameObject::Create("EventSystem");
    events->AddComponent<eng::EventSystem>();
    events->AddComponent<eng::StandaloneInputModule>();
    panel = eng::GameObject::Create("UserGamesTreePanel")->AddComponent<eng::RectTransform>();
    auto* canvas = panel->gameObject()->AddComponent<eng::Canvas>();
    // Lower than the overlay's 400, so the overlay is drawn over the panel it hangs under.
    canvas->SetSortingOrder(200);
    auto* scaler = panel->gameObject()->AddComponent<eng::CanvasScaler>();
    scaler->SetUiScaleMode(eng::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The default 540 x 960 screen is half of this in both directions, so two canvas units make
    // one pixel.
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchWidthOrHeight(0.5f);
    panel->gameObject()->AddComponent<eng::GraphicRaycaster>();
    overlay = std::make_unique<UserGamesQrOverlay>(panel);
    harness.Step();
  }

  // Members are destroyed in reverse order, so the overlay goes first and the engine last; keep
  // the harness at the top.
  qm::testing::Harness harness;
  eng::InputSystem input{harness.engine()};
  eng::RectTransform* panel = nullptr;
  std::unique_ptr<UserGamesQrOverlay> overlay;
};

TEST_F(QrOverlayTest, OwnsOneTextureAtATimeAndATapAnywhereCloses) {
  overlay->Hide();  // never shown: nothing happens
  EXPECT_EQ(overlay->RootObject(), nullptr);

  auto first = QrTexture("https://a");
  // A weak pointer watches without owning. As the shared one is moved into Show, the test keeps no
  // reference of its own and expiry shows a real release.
  std::weak_ptr<eng::Texture2D> firstWeak = first;
  overlay->Show(std::move(first), "https://a");
  overlay->Show(overlay->OwnedTexture(), "https://a");  // the same texture again stays
  EXPECT_FALSE(firstWeak.expired());
  overlay->Show(QrTexture("https://b"), "https://b");
  EXPECT_TRUE(firstWeak.expired());
  EXPECT_TRUE(overlay->IsShown());
  EXPECT_EQ(harness.FindComponent<eng::UiText>("UrlLabel")->text(), "https://b");

  // A tap on the code itself lands on the background behind it.
  harness.Step();
  // This is the middle of the 540 x 960 screen. The code's centre lies about 40 pixels higher and
  // its side is about 404 pixels, so the point is well inside it.
  input.script().Tap({270, 480});
  harness.StepFrames(4);
  EXPECT_FALSE(overlay->IsShown());
  EXPECT_EQ(overlay->OwnedTexture(), nullptr);
  EXPECT_EQ(harness.FindComponent<eng::RawImage>("QrImage")->texture(), nullptr);
  EXPECT_EQ(harness.FindComponent<eng::UiText>("UrlLabel")->text(), "");
  overlay->Hide();
  overlay.reset();  // the bridge forgets its owner
  harness.StepFrames(2);
}

// Sized in canvas units, the code fits the screen whatever its size and density, scans from the
// screen, and its caption stays inside.
TEST_F(QrOverlayTest, TheCodeFitsAndScansFromTheScreen) {
  const std::string url = GameShareCodec::BuildShortShareUrl("Ab3dEf9H");
  // One overlay serves all three sizes without being hidden in between, so each Show has to
  // measure and lay out afresh.
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1600, 900}, std::pair{2048, 2732}}) {
    harness.SetScreen(width, height, 160);
    harness.Step();
    overlay->Show(QrTexture(url), url);
    harness.StepFrames(3);
    const eng::Rect code = harness.FindComponent<eng::RectTransform>("QrImage")->worldRect();
    const eng::Rect caption = harness.FindComponent<eng::RectTransform>("UrlLabel")->worldRect();
    const eng::Rect screen = harness.FindComponent<eng::RectTransform>("UserGamesQrOverlay")->worldRect();
    EXPECT_GE(code.xMin(), screen.xMin()) << width;
    EXPECT_LE(code.xMax(), screen.xMax()) << width;
    EXPECT_GE(code.yMin(), screen.yMin()) << width;
    EXPECT_LE(code.yMax(), screen.yMax()) << width;
    EXPECT_GE(caption.xMin(), screen.xMin()) << width;
    EXPECT_LE(caption.xMax(), screen.xMax()) << width;
    // World y grows upwards: the caption's top must lie strictly below the code's bottom edge.
    EXPECT_LT(caption.yMax(), code.yMin()) << width;

    eng::HeadlessBackend backend({width, height, 0});
    const eng::Image shot = backend.Capture(harness.engine().drawList());
    // The whole frame is searched, and exactly one code holding the full link must turn up.
    EXPECT_EQ(testing::ZbarDecode(shot), std::vector<std::string>{url}) << width;
    if (width != 2048) {
      EXPECT_TRUE(eng::WritePNG(shot, testing::ScreenshotPath("qr_overlay_" + std::to_string(width) + "x" +
                                                              std::to_string(height) + ".png")));
    }
  }
}

}  // namespace
}  // namespace qm
