/*
 * Builds small object trees for text in a bar and moves a line that is wider than its viewport.
 * PlaceStretched is the shared placing step; the builders combine it with AddImage and AddLabel
 * and return structs of plain pointers into the tree they made. For a scroll line the owner calls
 * SetLineWidths after Build, which sets the widths and switches scrolling on or off, and Step then
 * shifts the content within those widths. ShowEdges trades the full band for a narrower view
 * between the two zones. The tooltip is sized separately, by FitToText, once its label has text.
 */
#include "src/bars/bar_text_line.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rounding.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/foundation/mobile_ui_dpi_scale.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm {

namespace {

constexpr eng::Color kEdgeZoneTint{0, 0, 0, 0.12f};
// Nothing is seen of an image in this colour, but it can still be a raycast target, which is how
// the text input's root takes taps.
constexpr eng::Color kClear{1, 1, 1, 0};

eng::UiImage* AddImage(eng::RectTransform* rect, eng::Color colour, bool catchesPointer) {
  auto* image = rect->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, colour);
  image->SetRaycastTarget(catchesPointer);
  return image;
}

// Labels do not catch the pointer, so a tap on a zone's glyph reaches the button behind it.
eng::UiText* AddLabel(eng::RectTransform* rect) {
  auto* label = rect->gameObject()->AddComponent<eng::UiText>();
  label->SetFont(eng::Font::Default());
  label->SetRichText(false);
  label->SetRaycastTarget(false);
  return label;
}

// The values from and to are fractions of the parent's width; the zone covers the full height
// between them.
eng::RectTransform* EdgeZone(eng::RectTransform* parent, const char* name, float from, float to, const char* glyph,
                             eng::Color glyphColor, std::function<void()> step) {
  eng::RectTransform* zone = PlaceStretched(eng::CreateUiObject(name, parent), {from, 0}, {to, 1});
  eng::UiImage* image = AddImage(zone, kEdgeZoneTint, true);
  auto* button = zone->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(image);
  // The button holds the subscription, so the handler does not depend on the lifetime of the
  // struct that Build returns.
  button->OwnSubscription(button->onClick.Connect(std::move(step)));
  eng::UiText* label = AddLabel(PlaceStretched(eng::CreateUiObject("Glyph", zone), {0, 0}, {1, 1}));
  label->SetText(glyph);
  label->SetFontSize(MobileUiFontScale::ScaledTmpFontSize(22));
  label->SetColor(glyphColor);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  zone->gameObject()->SetActive(false);
  return zone;
}

// Anchored to the left edge over the full height, pivot on the left midline, at position 0.
eng::RectTransform* LeftAnchored(eng::RectTransform* rect) {
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({0, 1});
  rect->SetPivot({0, 0.5f});
  rect->SetAnchoredPosition({0, 0});
  // Both anchors lie at x = 0, so the x part is the width itself, a mere 1 until SetLineWidths
  // runs, while 0 in y means the parent's full height.
  rect->SetSizeDelta({1, 0});
  return rect;
}

}  // namespace

eng::RectTransform* PlaceStretched(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax, float left,
                                   float bottom, float right, float top) {
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetOffsetMin({left, bottom});
  // Insets are given as positive distances inwards, but the maximum offset counts outwards, hence
  // the sign change. Between full anchors in a parent 200 wide, a left and right inset of 8 leave
  // a width of 184.
  rect->SetOffsetMax({-right, -top});
  return rect;
}

BarScrollLine BarScrollLine::Build(eng::RectTransform* parent, const Style& style) {
  BarScrollLine line;
  // Both zones capture their own copy of step, so the Style may be a temporary. An empty function
  // makes a tap do nothing.
  line.leftZone = EdgeZone(parent, "ScrollLeftZone", 0, GameMessageBarTextFit::EdgeZoneWidthPercent, "\u2039",
                           style.glyphColor, [step = style.step] {
                             if (step) step(false);
                           });
  line.scrollRt = PlaceStretched(eng::CreateUiObject("ReadOnlyScroll", parent), {0, 0}, {1, 1});
  line.scroll = line.scrollRt->gameObject()->AddComponent<eng::ScrollRect>();
  // Scrolling starts off and Step refuses to move until SetLineWidths has turned it on.
  line.scroll->horizontal = false;
  line.scroll->vertical = false;
  line.scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  line.scroll->scrollSensitivity = 50;
  line.scroll->inertia = false;
  line.viewport = PlaceStretched(eng::CreateUiObject("Viewport", line.scrollRt), {0, 0}, {1, 1});
  AddImage(line.viewport, kClear, style.viewportCatchesPointer);
  line.viewport->gameObject()->AddComponent<eng::RectMask2D>();
  line.content = LeftAnchored(eng::CreateUiObject("Content", line.viewport));
  line.labelRt = LeftAnchored(eng::CreateUiObject("ReadOnlyLabel", line.content));
  line.label = AddLabel(line.labelRt);
  line.scroll->SetViewport(line.viewport);
  line.scroll->SetContent(line.content);
  line.rightZone = EdgeZone(parent, "ScrollRightZone", 1 - GameMessageBarTextFit::EdgeZoneWidthPercent, 1, "\u203a",
                            style.glyphColor, [step = style.step] {
                              if (step) step(true);
                            });
  // The zones are inactive already; this call is what applies the side inset to the scroll view.
  line.ShowEdges(false, style.insetWithoutEdges);
  return line;
}

void BarScrollLine::ShowEdges(bool show, float insetWithoutEdges) {
  if (leftZone) leftZone->gameObject()->SetActive(show);
  if (rightZone) rightZone->gameObject()->SetActive(show);
  if (!scrollRt) return;
  const float edge = GameMessageBarTextFit::EdgeZoneWidthPercent;
  if (show) {
    // With an edge fraction of 0.1 the view would run from 0.1 to 0.9 of the band. The inset is
    // not used here, since the zones already keep the text off the sides.
    PlaceStretched(scrollRt, {edge, 0}, {1 - edge, 1});
  } else {
    PlaceStretched(scrollRt, {0, 0}, {1, 1}, insetWithoutEdges, 0, insetWithoutEdges, 0);
  }
}

void BarScrollLine::SetLineWidths(float labelWidth, float contentWidth, bool scrolling) {
  if (!Complete()) return;
  scroll->horizontal = scrolling;
  // The floor of 1 keeps an empty text or a negative measurement from giving a rect without width.
  labelRt->SetSizeWithCurrentAnchors(eng::Axis::Horizontal, std::max(1.0f, labelWidth));
  content->SetSizeWithCurrentAnchors(eng::Axis::Horizontal, std::max(1.0f, contentWidth));
  // An offset left from a longer text could lie beyond the end of the new one, so x returns to the
  // start; y is kept.
  content->SetAnchoredPosition({0, content->anchoredPosition().y});
  scroll->StopMovement();
}

bool BarScrollLine::Step(bool forward) {
  if (!Complete() || !scroll->horizontal) return false;
  const float view = viewport->rect().width;
  const float overflow = std::max(0.0f, content->rect().width - view);
  // An overflow of up to one unit counts as fitting, so rounding in the measured widths does not
  // cause a tiny step.
  if (overflow <= 1) return false;
  const eng::Vec2 at = content->anchoredPosition();
  const float stepped = at.x + (forward ? -1 : 1) * GameMessageBarTextFit::ScrollStepNormalized * view;
  // The range runs from -overflow, the end of the text, to 0, its start. With a view of 200,
  // content of 260 and a step of a quarter, going forward gives -50, then -100 clamped to -60; a
  // third step changes nothing and returns false.
  const float x = std::clamp(stepped, -overflow, 0.0f);
  content->SetAnchoredPosition({x, at.y});
  scroll->StopMovement();
  return x != at.x;
}

BarTextInput BarTextInput::Build(eng::RectTransform* parent, const Names& names, float rootInset, float textInset,
                                 eng::Color caretColor) {
  BarTextInput field;
  field.root = PlaceStretched(eng::CreateUiObject(names.root, parent), {0, 0}, {1, 1}, rootInset, 0, rootInset, 0);
  eng::UiImage* target = AddImage(field.root, kClear, true);
  field.textArea = PlaceStretched(eng::CreateUiObject(names.textArea, field.root), {0, 0}, {1, 1});
  // Clips text that is longer than the field, so it does not draw past the sides of the bar.
  field.textArea->gameObject()->AddComponent<eng::RectMask2D>();
  field.text = AddLabel(PlaceStretched(eng::CreateUiObject("Text", field.textArea), {0, 0}, {1, 1}, textInset, 0, textInset, 0));
  field.placeholder =
      AddLabel(PlaceStretched(eng::CreateUiObject("Placeholder", field.textArea), {0, 0}, {1, 1}, textInset, 0, textInset, 0));
  field.placeholder->SetFontStyle(eng::FontStyle::Italic);
  field.input = field.root->gameObject()->AddComponent<eng::InputField>();
  field.input->SetTargetGraphic(target);
  field.input->SetTextViewport(field.textArea);
  field.input->SetTextComponent(field.text);
  field.input->SetPlaceholder(field.placeholder);
  field.input->SetCharacterLimit(255);
  field.input->lineType = eng::InputField::LineType::SingleLine;
  field.input->customCaretColor = true;
  field.input->caretColor = caretColor;
  // The caret follows the screen's scale but is at least 2 wide: a scale of 1 gives 2 and a scale
  // of 2.6 gives 3.
  field.input->caretWidth = std::max(2, static_cast<int>(eng::RoundHalfEven(MobileUiDpiScale::ComputeScale())));
  field.input->caretBlinkRate = 0.85f;
  field.input->selectionColor = {0.35f, 0.55f, 0.95f, 0.35f};
  return field;
}

BarInfoTooltip BarInfoTooltip::Build(eng::RectTransform* parent, const std::string& name, eng::Color background,
                                     bool wordWrap) {
  BarInfoTooltip tip;
  tip.root = eng::CreateUiObject(name, parent);
  tip.root->gameObject()->layer = 5;
  tip.root->SetSizeDelta({280, 40});
  // The background takes no pointer input, so the box does not block what it hangs over.
  AddImage(tip.root, background, false);
  auto* outline = tip.root->gameObject()->AddComponent<eng::Outline>();
  outline->SetEffectColor(KolvuUiTheme::ButtonBorder);
  outline->SetEffectDistance({1, -1});
  eng::RectTransform* labelRt = PlaceStretched(eng::CreateUiObject("Label", tip.root), {0, 0}, {1, 1}, 8, 6, 8, 6);
  tip.label = labelRt->gameObject()->AddComponent<eng::UiText>();
  // The shared style comes first so that the colour, wrapping and size set below it have the last
  // word.
  GameMessageBarTextFit::ApplyBaseTextStyle(tip.label);
  tip.label->SetRaycastTarget(false);
  tip.label->SetColor(KolvuUiTheme::ButtonText);
  tip.label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Top);
  tip.label->SetWordWrap(wordWrap);
  tip.label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  tip.label->SetAutoSize(false);
  tip.label->SetFontSize(GameMessageBarTextFit::RepresentationTooltipFontSize());
  tip.root->gameObject()->SetActive(false);
  return tip;
}

void BarInfoTooltip::FitToText(eng::RectTransform* root, eng::UiText* label, float maxWidth) {
  if (!root || !label) return;
  label->SetFontSize(GameMessageBarTextFit::RepresentationTooltipFontSize());
  // Measured on one line first; a wrapping text wider than the cap wraps inside it.
  label->ForceMeshUpdate();
  // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires: a
  // cap of 120 makes both bounds 120. With a cap of 280, a text 300 wide asks for 324 and gets
  // 280.
  const float width = std::clamp(label->preferredWidth() + 24, std::min(160.0f, maxWidth), maxWidth);
  root->SetSizeDelta({width, root->sizeDelta().y});
  // The label has to take on the new width before it is measured again, because its preferred
  // height depends on where the lines wrap.
  eng::Canvas::ForceUpdateCanvases();
  label->ForceMeshUpdate();
  // The 12 matches the label's insets of 6 above and below. A text 50 high gives 62; one 15 high
  // gives 27, which is raised to 32.
  root->SetSizeDelta({width, std::max(label->preferredHeight() + 12, 32.0f)});
}

}  // namespace qm
