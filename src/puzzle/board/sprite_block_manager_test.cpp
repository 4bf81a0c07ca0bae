// Sprite tile blocks: tiles by column and row, values and colours, clean-up, hit tests in world and
// viewport coordinates. One test renders a block through the headless backend and writes it as a
// PNG (to $QM_SCREENSHOT_DIR, else the build tree's screenshots/: quelmira_tiles.png) so its look
// can be checked by eye.

#include "src/puzzle/board/sprite_block_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/platform/png.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/world_renderer.h"
#include "engine/world/world_text.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"

namespace qm {
namespace {

constexpr eng::Color kBlack{0, 0, 0, 1};
constexpr eng::Color kRed{0.9f, 0.2f, 0.2f, 1};
// Light enough to get a black label, which the label colour test and the ink count in the
// screenshot rely on.
constexpr eng::Color kYellow{1, 0.9f, 0.4f, 1};

// Gives each test a full block of 5 x 4 tiles at scale 1 in front of an orthographic camera that
// shows 12 x 8 units on 600 x 400 pixels, so one unit is 50 pixels.
class SpriteBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.SetScreen(600, 400, 0);
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    eng::Transform::Of(*cameraObject).SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<eng::Camera>();
    camera->SetOrthographicSize(4);  // 8 units high, 12 wide
    blockObject = eng::GameObject::Create("Block");
    block = blockObject->AddComponent<SpriteBlockManager>();
    block->setCount(5, 4);
    block->fillAll();
  }
  // The first fillAll registers the built-in tile template; clearing it keeps one test's templates
  // out of the next.
  void TearDown() override { eng::SceneTemplates::Clear(); }

  qm::testing::Harness harness;
  eng::Camera* camera = nullptr;
  eng::GameObject* blockObject = nullptr;
  SpriteBlockManager* block = nullptr;
};

TEST_F(SpriteBlock, TilesStandByColumnAndRowInsideTheGridOnly) {
  EXPECT_EQ(block->getWidth(), 5);
  EXPECT_EQ(block->getHeight(), 4);
  // One step past each of the four sides.
  for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{5, 0}, std::pair{0, -1}, std::pair{0, 4}}) {
    EXPECT_EQ(block->get(x, y), nullptr) << x << "," << y;
    EXPECT_EQ(block->getGO(x, y), nullptr);
  }
  SpriteWithText* tile = block->get(GridIndex{3, 2});
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->getX(), 3);
  EXPECT_EQ(tile->getY(), 2);
  EXPECT_EQ(tile->getManager(), block);
  // Held by reference across the gap change below, which shows that setTileGap lays out the
  // standing tiles and does not replace them.
  const eng::Transform& t = eng::Transform::Of(*tile->gameObject());
  EXPECT_EQ(t.localPosition(), (eng::Vec3{3, 2, 0}));
  EXPECT_FLOAT_EQ(t.localScale().x, 0.9f);
  EXPECT_FLOAT_EQ(t.localScale().y, 0.9f);
  // The middle is rounded down: (5 - 1) / 2 = 2 and (4 - 1) / 2 = 1.
  EXPECT_EQ(block->getCenter(), (GridIndex{2, 1}));
  block->setCenter(0, 3);
  EXPECT_EQ(block->getCenter(), (GridIndex{0, 3}));

  block->setTileGap(0.25f, 0);
  EXPECT_FLOAT_EQ(t.localScale().x, 0.75f);
  EXPECT_FLOAT_EQ(t.localScale().y, 1);
  EXPECT_EQ(block->getTileGap(), (std::pair{0.25f, 0.0f}));
}

TEST_F(SpriteBlock, CountChangesAndBlocksReplaceTiles) {
  // A handle turns false once its tile is destroyed, so it tells a tile that was kept from one
  // that was replaced.
  const eng::Handle<SpriteWithText> old = block->get(1, 1);
  block->setCount(5, 4);
  EXPECT_TRUE(old);  // same size: kept
  block->createBlock(-2, 3, 4, 9);  // clipped to columns 0 and 1 of row 3
  // Tile (1, 1) lies outside the clipped part and survives.
  EXPECT_TRUE(old);
  EXPECT_NE(block->get(1, 3), nullptr);
  // Creating over a standing tile destroys the old one and fills the same slot again.
  block->createCell(1, 1);
  EXPECT_FALSE(old);
  EXPECT_NE(block->get(1, 1), nullptr);
  block->setCount(2, 2);
  // A new size leaves an empty grid until fillAll runs.
  EXPECT_EQ(block->get(0, 0), nullptr);
  block->fillAll();
  EXPECT_NE(block->get(1, 1), nullptr);
  EXPECT_EQ(block->get(2, 0), nullptr);
  const eng::Handle<SpriteWithText> tile = block->get(0, 0);
  // The size stays at 2 x 2 but the tiles are gone.
  block->ReCreateObjects();
  EXPECT_FALSE(tile);
  EXPECT_EQ(block->get(0, 0), nullptr);
  EXPECT_EQ(block->getWidth(), 2);
  block->setCount(-3, 2);
  EXPECT_EQ(block->getWidth(), 0);
}

TEST_F(SpriteBlock, CleanupReturnsChangedTilesToTheBaseState) {
  block->setBaseColor(kBlack);
  block->get(0, 0)->setColor(kBlack);  // the base colour: not listed
  EXPECT_TRUE(block->CleanUpLst().empty());
  block->setValueAndColor(1, 2, 5, kRed);
  // Two integer, text and number changes on one tile, then another colour, must still add one
  // entry.
  block->get(3, 0)->setValue(5).setColor(kYellow).setStrAttr("note", "n").setFloatAttr("w", 2.5f);
  block->get(3, 0)->setColor(kRed);  // listed once
  // Entries come in the order of first change.
  EXPECT_EQ(block->CleanUpLst(), (std::vector<GridIndex>{{1, 2}, {3, 0}}));
  EXPECT_EQ(block->setValueAndColor(9, 9, 1, kRed), nullptr);

  block->Cleanup();
  EXPECT_TRUE(block->CleanUpLst().empty());
  for (const auto& [x, y] : {std::pair{1, 2}, std::pair{3, 0}}) {
    SpriteWithText* tile = block->get(x, y);
    EXPECT_EQ(tile->getColor(), kBlack);
    EXPECT_FALSE(tile->hasValue());
    EXPECT_EQ(tile->getValue(), SpriteWithText::NULL_VALUE);
    EXPECT_EQ(tile->getText(), "");
    // The coordinates are attributes too, yet clearing must keep them, or the tile would no longer
    // know its place.
    EXPECT_EQ(tile->getX(), x);
    EXPECT_EQ(tile->getY(), y);
    EXPECT_FALSE(tile->getStrAttr("note").has_value());
    EXPECT_FALSE(tile->containsFloatAttr("w"));
  }
}

TEST_F(SpriteBlock, ValuesAndColoursFromAStartingTile) {
  // Offset (9, 9) leads to (10, 10) outside the grid and is skipped; (-1, -1) leads back to (0,
  // 0).
  block->setValuesAndColorFromPos(1, 1, {{0, 0, 7}, {1, 0, 8}, {0, 2, 9}, {9, 9, 1}, {-1, -1, -5}}, kYellow);
  EXPECT_EQ(block->get(1, 1)->getValue(), 7);
  EXPECT_EQ(block->get(2, 1)->getText(), "8");
  EXPECT_EQ(block->get(1, 3)->getValue(), 9);
  EXPECT_EQ(block->get(0, 0)->getText(), "-5");
  EXPECT_EQ(block->get(1, 1)->getColor(), kYellow);
  // Setting NULL_VALUE is the way to take a value off a tile.
  block->get(1, 1)->setValue(SpriteWithText::NULL_VALUE);
  EXPECT_FALSE(block->get(1, 1)->hasValue());

  block->setColor(kBlack);
  block->setBorderColor(1, kRed);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 4; ++y) {
      const bool border = x == 0 || x == 4 || y == 0 || y == 3;
      EXPECT_EQ(block->get(x, y)->getColor(), border ? kRed : kBlack) << x << "," << y;
    }
  }
  block->setBorderColor(2, kYellow);  // wider than half the height: every tile
  EXPECT_EQ(block->get(2, 1)->getColor(), kYellow);
}

TEST_F(SpriteBlock, WorldPointsFindTheTileAndTheOffsetFromItsCentre) {
  // Three floats choose the overload that sets z as well; two ints would keep it.
  block->setPosition(-2.0f, 1.0f, 0.0f);
  block->setCommonScale(0.5f);
  EXPECT_EQ(block->getCommonScaleX(), 0.5f);
  // Points in tile units. The ties 2.5 and 3.5 go to the even columns 2 and 4; 4.4 still rounds to
  // the last column, while 4.6 rounds to 5 and misses, as -0.6 does on the left.
  const struct {
    float localX, localY;
    int x, y;  // -1: no tile
  } table[] = {{2.5f, 1, 2, 1}, {3.5f, 1, 4, 1}, {0.2f, 2.9f, 0, 3}, {-0.6f, 0, -1, -1}, {4.4f, 3.4f, 4, 3},
               {4.6f, 0, -1, -1}};
  for (const auto& c : table) {
    // Starts with junk so that a miss has to reset it.
    eng::Vec3 delta{9, 9, 9};
    // The z of 5 plays no part in the search.
    const SpriteWithText* tile = block->findSwtByCoord({-2 + 0.5f * c.localX, 1 + 0.5f * c.localY, 5}, delta);
    if (c.x < 0) {
      EXPECT_EQ(tile, nullptr) << c.localX;
      EXPECT_EQ(delta, (eng::Vec3{}));
      continue;
    }
    ASSERT_NE(tile, nullptr) << c.localX;
    EXPECT_EQ(tile->getX(), c.x);
    EXPECT_EQ(tile->getY(), c.y);
    EXPECT_NEAR(delta.x, c.localX - c.x, 1e-5);
    EXPECT_NEAR(delta.y, c.localY - c.y, 1e-5);
  }
  // The block's outer corners: tile centres less or plus half a tile's world size.
  const eng::Vec3 lower = block->getLeftLowerCornerWorldCoord();
  // Half of a tile's world size: 0.5 x 0.9 / 2 = 0.225.
  EXPECT_NEAR(lower.x, -2 - 0.225f, 1e-5);
  EXPECT_NEAR(lower.y, 1 - 0.225f, 1e-5);
  const eng::Vec3 upper = block->getRightUpperCornerWorldCoord();
  // The last of five columns is four steps of 0.5 from the first.
  EXPECT_NEAR(upper.x, -2 + 0.5f * 4 + 0.225f, 1e-5);
  EXPECT_NEAR(upper.y, 1 + 0.5f * 3 + 0.225f, 1e-5);
  block->move(1, 1);
  EXPECT_EQ(block->getPos(), (eng::Vec3{-1, 2, 0}));
}

TEST_F(SpriteBlock, ViewportPointsFindTheTileAlsoInASingleColumn) {
  // Two ints pick the overload that keeps z. The block stands at scale 1, so the offsets passed to
  // viewport below are tile units.
  block->setPosition(-3, -2);
  auto viewport = [&](float x, float y) { return camera->WorldToViewportPoint({-3 + x, -2 + y, 0}); };
  const eng::Vec3 p = viewport(3.2f, 1.9f);
  EXPECT_EQ(block->findSwtCoordOfViewPortPoint(p.x, p.y), (GridIndex{3, 2}));
  // Adding a half gives 0.8 and 0.1, which are both cut to 0, so a point slightly below the first
  // centre still finds tile (0, 0).
  const eng::Vec3 q = viewport(0.3f, -0.4f);
  EXPECT_EQ(block->setValuesAndColorFromScreenPart(q.x, q.y, {{1, 1, 42}}, kRed), (GridIndex{0, 0}));
  EXPECT_EQ(block->get(1, 1)->getValue(), 42);

  // With one column there is no second tile to measure a step from; the search uses the place
  // where it would stand.
  block->setCount(1, 3);
  block->fillAll();
  const eng::Vec3 r = viewport(0.1f, 2.2f);
  EXPECT_EQ(block->findSwtCoordOfViewPortPoint(r.x, r.y), (GridIndex{0, 2}));
  // Zero scale makes the tile step zero, so no coordinates can be worked out.
  block->setCommonScale(0);
  EXPECT_EQ(block->findSwtCoordOfViewPortPoint(r.x, r.y),
            (GridIndex{SpriteBlockManager::UnsetCentre, SpriteBlockManager::UnsetCentre}));
}

TEST_F(SpriteBlock, TileAttributesTextAndOrder) {
  // The tile in column 3 of the top row.
  SpriteWithText& tile = *block->get(3, 4 - 1);
  tile.setValue(7).setIntAttr(SpriteWithText::KEY_READONLY, 1);
  EXPECT_EQ(tile.ToString(), "swt(3;3->7.RO)");
  tile.setIntAttr(SpriteWithText::KEY_CERTAIN_VALUE, 4).setIntAttr("conflict", 1).setIntAttr("negativ", 1);
  // The marks are printed in a fixed order, not in the order they were set: CERTVAL comes before
  // RO.
  EXPECT_EQ(tile.ToString(), "swt(3;3->7.CERTVAL:4.RO.CFL.NEG)");
  tile.clearIntAttr();
  // Clearing the integer attributes drops the value and the marks but keeps the coordinates.
  EXPECT_EQ(tile.ToString(), "swt(3;3)");
  EXPECT_EQ(tile.getIntAttr("missing"), SpriteWithText::NULL_VALUE);
  EXPECT_FALSE(tile.containsIntAttr("missing"));
  EXPECT_EQ(tile.getFloatAttr("missing"), -2147483648.0f);
  tile.setStrAttr("empty", "");
  EXPECT_FALSE(tile.containsStrAttr("empty"));
  EXPECT_EQ(tile.getStrAttr("empty"), "");
  EXPECT_EQ(tile.getStrAttr("missing"), std::nullopt);
  // Removing x here takes the column away, so getX reports NULL_VALUE next.
  tile.setStrAttr("s", "v").removeStrAttr("s").setFloatAttr("f", 1).removeFloatAttr("f").removeIntAttr("x");
  EXPECT_FALSE(tile.containsStrAttr("s"));
  EXPECT_FALSE(tile.containsFloatAttr("f"));
  EXPECT_EQ(tile.getX(), SpriteWithText::NULL_VALUE);
  // Put back because the centred coordinates and the comparisons below need the column.
  tile.setIntAttr("x", 3);

  // Relative to the given centre: (3 - 2, 3 - 1) = (1, 2).
  EXPECT_EQ(tile.getCenteredCoordAsString({2, 1}), "(1,2)");
  EXPECT_EQ(tile.getCenteredCoord({3, 3}), (GridIndex{0, 0}));
  // Null and components that are not tiles sort before a tile.
  EXPECT_EQ(tile.CompareTo(nullptr), 1);
  EXPECT_EQ(tile.CompareTo(block), 1);
  EXPECT_EQ(tile.CompareTo(block->get(3, 3)), 0);
  // Columns are compared before rows: (3, 3) comes before (4, 0) although its row is higher, and
  // rows decide only within one column, as the next line shows.
  EXPECT_EQ(tile.CompareTo(block->get(4, 0)), -1);
  EXPECT_EQ(tile.CompareTo(block->get(3, 1)), 1);
  EXPECT_EQ(tile.CompareTo(block->get(2, 3)), 1);

  // The label is black on light tiles and white on dark ones.
  tile.setColor(kYellow);
  auto* label = tile.gameObject()->GetComponentInChildren<eng::WorldText>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color(), kBlack);
  tile.setColor({0.2f, 0.2f, 0.6f, 1});
  EXPECT_EQ(label->color(), (eng::Color{1, 1, 1, 1}));
  EXPECT_TRUE(label->richText());
  // Middle grey still counts as dark and gets white.
  EXPECT_EQ(SpriteWithText::getOppositeColor({0.5f, 0.5f, 0.5f, 1}), (eng::Color{1, 1, 1, 1}));
}

TEST_F(SpriteBlock, HidingTheBlockHidesItsTiles) {
  block->setActive(false);
  // The tiles are children of the block's object, so they follow its state without being visited.
  EXPECT_FALSE(block->get(0, 0)->gameObject()->activeInHierarchy());
  block->setActive(true);
  EXPECT_TRUE(block->get(0, 0)->gameObject()->activeInHierarchy());
}

TEST_F(SpriteBlock, Screenshot) {
  eng::WorldRenderer world(harness.engine());
  camera->backgroundColor = {0.15f, 0.15f, 0.18f, 1};
  block->setCount(8, 5);
  block->fillAll();
  // Eight columns of 1.5 units fill the 12 units of view: the first centre is at -5.25 and the
  // last at 5.25. Five rows run from -3 to 3.
  block->setPosition(-5.25f, -3, 0);
  block->setCommonScale(1.5f);
  block->setBaseColor({0.25f, 0.3f, 0.4f, 1});
  block->Cleanup();
  // A new base colour does not repaint tiles, and Cleanup visits only listed ones, so every tile
  // is painted here.
  block->setColor(block->getBaseColor());
  block->setBorderColor(1, {0.35f, 0.45f, 0.6f, 1});
  block->setValuesAndColorFromPos(2, 1, {{0, 0, 3}, {1, 0, 5}, {2, 0, 8}, {1, 1, 2}, {1, 2, 10}}, kYellow);
  block->setValueAndColor(6, 3, -12, kRed);
  // Runs a frame so the draw list holds the block before it is captured.
  harness.Step();

  eng::HeadlessBackend backend({600, 400, 0});
  const eng::Image shot = backend.Capture(harness.engine().drawList());
  ASSERT_TRUE(eng::WritePNG(shot, qm::testing::ScreenshotPath("quelmira_tiles.png")));

  auto pixel = [&](float worldX, float worldY) {
    const eng::Vec2 p = camera->WorldToDrawPoint({worldX, worldY, 0});
    // Pixels lie row by row with four bytes each, so the index is (y * width + x) * 4.
    const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(shot.width) + static_cast<size_t>(p.x)) * 4;
    return eng::Color{shot.rgba[i] / 255.0f, shot.rgba[i + 1] / 255.0f, shot.rgba[i + 2] / 255.0f, 1};
  };
  auto near = [](eng::Color a, eng::Color b) {
    // Allows about 5 of 255 levels for each channel; alpha is not compared.
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  };
  // A tile's edge away from its number, the gap between two tiles, and a number's ink.
  EXPECT_TRUE(near(pixel(-5.25f + 1.5f * 2 - 0.6f, -3 + 1.5f), kYellow));
  // Halfway between columns 2 and 3, where a gap of 0.15 units shows the background.
  EXPECT_TRUE(near(pixel(-5.25f + 1.5f * 2.5f, -3 + 1.5f), camera->backgroundColor));
  // Samples a fine grid over the middle of tile (3, 1), which shows 5; each nearly black sample
  // adds one. Only a rough count is asked for, so the exact shape of the digit does not matter.
  int ink = 0;
  for (float dx = -0.3f; dx < 0.3f; dx += 0.03f) {
    for (float dy = -0.3f; dy < 0.3f; dy += 0.03f) ink += near(pixel(-5.25f + 1.5f * 3 + dx, -3 + 1.5f + dy), kBlack);
  }
  EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace qm
