#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/world/transform.h"
#include "src/puzzle/board/sprite_with_text.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// A rectangular block of tiles in world space: the tile in column x and row y stands at local
// (x, y, 0), scaled by one less the tile gaps. Tiles that get a value or a colour other than the
// base colour are listed, so Cleanup returns the block to its base state without visiting all.
class SpriteBlockManager final : public eng::Component {
 public:
  // The tile template: a sprite with a child label. The built-in one is registered on first use
  // when the app has none of its own.
  static constexpr std::string_view TileTemplateName = "SpriteBlocks/Tile";
  static constexpr int32_t UnsetCentre = std::numeric_limits<int32_t>::min();

  // One value for the tile dx, dy away from a starting tile.
  struct Placement {
    int dx = 0;
    int dy = 0;
    int32_t value = 0;
  };

  // On a change of size: destroys every tile and makes an empty w x h grid (negative counts as 0).
  void setCount(int w, int h);
  // New tiles in the part of the rectangle that lies in the grid, replacing those there; then
  // lays all tiles out.
  void createBlock(int x, int y, int w, int h);
  void createCell(int x, int y) { createBlock(x, y, 1, 1); }
  void fillAll() { createBlock(0, 0, Width, Height); }

  // Null outside the grid or where no tile stands.
  SpriteWithText* get(int x, int y) const;
  SpriteWithText* get(GridIndex v) const { return get(v.x, v.y); }
  eng::GameObject* getGO(int x, int y) const;
  int getWidth() const { return Width; }
  int getHeight() const { return Height; }

  // An unset centre becomes the middle tile, rounded down, on first read.
  GridIndex getCenter();
  void setCenter(int x, int y);

  void setPosition(eng::Vec3 position);
  void setPosition(float x, float y, float z) { setPosition({x, y, z}); }
  // Keeps z.
  void setPosition(int x, int y);
  void move(float x, float y, float z);
  void move(float x, float y) { move(x, y, 0); }
  eng::Vec3 getPos() const;
  float getCommonScaleX() const;
  float getCommonScaleY() const;
  // Local scale in x and y; z kept.
  void setCommonScale(float sx, float sy);
  void setCommonScale(float s) { setCommonScale(s, s); }

  float getTileGapX() const { return tileGapX; }
  float getTileGapY() const { return tileGapY; }
  std::pair<float, float> getTileGap() const { return {tileGapX, tileGapY}; }
  // Each lays the tiles out again, unless every value it sets is the stored one.
  void setTileGap(float gx, float gy);
  void setTileGapX(float gx) { setTileGap(gx, tileGapY); }
  void setTileGapY(float gy) { setTileGap(tileGapX, gy); }

  void setBaseColor(eng::Color c) { baseColor = c; }
  eng::Color getBaseColor() const { return baseColor; }
  void setColor(eng::Color c);
  // The n outermost rows and columns.
  void setBorderColor(int n, eng::Color c);
  SpriteWithText* setValueAndColor(int x, int y, int32_t value, eng::Color c);
  void setValuesAndColorFromPos(int x0, int y0, const std::vector<Placement>& list, eng::Color c);
  // From the tile under the viewport point; returns that tile's coordinates.
  GridIndex setValuesAndColorFromScreenPart(float px, float py, const std::vector<Placement>& list, eng::Color c);

  // Tile coordinates of a viewport point ((0, 0) bottom-left, (1, 1) top-right of the main
  // camera's view); UnsetCentre on both axes without a camera or with a block scaled to nothing.
  GridIndex findSwtCoordOfViewPortPoint(float px, float py) const;
  // The tile under a world point and the point's offset from the tile's centre in tile units;
  // null and a zero offset where no tile stands.
  SpriteWithText* findSwtByCoord(eng::Vec3 world, eng::Vec3& delta) const;

  // Lists a tile once.
  void AddToCleanup(GridIndex at);
  void Cleanup();
  const std::vector<GridIndex>& CleanUpLst() const { return cleanUpLst_; }

  void DestroyOldObjects();
  void ReCreateObjects();

  // The outer corners of the block's lowest-left and highest-right tile in world space (each
  // tile's centre less or plus half its world scale, z included).
  eng::Vec3 getLeftLowerCornerWorldCoord() const;
  eng::Vec3 getRightUpperCornerWorldCoord() const;

  void setActive(bool active);

 private:
  eng::Transform& Block() const;
  void LayoutTiles();
  // The world placement of tile (x, y) and its world scale, whether or not it stands there.
  eng::Vec3 TileCentre(int x, int y) const;
  eng::Vec3 TileWorldScale() const;
  void DestroyTile(eng::Handle<SpriteWithText>& tile);

  int Width = 0;
  int Height = 0;
  std::vector<std::vector<eng::Handle<SpriteWithText>>> goArr;  // [x][y]
  float tileGapX = 0.1f;
  float tileGapY = 0.1f;
  eng::Color baseColor{0, 0, 0, 1};
  int32_t centerX = UnsetCentre;
  int32_t centerY = UnsetCentre;
  std::vector<GridIndex> cleanUpLst_;
  std::set<std::pair<int, int>> listed_;
};

}  // namespace qm
