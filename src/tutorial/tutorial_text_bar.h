#pragma once

// The two bars the tutorial talks through, laid over the play screen under the upper menu's
// canvas: the top one near the top of the layout column, the bottom one low on it. Both show rich
// text, shrink it to fit (between the scaled sizes 9 and 18), follow the screen when it turns, and
// are kept, hidden, between tutorial runs. A highlight (<mark>) keeps the label's own colour for
// its text whatever colour the mark has, so highlighted words stay legible.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/object.h"

namespace eng {
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class VirtualScreenRect;

class TutorialRichText {
 public:
  // Every <mark=v>text</mark> becomes <mark=v><color=#RRGGBB>text</color></mark> in fontColor;
  // a mark without a closing tag stays as written.
  static std::string KeepStandardFontInsideMark(std::optional<std::string_view> text, eng::Color fontColor);
  // "#RRGGBB", alpha dropped.
  static std::string ColorToTmpHex(eng::Color color);
};

class TutorialTextBarLayout {
 public:
  static constexpr float HorizontalFromFraction = 0.03f;
  static constexpr float HorizontalToFraction = 0.97f;

  // Spans the bar over the column's 3..97 % and the canvas height's from..to %.
  static void Apply(eng::RectTransform* barRect, float fromYPercent, float toYPercent,
                    const VirtualScreenRect& virtualScreen);
};

class TutorialTextBarTextFit {
 public:
  static void Apply(eng::UiText* label, float fontSizeMaxBase, float fontSizeMinBase);
};

// What both bars do; each kind is its own component, found again by its type.
class TutorialTextBarBase : public eng::Component {
 public:
  static constexpr float FontSizeMaxBase = 18;
  static constexpr float FontSizeMinBase = 9;
  static constexpr eng::Color BarColor{0.92f, 0.97f, 1.0f, 0.96f};

  // Shows the bar with the text (none counts as empty).
  void ShowText(std::optional<std::string_view> text);
  // Active, in front of its siblings, laid out.
  void Show();
  // Empties the label; the bar stays shown or hidden.
  void ClearText();
  // Empties the label and hides the bar.
  void Hide();
  bool IsShown() const;
  eng::UiText* Label() const { return label; }
  eng::RectTransform* BarRect() const { return barRect; }

  void Update() override;

 protected:
  // The bar of type T under the upper menu's canvas, found or built, laid out and in front; null
  // without a dispatcher or a canvas.
  template <class T>
  static T* EnsureBarOn(DispatcherScript* dispatcher);

  virtual float FromYPercent() const = 0;
  virtual float ToYPercent() const = 0;

 private:
  // The upper menu's first canvas (or one above it), as a rectangle.
  static eng::RectTransform* FindMenuCanvasRect(const DispatcherScript& dispatcher);
  void Build();
  void Layout();

  DispatcherScript* dispatcher = nullptr;
  eng::UiText* label = nullptr;
  eng::RectTransform* barRect = nullptr;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
};

class TutorialTextBarController final : public TutorialTextBarBase {
 public:
  static constexpr std::string_view ObjectName = "TutorialTextBar";
  static TutorialTextBarController* EnsureOn(DispatcherScript* dispatcher);

 protected:
  float FromYPercent() const override { return 79; }
  float ToYPercent() const override { return 91; }
};

class TutorialTextBarBottomController final : public TutorialTextBarBase {
 public:
  static constexpr std::string_view ObjectName = "TutorialTextBarBottom";
  static TutorialTextBarBottomController* EnsureOn(DispatcherScript* dispatcher);

 protected:
  float FromYPercent() const override { return 14; }
  float ToYPercent() const override { return 29; }
};

}  // namespace qm
