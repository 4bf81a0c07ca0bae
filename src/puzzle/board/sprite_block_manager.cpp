/*
 * Builds and addresses a grid of tile objects that are children of the block's own object, so
 * moving, scaling or hiding the block carries the tiles along. setCount sizes the grid and leaves
 * it empty; createBlock then fills slots, and the value and colour setters reach tiles through
 * get, which yields null for an empty or outside slot. The two hit tests go from viewport or world
 * points back to tile coordinates. Changed tiles gather in a list through AddToCleanup until
 * Cleanup clears them.
 */
#include "src/puzzle/board/sprite_block_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/rounding.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "engine/world/world_text.h"

namespace qm {

namespace {

// The built-in tile: a white unit square with a centred number label.
eng::GameObject* MakeTile(eng::GameObject* parent) {
  // Four pixels at four pixels per unit make the square one unit wide, matching the one-unit tile
  // step; every built-in tile shares this sprite.
  static const std::shared_ptr<eng::Sprite> square = eng::Sprite::Create(eng::shape_raster::Solid(4, 4), 4);
  eng::GameObject* tile = eng::GameObject::Create("Tile", parent);
  eng::Transform::Of(*tile);
  tile->AddComponent<eng::SpriteRenderer>()->SetSprite(square);
  eng::GameObject* text = eng::GameObject::Create("Text", tile);
  eng::Transform::Of(*text);
  auto* label = text->AddComponent<eng::WorldText>();
  label->SetRectSize({1, 1});
  label->SetFontSize(0.5f);
  label->SetWordWrap(false);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetSortingOrder(1);
  tile->AddComponent<SpriteWithText>();
  return tile;
}

// A coordinate that fits an int, else UnsetCentre (also for not-a-number).
int32_t ToIndex(double v) {
  // Casting a double outside the int range is undefined, so the range is tested first;
  // not-a-number fails both comparisons and takes the other branch.
  return v > static_cast<double>(SpriteBlockManager::UnsetCentre) && v < 2147483647.0 ? static_cast<int32_t>(v)
                                                                                      : SpriteBlockManager::UnsetCentre;
}

// [from, from + count) clipped to [0, size).
std::pair<int, int> Clip(int from, int count, int size) {
  // The sum is made in 64 bits so a large from and count cannot overflow. Clip(-2, 4, 5) gives {0,
  // 2} and Clip(3, 9, 4) gives {3, 4}; a start past the size gives a first value not below the
  // second, so the caller's loop does not run.
  const int64_t end = std::min<int64_t>(int64_t{from} + std::max(count, 0), size);
  return {std::max(from, 0), static_cast<int>(std::max<int64_t>(end, 0))};
}

}  // namespace

eng::Transform& SpriteBlockManager::Block() const { return eng::Transform::Of(*gameObject()); }

void SpriteBlockManager::DestroyTile(eng::Handle<SpriteWithText>& tile) {
  if (SpriteWithText* t = tile.get()) {
    t->gameObject()->SetActive(false);
    eng::Destroy(t->gameObject());
  }
  // Emptying the slot makes get return null from here on, whatever state Destroy leaves the object
  // in.
  tile = nullptr;
}

void SpriteBlockManager::setCount(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == Width && h == Height && !goArr.empty()) return;
  // Has to run before goArr is reassigned, because the handles in it are the way to the old tile
  // objects.
  DestroyOldObjects();
  Width = w;
  Height = h;
  goArr.assign(static_cast<size_t>(w), std::vector<eng::Handle<SpriteWithText>>(static_cast<size_t>(h)));
}

void SpriteBlockManager::createBlock(int x, int y, int w, int h) {
  // Asked on each call, since the templates may have been cleared since the last one.
  if (!eng::SceneTemplates::Has(TileTemplateName)) eng::SceneTemplates::Register(std::string(TileTemplateName), MakeTile);
  const auto [x0, x1] = Clip(x, w, Width);
  const auto [y0, y1] = Clip(y, h, Height);
  for (int i = x0; i < x1; ++i) {
    for (int j = y0; j < y1; ++j) {
      eng::Handle<SpriteWithText>& slot = goArr[static_cast<size_t>(i)][static_cast<size_t>(j)];
      DestroyTile(slot);
      eng::GameObject* object = eng::SceneTemplates::Instantiate(TileTemplateName, gameObject());
      // The old tile is already gone at this point, so a failed instantiation leaves the slot
      // empty.
      if (!object) continue;
      // A template of the app's own may come without the component.
      SpriteWithText* tile = object->GetOrAddComponent<SpriteWithText>();
      // The tile keeps its coordinates as integer attributes, and getX and getY depend on them.
      tile->setManager(this).setIntAttr(SpriteWithText::KEY_X, i).setIntAttr(SpriteWithText::KEY_Y, j);
      slot = tile;
    }
  }
  LayoutTiles();
}

void SpriteBlockManager::LayoutTiles() {
  for (int x = 0; x < Width; ++x) {
    for (int y = 0; y < Height; ++y) {
      if (SpriteWithText* tile = get(x, y)) {
        eng::Transform& t = eng::Transform::Of(*tile->gameObject());
        // Tile centres stay one unit apart whatever the gap; the gap only shrinks the tile, so 0.1
        // gives a scale of 0.9.
        t.SetLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
        t.SetLocalScale({1 - tileGapX, 1 - tileGapY, 1});
      }
    }
  }
}

SpriteWithText* SpriteBlockManager::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
  return goArr[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

eng::GameObject* SpriteBlockManager::getGO(int x, int y) const {
  const SpriteWithText* tile = get(x, y);
  return tile ? tile->gameObject() : nullptr;
}

GridIndex SpriteBlockManager::getCenter() {
  // 5 x 4 tiles give (2, 1). The result is stored, so a later change of size does not move the
  // centre; passing UnsetCentre to setCenter makes the next read work it out again.
  if (centerX == UnsetCentre) centerX = (Width - 1) / 2;
  if (centerY == UnsetCentre) centerY = (Height - 1) / 2;
  return {centerX, centerY};
}

void SpriteBlockManager::setCenter(int x, int y) {
  centerX = x;
  centerY = y;
}

void SpriteBlockManager::setPosition(eng::Vec3 position) { Block().SetPosition(position); }

void SpriteBlockManager::setPosition(int x, int y) {
  setPosition({static_cast<float>(x), static_cast<float>(y), getPos().z});
}

void SpriteBlockManager::move(float x, float y, float z) { setPosition(getPos() + eng::Vec3{x, y, z}); }

eng::Vec3 SpriteBlockManager::getPos() const { return Block().position(); }

float SpriteBlockManager::getCommonScaleX() const { return Block().localScale().x; }

float SpriteBlockManager::getCommonScaleY() const { return Block().localScale().y; }

void SpriteBlockManager::setCommonScale(float sx, float sy) {
  eng::Transform& t = Block();
  t.SetLocalScale({sx, sy, t.localScale().z});
}

void SpriteBlockManager::setTileGap(float gx, float gy) {
  if (gx == tileGapX && gy == tileGapY) return;
  tileGapX = gx;
  tileGapY = gy;
  LayoutTiles();
}

void SpriteBlockManager::setColor(eng::Color c) {
  for (int x = 0; x < Width; ++x) {
    for (int y = 0; y < Height; ++y) {
      if (SpriteWithText* tile = get(x, y)) tile->setColor(c);
    }
  }
}

void SpriteBlockManager::setBorderColor(int n, eng::Color c) {
  if (n <= 0) return;
  auto paint = [&](int x, int y) {
    if (SpriteWithText* tile = get(x, y)) tile->setColor(c);
  };
  // Limits the inner loops to the grid when n is larger than it.
  const int rows = std::min(n, Height);
  const int columns = std::min(n, Width);
  for (int x = 0; x < Width; ++x) {
    for (int k = 0; k < rows; ++k) {
      paint(x, k);
      paint(x, Height - 1 - k);
    }
  }
  // The rows painted above are left out: with height 4 and n = 1 rows 1 and 2 remain, with n = 2
  // none do.
  for (int y = n; y <= Height - n - 1; ++y) {
    for (int k = 0; k < columns; ++k) {
      paint(k, y);
      paint(Width - 1 - k, y);
    }
  }
}

SpriteWithText* SpriteBlockManager::setValueAndColor(int x, int y, int32_t value, eng::Color c) {
  SpriteWithText* tile = get(x, y);
  if (tile) tile->setValue(value).setColor(c);
  return tile;
}

void SpriteBlockManager::setValuesAndColorFromPos(int x0, int y0, const std::vector<Placement>& list, eng::Color c) {
  // Offsets wrap instead of overflowing; a tile past the int range is outside the grid anyway.
  auto plus = [](int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); };
  for (const Placement& p : list) setValueAndColor(plus(x0, p.dx), plus(y0, p.dy), p.value, c);
}

GridIndex SpriteBlockManager::setValuesAndColorFromScreenPart(float px, float py, const std::vector<Placement>& list,
                                                              eng::Color c) {
  // Without a camera the start is UnsetCentre, and ordinary small offsets from it fall outside the
  // grid, so nothing is painted.
  const GridIndex at = findSwtCoordOfViewPortPoint(px, py);
  setValuesAndColorFromPos(at.x, at.y, list, c);
  return at;
}

eng::Vec3 SpriteBlockManager::TileCentre(int x, int y) const {
  return Block().TransformPoint({static_cast<float>(x), static_cast<float>(y), 0});
}

eng::Vec3 SpriteBlockManager::TileWorldScale() const {
  // Includes the scale of the block's parents, unlike getCommonScaleX and getCommonScaleY.
  const eng::Vec3 block = Block().lossyScale();
  return {block.x * (1 - tileGapX), block.y * (1 - tileGapY), block.z};
}

GridIndex SpriteBlockManager::findSwtCoordOfViewPortPoint(float px, float py) const {
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return {UnsetCentre, UnsetCentre};
  // The viewport position of tile (0, 0) and the viewport distance of one tile step on each
  // axis (the same as the spread between the first and the last tile over the tiles between, and
  // defined for a single column or row too).
  const eng::Vec3 origin = camera->WorldToViewportPoint(TileCentre(0, 0));
  const double stepX = camera->WorldToViewportPoint(TileCentre(1, 0)).x - origin.x;
  const double stepY = camera->WorldToViewportPoint(TileCentre(0, 1)).y - origin.y;
  // A block scaled to nothing makes both steps zero, and the infinite or undefined quotients
  // become UnsetCentre in ToIndex. Adding a half before the cut picks the nearest centre: 3.2
  // gives 3 and 1.9 gives 2.
  return {ToIndex(std::trunc((px - origin.x) / stepX + 0.5)), ToIndex(std::trunc((py - origin.y) / stepY + 0.5))};
}

SpriteWithText* SpriteBlockManager::findSwtByCoord(eng::Vec3 world, eng::Vec3& delta) const {
  // Cleared first so that each null return leaves a zero offset.
  delta = {};
  const eng::Vec3 position = getPos();
  const eng::Vec3 scale = Block().lossyScale();
  // Undoes position and scale only, so the result holds for a block that is not rotated.
  const double localX = (static_cast<double>(world.x) - position.x) / scale.x;
  const double localY = (static_cast<double>(world.y) - position.y) / scale.y;
  // A point exactly between two tiles goes to the even one: 2.5 gives 2 and 3.5 gives 4.
  const double ix = eng::RoundHalfEven(localX);
  const double iy = eng::RoundHalfEven(localY);
  // Written as a negation so that not-a-number, as from a zero scale, is refused before the casts
  // to int.
  if (!(ix >= 0 && ix < Width && iy >= 0 && iy < Height)) return nullptr;
  SpriteWithText* tile = get(static_cast<int>(ix), static_cast<int>(iy));
  if (tile) delta = {static_cast<float>(localX - ix), static_cast<float>(localY - iy), 0};
  return tile;
}

void SpriteBlockManager::AddToCleanup(GridIndex at) {
  // The set spots repeats quickly, while the vector keeps the order in which tiles were first
  // listed.
  if (listed_.insert({at.x, at.y}).second) cleanUpLst_.push_back(at);
}

void SpriteBlockManager::Cleanup() {
  std::vector<GridIndex> listed;
  // The list is taken out of the member first, so a tile that lists itself again while being
  // cleared cannot change the vector being walked.
  listed.swap(cleanUpLst_);
  listed_.clear();
  for (const GridIndex& at : listed) {
    // A listed tile may have been destroyed or cut off by a smaller size since then.
    if (SpriteWithText* tile = get(at.x, at.y)) tile->clear();
  }
}

void SpriteBlockManager::DestroyOldObjects() {
  for (auto& column : goArr) {
    for (auto& tile : column) DestroyTile(tile);
  }
}

void SpriteBlockManager::ReCreateObjects() {
  // Keeps the size but leaves every slot empty, so createBlock or fillAll has to follow.
  DestroyOldObjects();
  goArr.assign(static_cast<size_t>(Width), std::vector<eng::Handle<SpriteWithText>>(static_cast<size_t>(Height)));
}

eng::Vec3 SpriteBlockManager::getLeftLowerCornerWorldCoord() const {
  // Half the world scale is the distance from centre to edge, gap already taken off: scale 0.5
  // with gap 0.1 gives 0.225. Like findSwtByCoord, this expects an unrotated block.
  return TileCentre(0, 0) - TileWorldScale() * 0.5f;
}

eng::Vec3 SpriteBlockManager::getRightUpperCornerWorldCoord() const {
  return TileCentre(Width - 1, Height - 1) + TileWorldScale() * 0.5f;
}

void SpriteBlockManager::setActive(bool active) { gameObject()->SetActive(active); }


}  // namespace qm
