/*
 * Keeps a tile's state in attribute maps and mirrors part of it on screen: the value goes to a
 * text label on a child object, the colour to a sprite renderer. Both components are looked up on
 * first use and cached in handles, and every setter still works on the maps when they are absent.
 * Colour and value changes also report the tile's coordinates to its manager. The attributes "x"
 * and "y" and the manager therefore have to be set before the first setValue or setColor whose
 * change should be listed.
 */
#include "src/puzzle/board/sprite_with_text.h"

#include <cmath>

#include "engine/world/renderer.h"
#include "engine/world/world_text.h"
#include "src/puzzle/board/sprite_block_manager.h"

namespace qm {

namespace {

// This is -2^31, which a float holds exactly. A float stored with this same value reads like a
// missing one, so only containsFloatAttr tells the two apart.
constexpr float kMissingFloat = -2147483648.0f;

bool SameColor(eng::Color a, eng::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

// Searches the direct children in order and takes the first one with a WorldText; deeper
// descendants are not visited. A failed search caches nothing, so a label added later is still
// found by the next call.
eng::WorldText* SpriteWithText::label() {
  if (!myLabel_) {
    for (eng::GameObject* child : gameObject()->children()) {
      if (auto* text = child->GetComponent<eng::WorldText>()) {
        myTextGO_ = child;
        myLabel_ = text;
        text->SetRichText(true);
        break;
      }
    }
  }
  return myLabel_.get();
}

eng::SpriteRenderer* SpriteWithText::spriteRenderer() {
  if (!myRenderer_) myRenderer_ = gameObject()->GetComponent<eng::SpriteRenderer>();
  return myRenderer_.get();
}

// Does nothing without a manager. The entry is a coordinate pair, not a pointer to the tile, so a
// tile lacking "x" or "y" is listed with NULL_VALUE in that place.
void SpriteWithText::ListForCleanup() {
  if (SpriteBlockManager* manager = manager_.get()) manager->AddToCleanup({getX(), getY()});
}

SpriteWithText& SpriteWithText::setText(std::string_view text) {
  if (eng::WorldText* l = label()) l->SetText(text);
  return *this;
}

std::string SpriteWithText::getText() {
  const eng::WorldText* l = label();
  return l ? l->text() : std::string();
}

SpriteWithText& SpriteWithText::setColor(eng::Color c) {
  if (eng::SpriteRenderer* r = spriteRenderer()) r->SetColor(c);
  if (eng::WorldText* l = label()) l->SetColor(getOppositeColor(c));
  // The comparison is exact and includes alpha, so a colour differing from the base only in alpha
  // lists the tile too.
  if (const SpriteBlockManager* manager = manager_.get(); manager && !SameColor(c, manager->getBaseColor())) {
    ListForCleanup();
  }
  return *this;
}

eng::Color SpriteWithText::getColor() {
  const eng::SpriteRenderer* r = spriteRenderer();
  return r ? r->color() : eng::Color{};
}

eng::Color SpriteWithText::getOppositeColor(eng::Color c) {
  // Alpha is not counted. Mid grey (0.5, 0.5, 0.5) sums to exactly 1.5, which is not above the
  // limit, so its label is white.
  return c.r + c.g + c.b > 1.5f ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1};
}

SpriteWithText& SpriteWithText::setValue(int32_t v) {
  // Storing the sentinel would make hasValue() true for a tile whose value reads as missing, so it
  // is turned into a removal. That path does not list the tile.
  if (v == NULL_VALUE) return removeValue();
  ListForCleanup();
  setIntAttr(KEY_VALUE, v);
  return setText(std::to_string(v));
}

SpriteWithText& SpriteWithText::removeValue() {
  removeIntAttr(KEY_VALUE);
  return setText("");
}

SpriteWithText& SpriteWithText::setIntAttr(std::string_view key, int32_t v) {
  intAttrMap_.Set(key, v);
  return *this;
}

int32_t SpriteWithText::getIntAttr(std::string_view key) const {
  const int32_t* v = intAttrMap_.Find(key);
  // setIntAttr does not filter NULL_VALUE, so a result equal to it may also be a stored number;
  // containsIntAttr decides.
  return v ? *v : NULL_VALUE;
}

bool SpriteWithText::containsIntAttr(std::string_view key) const { return intAttrMap_.Find(key) != nullptr; }

SpriteWithText& SpriteWithText::removeIntAttr(std::string_view key) {
  intAttrMap_.Remove(key);
  return *this;
}

SpriteWithText& SpriteWithText::clearIntAttr() {
  const int32_t* x = intAttrMap_.Find(KEY_X);
  const int32_t* y = intAttrMap_.Find(KEY_Y);
  // Find returns pointers into the map, which Clear() invalidates, so the numbers are copied out
  // first. A coordinate that was absent stays absent afterwards.
  const std::optional<int32_t> keptX = x ? std::optional(*x) : std::nullopt;
  const std::optional<int32_t> keptY = y ? std::optional(*y) : std::nullopt;
  intAttrMap_.Clear();
  if (keptX) setIntAttr(KEY_X, *keptX);
  if (keptY) setIntAttr(KEY_Y, *keptY);
  return *this;
}

SpriteWithText& SpriteWithText::setFloatAttr(std::string_view key, float v) {
  floatAttrMap_.Set(key, v);
  return *this;
}

float SpriteWithText::getFloatAttr(std::string_view key) const {
  const float* v = floatAttrMap_.Find(key);
  return v ? *v : kMissingFloat;
}

bool SpriteWithText::containsFloatAttr(std::string_view key) const { return floatAttrMap_.Find(key) != nullptr; }

SpriteWithText& SpriteWithText::removeFloatAttr(std::string_view key) {
  floatAttrMap_.Remove(key);
  return *this;
}

SpriteWithText& SpriteWithText::clearFloatAttr() {
  floatAttrMap_.Clear();
  return *this;
}

SpriteWithText& SpriteWithText::setStrAttr(std::string_view key, std::string_view v) {
  strAttrMap_.Set(key, std::string(v));
  return *this;
}

std::optional<std::string> SpriteWithText::getStrAttr(std::string_view key) const {
  const std::string* v = strAttrMap_.Find(key);
  return v ? std::optional(*v) : std::nullopt;
}

bool SpriteWithText::containsStrAttr(std::string_view key) const {
  const std::string* v = strAttrMap_.Find(key);
  // A stored empty string counts as not contained here, yet getStrAttr still returns it as a
  // present, empty text.
  return v && !v->empty();
}

SpriteWithText& SpriteWithText::removeStrAttr(std::string_view key) {
  strAttrMap_.Remove(key);
  return *this;
}

SpriteWithText& SpriteWithText::clearStrAttr() {
  strAttrMap_.Clear();
  return *this;
}

SpriteWithText& SpriteWithText::clear() {
  // Passing the base colour itself makes the comparison in setColor come out equal, so resetting
  // does not list the tile again. Without a manager the colour stays as it is.
  if (const SpriteBlockManager* manager = manager_.get()) setColor(manager->getBaseColor());
  // clearIntAttr would drop the number but leave its digits on the label; removeValue blanks the
  // label as well.
  removeValue();
  clearFloatAttr();
  clearIntAttr();
  return clearStrAttr();
}

// The flags are tested by presence, not by number: "readonly" set to 0 still prints ".RO". A
// read-only tile at (2, 3) with value 5 gives "swt(2;3->5.RO)".
std::string SpriteWithText::ToString() const {
  std::string text = "swt(" + std::to_string(getX()) + ";" + std::to_string(getY());
  if (hasValue()) text += "->" + std::to_string(getValue());
  if (containsIntAttr(KEY_CERTAIN_VALUE)) text += ".CERTVAL:" + std::to_string(getIntAttr(KEY_CERTAIN_VALUE));
  if (containsIntAttr(KEY_READONLY)) text += ".RO";
  if (containsIntAttr(KEY_CONFLICT)) text += ".CFL";
  if (containsIntAttr(KEY_NEGATIV)) text += ".NEG";
  return text + ")";
}

GridIndex SpriteWithText::getCenteredCoord(GridIndex centre) const {
  // Wrapping, as the grid's index steps do: attributes may hold any integer.
  auto minus = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  };
  // A tile at (1, 4) seen from centre (2, 2) gives (-1, 2). With "x" missing, NULL_VALUE minus 1
  // wraps to 2147483647.
  return {minus(getX(), centre.x), minus(getY(), centre.y)};
}

std::string SpriteWithText::getCenteredCoordAsString(GridIndex centre) const {
  const GridIndex d = getCenteredCoord(centre);
  return "(" + std::to_string(d.x) + "," + std::to_string(d.y) + ")";
}

int SpriteWithText::CompareTo(const eng::Component* other) const {
  const auto* tile = dynamic_cast<const SpriteWithText*>(other);
  if (!tile) return 1;
  // Compares instead of subtracting, since a difference involving NULL_VALUE could overflow. Tile
  // (1, 9) comes before (2, 0) because the column decides first.
  auto order = [](int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
  const int byX = order(getX(), tile->getX());
  return byX != 0 ? byX : order(getY(), tile->getY());
}

// Only stores the link: changes made before it are not listed afterwards, and the colour is left
// alone.
SpriteWithText& SpriteWithText::setManager(SpriteBlockManager* manager) {
  manager_ = manager;
  return *this;
}

}  // namespace qm
