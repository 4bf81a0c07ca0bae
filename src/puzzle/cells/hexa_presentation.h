#pragma once

// How a cell object looks: the two background layers and the label coloured by the cell's visual
// state, the target bullseye, the keypad icon, a temporary colour overlay and the drawing orders.
// The cell asks for a redraw whenever its rule state changes; the redraw itself runs once, before
// the frame is rendered.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/hexa_state.h"

namespace eng {
enum class FontStyle : uint8_t;
class GameObject;
class SpriteRenderer;
class Sprite;
class WorldText;
}  // namespace eng

namespace qm {

class GameSettings;
class IFieldController;

// What drawing a cell reads of it; the cell fills it in.
struct CellView {
  eng::GameObject* object = nullptr;
  const GameSettings* settings = nullptr;
  HexaState state = HexaState::None;
  const std::string* text = nullptr;
  // On the play field, or on no field at all.
  bool onPlayField = true;
  bool onField = false;
  // On a field, and that is the keypad.
  bool onKeypad = false;
  bool locked = false;
  GameModeType gameMode = GameModeType::Vezuzazuv;
  // The game's current target requires a value.
  bool currentTargetHasRequiredValue = false;
  // The field's controller; null without one.
  const IFieldController* controller = nullptr;
  std::string_view purpose;
};

class HexaPresentation {
 public:
  static constexpr std::string_view Background1ChildName = "Background1";
  static constexpr std::string_view Background2ChildName = "Background2";
  static constexpr std::string_view TextChildName = "Text";
  static constexpr std::string_view TargetBullseyeChildName = "TargetBullseye";
  static constexpr std::string_view ChoiceIconChildName = "ChoiceIcon";

  // Keypad layers sit above the keypad background (3000).
  static constexpr int KeypadBg1SortingOrder = 3010;
  static constexpr int KeypadBg2SortingOrder = 3020;
  static constexpr int KeypadTextSortingOrder = 3030;
  static constexpr int KeypadIconSortingOrder = 3040;
  static constexpr float ChoiceIconLocalZ = -0.02f;
  // The icon's larger side measures this many cell units.
  static constexpr float ChoiceIconFillFraction = 0.55f;
  // The label's text is shrunk to fit this share of its box width: inside the cell's fill (7/8 of
  // the cell), with room for glyphs that hinting widens at small sizes.
  static constexpr float LabelFillFraction = 0.78f;

  // Finds the layers "Background1", "Background2" and "Text" below the cell object.
  void Bind(eng::GameObject& cellObject);

  eng::SpriteRenderer* Background1() const { return bg1_.get(); }
  eng::SpriteRenderer* Background2() const { return bg2_.get(); }
  eng::WorldText* Label() const { return label_.get(); }
  eng::SpriteRenderer* TargetBullseye() const { return bullseye_.get(); }
  eng::SpriteRenderer* ChoiceIcon() const { return icon_.get(); }

  bool IsVisible() const;
  // Enables or disables "Background2" only.
  void SetVisible(bool visible);

  // Draws the cell as its rule state asks.
  void Apply(const CellView& cell);
  void ApplyChoiceIcon(const CellView& cell, bool isPlayField);
  void ApplyKeypadSortingOrder(const CellView& cell);
  void AdjustSortingOrder(int delta);

  bool HasTemporaryColor() const { return hasTemporaryColor_; }
  eng::Color TemporaryColor() const { return temporaryColor_; }
  // The first call saves the current colours; every call paints the overlay.
  void SetTemporaryColor(eng::Color color);
  // Turns the overlay off and puts the saved colours back; the caller redraws.
  void ResetColor();

 private:
  friend class HexaScript;

  void ApplyBullseye(const CellView& cell, bool isPlayField);
  void ApplyTemporaryColor();
  void SetLabelText(const std::string& text, eng::FontStyle style);
  eng::SpriteRenderer* EnsureLayer(eng::Handle<eng::SpriteRenderer>& layer, std::string_view childName,
                                   int sortingOrder, eng::Color color);

  eng::GameObject* cellObject_ = nullptr;
  eng::Handle<eng::SpriteRenderer> bg1_;
  eng::Handle<eng::SpriteRenderer> bg2_;
  eng::Handle<eng::WorldText> label_;
  eng::Handle<eng::SpriteRenderer> bullseye_;
  eng::Handle<eng::SpriteRenderer> icon_;
  // The template's label size: the largest the text is drawn at.
  float labelMaxFontSize_ = 0;

  // Set while the cell waits in the redraw queue.
  bool queued_ = false;
  bool hasTemporaryColor_ = false;
  bool hasSavedOriginColor_ = false;
  eng::Color temporaryColor_{};
  eng::Color originBg1_{};
  eng::Color originBg2_{};
  eng::Color originText_{};
};

}  // namespace qm
