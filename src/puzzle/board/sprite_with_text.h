#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/puzzle/board/square_util.h"

namespace eng {
class SpriteRenderer;
class WorldText;
}  // namespace eng

namespace qm {

class SpriteBlockManager;

// Attributes of one kind by name.
template <class V>
class TileAttrMap {
 public:
  void Set(std::string_view key, V v) { map_.insert_or_assign(std::string(key), std::move(v)); }
  const V* Find(std::string_view key) const {
    const auto it = map_.find(key);
    return it != map_.end() ? &it->second : nullptr;
  }
  void Remove(std::string_view key) {
    if (const auto it = map_.find(key); it != map_.end()) map_.erase(it);
  }
  void Clear() { map_.clear(); }

 private:
  std::map<std::string, V, std::less<>> map_;
};

// One tile of a sprite block: a coloured sprite with a number label and three attribute maps
// (text, integer, float). Its column and row are the integer attributes "x" and "y", its value
// the integer attribute "value". Setters return the tile, so calls chain.
class SpriteWithText final : public eng::Component {
 public:
  static constexpr int32_t NULL_VALUE = std::numeric_limits<int32_t>::min();
  static constexpr bool NEGATIVE_VALUE_AS_UNDERSCORE = false;
  static constexpr std::string_view KEY_READONLY = "readonly";
  static constexpr std::string_view KEY_COND_READONLY = "cond_readonly";
  static constexpr std::string_view KEY_X = "x";
  static constexpr std::string_view KEY_Y = "y";
  static constexpr std::string_view KEY_VALUE = "value";
  static constexpr std::string_view KEY_TARGET = "target";
  static constexpr std::string_view KEY_CONFLICT = "conflict";
  static constexpr std::string_view KEY_NEGATIV = "negativ";
  static constexpr std::string_view KEY_CERTAIN_VALUE = "certain_value";
  static constexpr std::string_view KEY_SEED = "seed";
  static constexpr std::string_view KEY_SOURCE = "source";
  static constexpr std::string_view KEY_ORDER = "order";
  static constexpr std::string_view KEY_SOLUTION = "solution";
  static constexpr std::string_view KEY_AVG_CURVATURE = "avg_curvature";

  SpriteWithText& setText(std::string_view text);
  std::string getText();

  // The sprite's colour, the label black or white against it; a colour other than the manager's
  // base colour puts the tile on the manager's clean-up list.
  SpriteWithText& setColor(eng::Color c);
  eng::Color getColor();
  // Black on light colours (r + g + b above 1.5), white on dark ones.
  static eng::Color getOppositeColor(eng::Color c);

  // NULL_VALUE removes the value; any other goes on the label in decimal and lists the tile.
  SpriteWithText& setValue(int32_t v);
  SpriteWithText& removeValue();
  int32_t getValue() const { return getIntAttr(KEY_VALUE); }
  bool hasValue() const { return containsIntAttr(KEY_VALUE); }
  int32_t getX() const { return getIntAttr(KEY_X); }
  int32_t getY() const { return getIntAttr(KEY_Y); }

  // A missing integer reads NULL_VALUE and is not contained; clearing keeps "x" and "y".
  SpriteWithText& setIntAttr(std::string_view key, int32_t v);
  int32_t getIntAttr(std::string_view key) const;
  bool containsIntAttr(std::string_view key) const;
  SpriteWithText& removeIntAttr(std::string_view key);
  SpriteWithText& clearIntAttr();
  // A missing float reads -2147483648.0.
  SpriteWithText& setFloatAttr(std::string_view key, float v);
  float getFloatAttr(std::string_view key) const;
  bool containsFloatAttr(std::string_view key) const;
  SpriteWithText& removeFloatAttr(std::string_view key);
  SpriteWithText& clearFloatAttr();
  // A missing text reads none; contained means present and not empty.
  SpriteWithText& setStrAttr(std::string_view key, std::string_view v);
  std::optional<std::string> getStrAttr(std::string_view key) const;
  bool containsStrAttr(std::string_view key) const;
  SpriteWithText& removeStrAttr(std::string_view key);
  SpriteWithText& clearStrAttr();

  // Back to the base state: the manager's base colour, no value, no attributes but "x" and "y".
  SpriteWithText& clear();

  // "swt(x;y", "->value", ".CERTVAL:n", ".RO", ".CFL", ".NEG" as they apply, ")".
  std::string ToString() const;
  GridIndex getCenteredCoord(GridIndex centre) const;
  std::string getCenteredCoordAsString(GridIndex centre) const;
  // By column, then row: -1, 0 or 1; 1 for no other tile.
  int CompareTo(const eng::Component* other) const;

  SpriteWithText& setManager(SpriteBlockManager* manager);
  SpriteBlockManager* getManager() const { return manager_.get(); }

 private:
  eng::WorldText* label();
  eng::SpriteRenderer* spriteRenderer();
  void ListForCleanup();

  // The child carrying the label and the label itself, found on first use.
  eng::Handle<eng::GameObject> myTextGO_;
  eng::Handle<eng::WorldText> myLabel_;
  eng::Handle<eng::SpriteRenderer> myRenderer_;
  TileAttrMap<std::string> strAttrMap_;
  TileAttrMap<int32_t> intAttrMap_;
  TileAttrMap<float> floatAttrMap_;
  eng::Handle<SpriteBlockManager> manager_;
};

}  // namespace qm
