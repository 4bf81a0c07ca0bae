/*
 * Builds the parts of a dialog as trees of UI objects: a scaled canvas, a panel, scroll areas,
 * labels, buttons, fields, sliders, dropdowns and radio rows. A creator makes a child under the
 * given parent, adds its components, takes sizes from DialogLayoutMetrics and colours from the
 * palette or theme, and hands the pieces back to the caller. Focusable controls and scroll views
 * are also reported to an input scope when one is passed. ApplyDialogMetrics and
 * ApplyOverlayPanelMetrics later walk a built tree and resize it, telling objects apart by name
 * and component, so the names given at creation must stay in step with ApplyChildRule.
 */
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_tmp_input_caret_overlay.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/virtual_screen.h"

namespace qm {
namespace {

using Scaffold = KolvuUgUiDialogScaffold;
using kolvu_detail::AddColumn;
using kolvu_detail::FitHeight;
using kolvu_detail::Stretch;
using kolvu_detail::TopStrip;

// The palette is looked up at the moment of the call, so a control takes the colours that are
// current when it is built. Nothing in the metrics pass reads it again.
const KolvuUiPalette& Palette() { return KolvuUiStyleProvider::Current(); }
int Round(float v) { return KolvuUiTheme::RoundHalfEven(v); }

eng::RectTransform* Child(eng::RectTransform* parent, std::string name) { return eng::CreateUiObject(std::move(name), parent); }

// Returns the element already on the object if there is one, so repeated calls on one rectangle
// keep adjusting the same settings instead of adding a second element.
eng::LayoutElement* Layout(eng::RectTransform* rect) { return rect->gameObject()->GetOrAddComponent<eng::LayoutElement>(); }

// Minimum and preferred height h, not flexible; the rectangle is h high too.
void SetLayoutHeight(eng::GameObject* object, float h) {
  auto* layout = object->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(h);
  layout->SetPreferredHeight(h);
  // Callers that want another flexible height must set it after this function, as CreateLabel
  // does; set before, it would be overwritten with 0.
  layout->SetFlexibleHeight(0);
  // A parent without a layout group ignores the LayoutElement, so the rectangle itself has to
  // carry the height as well.
  if (auto* rect = eng::RectTransform::Of(object)) rect->SetSizeWithCurrentAnchors(eng::Axis::Vertical, h);
}

eng::UiImage* SolidImage(eng::RectTransform* rect, eng::Color colour) {
  auto* image = rect->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, colour);
  return image;
}

// Translates the single anchor value used by the layout groups into the two alignments a text
// needs. Anchors without a case of their own, UpperCenter among them, end up centred both ways, so
// a new anchor needs a new case here.
void Align(eng::UiText* label, eng::TextAnchor anchor) {
  switch (anchor) {
    case eng::TextAnchor::MiddleLeft: label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle); break;
    case eng::TextAnchor::MiddleRight: label->SetAlignment(eng::HorizontalAlignment::Right, eng::VerticalAlignment::Middle); break;
    case eng::TextAnchor::UpperLeft: label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Top); break;
    default: label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle); break;
  }
}

eng::UiText* AddLabel(eng::RectTransform* rect, float fontSize, eng::Color colour, eng::TextAnchor anchor) {
  auto* label = rect->gameObject()->AddComponent<eng::UiText>();
  label->SetFontSize(fontSize);
  label->SetColor(colour);
  Align(label, anchor);
  return label;
}

// A label that draws beyond its box rather than wrapping, and lets rays through.
void SingleLine(eng::UiText* label) {
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  label->SetRaycastTarget(false);
}

// Room for "100%" on one line at the body font size.
void SetPercentValueWidth(eng::LayoutElement* layout, const DialogLayoutMetrics& m) {
  // The width follows the font only above size 20, where 3.2 times the size passes 64. Size 18
  // gives 57.6 and so stays at 64, while size 24 gives 76.8.
  const float width = std::max(64.0f, 3.2f * m.BodyFontSize);
  layout->SetMinWidth(width);
  layout->SetPreferredWidth(width);
}

// CreateLabel and ApplyChildRule both ask this, which keeps the size a heading is built with equal
// to the size it gets when metrics are applied again. The match is exact and case-sensitive:
// "DialogTitle" counts as an ordinary label.
bool IsHeadingName(std::string_view name) { return name == "Header" || name == "Title" || name == "MenuTitle"; }

// An empty callback is skipped, so callers may pass none. The subscription is handed to the owner
// component, which ties it to the control and leaves the caller nothing to keep.
template <class F>
void Connect(eng::Component* owner, eng::Signal<F>& signal, std::function<void(F)> callback) {
  if (callback) owner->OwnSubscription(signal.Connect(std::move(callback)));
}

void ConfigureScrollView(eng::ScrollRect* scroll, eng::RectTransform* viewport, eng::RectTransform* content) {
  kolvu_detail::ConfigureScrollView(scroll, viewport, content, Scaffold::DialogScrollWheelSensitivity);
}

// The offsets go in the order left, right, top, bottom. They are whole numbers, so the float
// metrics are rounded first.
eng::RectOffset PanelPadding(const DialogLayoutMetrics& m) {
  const int h = Round(m.PanelPaddingHorizontal);
  return {h, h, Round(m.PanelPaddingTop), Round(m.PanelPaddingBottom)};
}

// Declared ahead because ApplyChildRule and ApplyChildRules call each other to walk down the tree.
void ApplyChildRules(eng::RectTransform* parent, const DialogLayoutMetrics& m);

// Resizes a row made by CreateRadioRow, finding its parts by the names "Toggle" and "Label"; a
// part that is absent is skipped. The row is as high as the taller of the two, so a 28 high button
// beside a 40 high label gives 40.
void ApplyRadioRowRule(eng::GameObject* row, const DialogLayoutMetrics& m) {
  const float h = std::max(m.RadioButtonSize, m.LabelRowHeight);
  SetLayoutHeight(row, h);
  if (auto* group = row->GetComponent<eng::HorizontalLayoutGroup>()) {
    group->SetChildAlignment(eng::TextAnchor::MiddleLeft);
    group->SetChildControlHeight(true);
    group->SetSpacing(m.Spacing);
  }
  if (eng::GameObject* toggle = row->FindChild("Toggle")) {
    SetLayoutHeight(toggle, m.RadioButtonSize);
    auto* layout = toggle->GetOrAddComponent<eng::LayoutElement>();
    // Width is set along with height because the button has to stay square; SetLayoutHeight covers
    // only the vertical side.
    layout->SetMinWidth(m.RadioButtonSize);
    layout->SetPreferredWidth(m.RadioButtonSize);
  }
  if (eng::GameObject* labelObject = row->FindChild("Label")) {
    SetLayoutHeight(labelObject, h);
    if (auto* label = labelObject->GetComponent<eng::UiText>()) {
      label->SetFontSize(m.RadioFontSize);
      Align(label, eng::TextAnchor::MiddleLeft);
      label->SetWordWrap(false);
    }
  }
}

// Applies every rule that fits one object and then goes on to its children. The rules are not
// exclusive: except for the two early returns, an object passes through all of them, and a later
// rule can overwrite what an earlier one set. Their order therefore matters.
void ApplyChildRule(eng::GameObject* child, const DialogLayoutMetrics& m) {
  const std::string& name = child->name();
  auto* rect = eng::RectTransform::Of(child);
  // The tree list gets the viewport height and none of the general rules below, but its children
  // are still visited.
  if (name == "TreeList") {
    SetLayoutHeight(child, m.TreeViewportHeight);
    if (rect) ApplyChildRules(rect, m);
    return;
  }
  // Both the name prefix and the horizontal group are required. Returning here keeps the walk out
  // of the row; otherwise the general label rule would replace the radio font size of its label
  // with the body size.
  if (name.starts_with("SaveKind") && child->GetComponent<eng::HorizontalLayoutGroup>()) {
    ApplyRadioRowRule(child, m);
    return;
  }
  auto* label = child->GetComponent<eng::UiText>();
  auto* button = child->GetComponent<eng::Button>();
  if (name == "Message") {
    SetLayoutHeight(child, m.MessageHeight);
    if (label) label->SetFontSize(m.BodyFontSize);
  }
  if (button) MobileUiFontScale::ApplyMenuActionButton(button, m);
  if (auto* input = child->GetComponent<eng::InputField>()) {
    SetLayoutHeight(child, m.InputFieldHeight);
    if (eng::UiText* text = input->textComponent()) text->SetFontSize(m.BodyFontSize);
  }
  if (child->GetComponent<eng::Dropdown>()) SetLayoutHeight(child, m.InputFieldHeight);
  auto* layout = child->GetComponent<eng::LayoutElement>();
  // Text inside a control usually has no LayoutElement of its own, such as the "Text" child of an
  // action button, and is passed over here. Its size belongs to the rule for the control.
  if (label && !button && layout) {
    const bool heading = IsHeadingName(name);
    const float h = heading ? m.TitleRowHeight : m.LabelRowHeight;
    layout->SetMinHeight(h);
    // A flexible height of exactly 1 marks a label that takes up spare room, so its preferred
    // height is left alone and only the minimum changes.
    if (layout->flexibleHeight() != 1) layout->SetPreferredHeight(h);
    label->SetFontSize(heading ? m.TitleFontSize : m.BodyFontSize);
    // Matches the value text of CreatePercentSlider: for a row name of "Volume" the text is
    // "VolumeValue" inside "VolumeRow". Its width depends on the font size and has to be worked
    // out again with it.
    if (name.ends_with("Value") && child->parent() && child->parent()->name().ends_with("Row")) {
      SetPercentValueWidth(layout, m);
    }
  }
  // Only a column that also fits itself to its content is respaced here. Other columns keep the
  // spacing they were built with.
  if (auto* column = child->GetComponent<eng::VerticalLayoutGroup>(); column && child->GetComponent<eng::ContentSizeFitter>()) {
    column->SetSpacing(m.Spacing);
  }
  // The name must end in "Row" as well, so other horizontal groups are not forced to the height of
  // an input field. A slider row, built with a spacing of 12, takes the metrics spacing from here
  // on.
  if (auto* row = child->GetComponent<eng::HorizontalLayoutGroup>(); row && layout && name.ends_with("Row")) {
    SetLayoutHeight(child, m.InputFieldHeight);
    row->SetSpacing(m.Spacing);
  }
  if (rect) ApplyChildRules(rect, m);
}

void ApplyChildRules(eng::RectTransform* parent, const DialogLayoutMetrics& m) {
  // The list is copied, so the loop stays valid even if a rule changes the children of the parent
  // while it runs.
  const std::vector<eng::GameObject*> children = parent->gameObject()->children();
  for (eng::GameObject* child : children) ApplyChildRule(child, m);
}

// Sets the root column first, then everything below it, and rebuilds the layout once at the end,
// so the new sizes are in force when the call returns. A null root is ignored.
void ApplyMetrics(eng::RectTransform* root, const DialogLayoutMetrics& m, bool alwaysPad) {
  if (!root) return;
  if (auto* group = root->GetComponent<eng::VerticalLayoutGroup>()) {
    group->SetSpacing(m.Spacing);
    // Without alwaysPad, a column with neither top nor bottom padding is taken as deliberately
    // flush and keeps its padding. If either is above 0, all four sides are replaced; left and
    // right padding alone do not count.
    if (alwaysPad || group->padding().top > 0 || group->padding().bottom > 0) group->SetPadding(PanelPadding(m));
  }
  ApplyChildRules(root, m);
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
}

}  // namespace

// ---- frame ----

eng::Canvas* KolvuUgUiDialogScaffold::EnsureOverlayCanvas(eng::Component* host, int sortingOrder) {
  if (!host) return nullptr;
  eng::GameObject* object = host->gameObject();
  object->GetOrAddComponent<eng::RectTransform>();
  auto* canvas = object->GetOrAddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
  canvas->SetSortingOrder(sortingOrder);
  auto* scaler = object->GetOrAddComponent<eng::CanvasScaler>();
  // Sizes in the dialogs are given in units of the reference resolution, and the scaler converts
  // them to the real screen. Changing the mode would change the meaning of every metric used below
  // this canvas.
  scaler->SetUiScaleMode(eng::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({VirtualScreenMetrics::CanvasReferenceWidth, VirtualScreenMetrics::CanvasReferenceHeight});
  scaler->SetMatchWidthOrHeight(VirtualScreenMetrics::CanvasMatchWidthOrHeight);
  // Without a raycaster the canvas is drawn but its controls receive no pointer events.
  object->GetOrAddComponent<eng::GraphicRaycaster>();
  return canvas;
}

// The panel is stretched over its parent and gets the background of the current style. Each call
// makes a new panel, unlike EnsureOverlayCanvas, which reuses what is there.
eng::RectTransform* KolvuUgUiDialogScaffold::CreatePanelRoot(eng::RectTransform* canvasTransform, std::string name) {
  eng::RectTransform* panel = Stretch(Child(canvasTransform, std::move(name)));
  auto* image = panel->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplyPanelBackground(image);
  return panel;
}

// The hub is created before the scope is attached. The scope returned is the one to pass to the
// creators below, so that their controls and scroll views are registered with it.
KolvuDialogInputScope* KolvuUgUiDialogScaffold::EnsureInputScope(eng::RectTransform* root) {
  KolvuDialogInputHub::EnsureExists();
  return KolvuDialogInputScope::Attach(root);
}

// Nests three rectangles: the root carries the ScrollRect, the viewport clips, and the content is
// a strip at the top that holds the children. Callers add their controls to the returned content,
// not to the root.
KolvuUgUiDialogScaffold::ScrollAreaResult KolvuUgUiDialogScaffold::CreateScrollArea(eng::RectTransform* parent,
                                                                                     const DialogLayoutMetrics& m,
                                                                                     std::string name,
                                                                                     bool useSettingsPadding,
                                                                                     KolvuDialogInputScope* scope) {
  eng::RectTransform* root = Stretch(Child(parent, std::move(name)));
  auto* scroll = root->gameObject()->AddComponent<eng::ScrollRect>();
  eng::RectTransform* viewport = Stretch(Child(root, "Viewport"));
  // The mask clips to the image added next, so that image has to exist even though it is not
  // shown. The panel behind remains visible through the viewport.
  viewport->gameObject()->AddComponent<eng::Mask>()->SetShowMaskGraphic(false);
  viewport->gameObject()->AddComponent<eng::UiImage>()->SetColor(KolvuUiTheme::PanelBackground);
  eng::RectTransform* content = TopStrip(Child(viewport, "Content"));
  // The column stacks the children and FitHeight lets the content grow with them; the height
  // beyond the viewport is what can be scrolled.
  auto* column = AddColumn(content, m.Spacing, eng::TextAnchor::UpperCenter, false);
  const int spacing = Round(m.Spacing);
  // Settings pages use the full panel padding. Other areas are padded only above and below, so a
  // spacing of 10 gives 0, 0, 10, 10.
  column->SetPadding(useSettingsPadding ? PanelPadding(m) : eng::RectOffset{0, 0, spacing, spacing});
  FitHeight(content);
  ConfigureScrollView(scroll, viewport, content);
  RegisterScrollRect(scope, scroll);
  return {root, scroll, content};
}

KolvuUgUiDialogScaffold::InsetScrollListResult KolvuUgUiDialogScaffold::CreateInsetScrollList(
    eng::RectTransform* parent, std::string name, const DialogLayoutMetrics& m, KolvuDialogInputScope* scope) {
  eng::RectTransform* root = Child(parent, std::move(name));
  SolidImage(root, KolvuUiTheme::FieldBackground);
  eng::RectTransform* scrollRoot = Stretch(Child(root, "Scroll"), 2, 2, 2, 2);
  auto* scroll = scrollRoot->gameObject()->AddComponent<eng::ScrollRect>();
  eng::RectTransform* viewport = Stretch(Child(scrollRoot, "Viewport"));
  // This mask clips to the rectangle and needs no graphic, so the image on the viewport is free to
  // be drawn as the backdrop of the list.
  viewport->gameObject()->AddComponent<eng::RectMask2D>();
  SolidImage(viewport, KolvuUiTheme::FieldBackground);
  eng::RectTransform* content = TopStrip(Child(viewport, "Content"));
  AddColumn(content, 2, eng::TextAnchor::UpperLeft, true);
  ConfigureScrollView(scroll, viewport, content);
  InsetScrollListResult result{root, content, scroll};
  SetInsetScrollListHeight(result, m.TreeViewportHeight);
  RegisterScrollRect(scope, scroll);
  return result;
}

// Does nothing for a result without a root. The rebuild makes the height take effect at once. For
// a list named "TreeList", the next metrics pass sets the height back to TreeViewportHeight, so a
// height of one's own must be applied after that pass.
void KolvuUgUiDialogScaffold::SetInsetScrollListHeight(const InsetScrollListResult& list, float height) {
  if (!list.Root) return;
  SetLayoutHeight(list.Root->gameObject(), height);
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(list.Root);
}

// The scope is optional throughout the creators. The null check sits here and in RegisterFocusable
// so that they can pass it on unchecked.
void KolvuUgUiDialogScaffold::RegisterScrollRect(KolvuDialogInputScope* scope, eng::ScrollRect* scrollRect) {
  if (scope) scope->RegisterScrollRect(scrollRect);
}

// For content whose column may be flush on purpose: existing zero padding at top and bottom is
// respected.
void KolvuUgUiDialogScaffold::ApplyDialogMetrics(eng::RectTransform* content, const DialogLayoutMetrics& m) {
  ApplyMetrics(content, m, false);
}

// For panels that must have the panel padding, whatever their column was built with.
void KolvuUgUiDialogScaffold::ApplyOverlayPanelMetrics(eng::RectTransform* panel, const DialogLayoutMetrics& m) {
  ApplyMetrics(panel, m, true);
}

eng::RectTransform* KolvuUgUiDialogScaffold::CreateVerticalSection(eng::RectTransform* parent, std::string name,
                                                                   const DialogLayoutMetrics& m,
                                                                   eng::TextAnchor childAlignment) {
  eng::RectTransform* section = Child(parent, std::move(name));
  AddColumn(section, m.Spacing, childAlignment, false);
  FitHeight(section);
  return section;
}

// ---- controls ----

eng::UiText* KolvuUgUiDialogScaffold::CreateLabel(eng::RectTransform* parent, std::string name,
                                                  const DialogLayoutMetrics& m, eng::FontStyle fontStyle,
                                                  eng::TextAnchor alignment) {
  // Must be read before the next line moves the name away.
  const bool heading = IsHeadingName(name);
  eng::RectTransform* rect = Child(parent, std::move(name));
  SetLayoutHeight(rect->gameObject(), heading ? m.TitleRowHeight : m.LabelRowHeight);
  // Replaces the 0 that SetLayoutHeight has just stored, so it has to follow that call. Since the
  // value is not 1, the metrics pass still updates the preferred height of the label.
  Layout(rect)->SetFlexibleHeight(-1);
  auto* label = rect->gameObject()->AddComponent<eng::UiText>();
  label->SetFontSize(heading ? m.TitleFontSize : m.BodyFontSize);
  label->SetFontStyle(fontStyle);
  Align(label, alignment);
  return label;
}

eng::UiText* KolvuUgUiDialogScaffold::CreateTitle(eng::RectTransform* parent, std::string name, std::string_view text,
                                                  const DialogLayoutMetrics& m) {
  eng::UiText* label = CreateLabel(parent, std::move(name), m, eng::FontStyle::Bold, eng::TextAnchor::MiddleCenter);
  label->SetText(text);
  label->SetColor(Palette().TitleText);
  // CreateLabel gives the title size only to the names known to IsHeadingName, so it is set here
  // for any name. The row height still depends on the name.
  label->SetFontSize(m.TitleFontSize);
  return label;
}

eng::UiText* KolvuUgUiDialogScaffold::CreateDimLabel(eng::RectTransform* parent, std::string name, std::string_view text,
                                                     const DialogLayoutMetrics& m) {
  eng::UiText* label = CreateLabel(parent, std::move(name), m, eng::FontStyle::Normal, eng::TextAnchor::MiddleCenter);
  label->SetText(text);
  label->SetColor(Palette().BodyText);
  return label;
}

eng::UiText* KolvuUgUiDialogScaffold::CreateRadioSizedLabel(eng::RectTransform* parent, std::string name,
                                                            std::string_view text, const DialogLayoutMetrics& m) {
  eng::UiText* label = CreateLabel(parent, std::move(name), m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  label->SetText(text);
  label->SetColor(KolvuUiTheme::BodyTextDim);
  label->SetFontSize(m.RadioFontSize);
  return label;
}

// The text child is built before the menu button style is applied, so the style works on a
// finished button. Registration comes last, once the control is complete.
eng::Button* KolvuUgUiDialogScaffold::CreateActionButton(eng::RectTransform* parent, std::string name,
                                                         std::string_view labelText, std::function<void()> onClick,
                                                         const DialogLayoutMetrics& m, KolvuDialogInputScope* scope) {
  eng::RectTransform* rect = Child(parent, std::move(name));
  SetLayoutHeight(rect->gameObject(), m.ButtonHeight);
  auto* image = SolidImage(rect, Palette().ButtonBackground);
  auto* button = rect->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(image);
  if (onClick) button->OwnSubscription(button->onClick.Connect(std::move(onClick)));
  eng::UiText* label = AddLabel(Stretch(Child(rect, "Text")), m.ButtonFontSize, Palette().ButtonText,
                                eng::TextAnchor::MiddleCenter);
  label->SetText(labelText);
  // The text covers the whole button and would otherwise take the pointer itself; this way the hit
  // lands on the button's image.
  label->SetRaycastTarget(false);
  MobileUiFontScale::ApplyMenuActionButton(button, m);
  RegisterFocusable(scope, button);
  return button;
}

eng::Button* KolvuUgUiDialogScaffold::CreateActionButton(eng::RectTransform* parent, std::string name,
                                                         std::function<void()> onClick, const DialogLayoutMetrics& m,
                                                         KolvuDialogInputScope* scope) {
  // The name serves as both object name and caption. The copy is needed because the caption is
  // passed as a view, and a view into the string being moved could end up empty or changed.
  const std::string label = name;
  return CreateActionButton(parent, std::move(name), label, std::move(onClick), m, scope);
}

// Changes the first text found under the button, which for an action button is its "Text" child. A
// null button, or one without text, is ignored.
void KolvuUgUiDialogScaffold::SetButtonLabel(eng::Button* button, std::string_view text) {
  if (!button) return;
  if (auto* label = button->GetComponentInChildren<eng::UiText>(true)) label->SetText(text);
}

void KolvuUgUiDialogScaffold::RegisterFocusable(KolvuDialogInputScope* scope, eng::Selectable* control) {
  if (scope) scope->RegisterFocusable(control);
}

// Label and field become separate children of the parent, one after the other, and not one
// horizontal row. A row name of "Port" gives "PortLabel" and "PortInput". The callback receives
// the raw text, so parsing and range checks are up to the caller.
std::pair<eng::UiText*, eng::InputField*> KolvuUgUiDialogScaffold::CreateIntegerField(
    eng::RectTransform* parent, std::string rowName, const DialogLayoutMetrics& m,
    std::function<void(const std::string&)> onEndEdit, KolvuDialogInputScope* scope) {
  eng::UiText* label = CreateLabel(parent, rowName + "Label", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  label->SetColor(Palette().BodyText);
  eng::RectTransform* rect = Child(parent, rowName + "Input");
  SetLayoutHeight(rect->gameObject(), m.InputFieldHeight);
  Layout(rect)->SetFlexibleHeight(-1);
  auto* image = SolidImage(rect, KolvuUiTheme::FieldBackground);
  eng::UiText* text = AddLabel(Stretch(Child(rect, "Text"), 16, 16, 8, 8), m.BodyFontSize, Palette().FieldText,
                               eng::TextAnchor::MiddleLeft);
  SingleLine(text);
  auto* input = rect->gameObject()->AddComponent<eng::InputField>();
  input->SetContentType(eng::InputField::ContentType::IntegerNumber);
  input->lineType = eng::InputField::LineType::SingleLine;
  input->SetTextComponent(text);
  input->SetTargetGraphic(image);
  KolvuUgUiStyles::ApplyInputField(input, nullptr);
  Connect<const std::string&>(input, input->onEndEdit, std::move(onEndEdit));
  RegisterFocusable(scope, input);
  return {label, input};
}

// Returns label, slider and value text in that order. The value text is left unset: the caller
// writes it at the start and again from the callback. The suffixes "Row" and "Value" are what
// ApplyChildRule looks for when it resizes the parts.
std::tuple<eng::UiText*, eng::Slider*, eng::UiText*> KolvuUgUiDialogScaffold::CreatePercentSlider(
    eng::RectTransform* parent, std::string r, const DialogLayoutMetrics& m, std::function<void(float)> onValueChanged,
    KolvuDialogInputScope* scope) {
  const KolvuUiPalette& p = Palette();
  eng::UiText* label = CreateLabel(parent, r + "Label", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  label->SetColor(p.BodyText);
  eng::RectTransform* row = Child(parent, r + "Row");
  SetLayoutHeight(row->gameObject(), m.InputFieldHeight);
  Layout(row)->SetFlexibleHeight(-1);
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  group->SetSpacing(12);
  group->SetChildControlWidth(true);
  group->SetChildControlHeight(true);
  // The slider takes the width the value text leaves.
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);

  eng::RectTransform* sliderRect = Child(row, r + "Slider");
  auto* sliderLayout = Layout(sliderRect);
  sliderLayout->SetFlexibleWidth(1);
  sliderLayout->SetMinWidth(120);
  sliderLayout->SetMinHeight(m.InputFieldHeight);
  sliderLayout->SetPreferredHeight(m.InputFieldHeight);
  SolidImage(Stretch(Child(sliderRect, "Background")), KolvuUiTheme::FieldBackground);
  eng::RectTransform* fillArea = Child(sliderRect, "Fill Area");
  // The bar fills the middle half of the slider's height, so a slider 60 high shows a bar 30 high.
  // The insets of 8 at the sides equal those of the handle's slide area, which keeps the fill and
  // the handle in step.
  fillArea->SetAnchorMin({0, 0.25f});
  fillArea->SetAnchorMax({1, 0.75f});
  fillArea->SetOffsetMin({8, 0});
  fillArea->SetOffsetMax({-8, 0});
  eng::RectTransform* fill = Stretch(Child(fillArea, "Fill"));
  SolidImage(fill, p.ButtonBackground);
  eng::RectTransform* slideArea = Stretch(Child(sliderRect, "Handle Slide Area"), 8, 8);
  eng::RectTransform* handle = Child(slideArea, "Handle");
  handle->SetSizeDelta({20, 0});
  auto* handleImage = SolidImage(handle, p.BodyText);
  auto* slider = sliderRect->gameObject()->AddComponent<eng::Slider>();
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  slider->SetTargetGraphic(handleImage);
  slider->SetMinValue(0);
  slider->SetMaxValue(100);
  // The callback gets whole percentages from 0 to 100 as floats; half way is 50, not 0.5. It is
  // connected after the range is set, so nothing raised by that setup reaches it.
  slider->SetWholeNumbers(true);
  Connect<float>(slider, slider->onValueChanged, std::move(onValueChanged));

  eng::RectTransform* valueRect = Child(row, r + "Value");
  auto* valueLayout = Layout(valueRect);
  // The same width rule is used by the metrics pass, so the slider keeps its share of the row when
  // the font size changes.
  SetPercentValueWidth(valueLayout, m);
  valueLayout->SetMinHeight(m.InputFieldHeight);
  valueLayout->SetPreferredHeight(m.InputFieldHeight);
  eng::UiText* value = AddLabel(valueRect, m.BodyFontSize, p.BodyText, eng::TextAnchor::MiddleRight);
  SingleLine(value);
  RegisterFocusable(scope, slider);
  return {label, slider, value};
}

eng::InputField* KolvuUgUiDialogScaffold::CreateTextFieldRow(eng::RectTransform* parent, std::string name,
                                                             const DialogLayoutMetrics& m, KolvuDialogInputScope* scope) {
  eng::RectTransform* rect = Child(parent, std::move(name));
  SetLayoutHeight(rect->gameObject(), m.InputFieldHeight);
  Layout(rect)->SetFlexibleHeight(-1);
  Layout(rect)->SetFlexibleWidth(1);
  eng::UiImage* border = SolidImage(rect, KolvuUiTheme::FieldBorder);
  // The inset of 2 on each side leaves the image of the root visible as a thin frame, which is how
  // the border comes about.
  eng::UiImage* background = SolidImage(Stretch(Child(rect, "Background"), 2, 2, 2, 2), Palette().FieldBackground);
  eng::RectTransform* area = Stretch(Child(rect, "TextArea"), 4, 4, 1, 1);
  // The text does not wrap and may run past its box, so long input has to be clipped here to stay
  // inside the field.
  area->gameObject()->AddComponent<eng::RectMask2D>();
  eng::UiText* text = AddLabel(Stretch(Child(area, "Text"), 6, 6), m.RadioFontSize, Palette().FieldText,
                               eng::TextAnchor::MiddleLeft);
  SingleLine(text);
  auto* input = rect->gameObject()->AddComponent<eng::InputField>();
  input->lineType = eng::InputField::LineType::SingleLine;
  input->SetTextComponent(text);
  input->SetTextViewport(area);
  input->SetTargetGraphic(background);
  KolvuTmpInputCaretOverlay::Attach(input);
  KolvuUgUiStyles::ApplyInputField(input, border);
  KolvuUgUiStyles::WireInputFieldFocusBorder(input, border);
  RegisterFocusable(scope, input);
  return input;
}

// Builds the closed face and a hidden template for the open list. Row heights are not settled
// here: call ApplyDropdownLayout with the template handed back through templateRect and the number
// of options, and again when either the options or the metrics change.
eng::Dropdown* KolvuUgUiDialogScaffold::CreateDropdown(eng::RectTransform* parent, std::string objectName,
                                                       const DialogLayoutMetrics& m,
                                                       std::function<void(int)> onValueChanged,
                                                       eng::RectTransform*& templateRect, KolvuDialogInputScope* scope) {
  eng::RectTransform* rect = Child(parent, std::move(objectName));
  // Adds the element without sizes; ApplyDropdownLayout fills them in.
  Layout(rect);
  auto* face = SolidImage(rect, KolvuUiTheme::FieldBackground);
  // The right inset of 36 keeps the caption clear of the arrow, which is 24 wide and ends 12 from
  // the edge.
  eng::UiText* caption = AddLabel(Stretch(Child(rect, "Label"), 16, 36, 6, 6), m.BodyFontSize, KolvuUiTheme::FieldText,
                                  eng::TextAnchor::MiddleLeft);
  SingleLine(caption);
  eng::RectTransform* arrow = Child(rect, "Arrow");
  arrow->SetAnchorMin({1, 0.5f});
  arrow->SetAnchorMax({1, 0.5f});
  arrow->SetPivot({1, 0.5f});
  arrow->SetSizeDelta({24, 24});
  arrow->SetAnchoredPosition({-12, 0});
  eng::UiText* arrowText = AddLabel(arrow, 0.8f * m.BodyFontSize, KolvuUiTheme::FieldText, eng::TextAnchor::MiddleCenter);
  arrowText->SetText("\u25BC");
  SingleLine(arrowText);

  eng::RectTransform* templ = Child(rect, "Template");
  templ->SetAnchorMin({0, 0});
  templ->SetAnchorMax({1, 0});
  // With its top edge as pivot and its anchors on the bottom edge of the face, the list hangs
  // downward. The offset of 2 lets it overlap the face slightly, and the height of 150 stands only
  // until ApplyDropdownLayout sets the real one.
  templ->SetPivot({0.5f, 1});
  templ->SetAnchoredPosition({0, 2});
  templ->SetSizeDelta({0, 150});
  auto* scroll = templ->gameObject()->AddComponent<eng::ScrollRect>();
  eng::RectTransform* viewport = Stretch(Child(templ, "Viewport"));
  viewport->gameObject()->AddComponent<eng::Mask>()->SetShowMaskGraphic(false);
  viewport->gameObject()->AddComponent<eng::UiImage>()->SetColor(KolvuUiTheme::FieldBackground);
  eng::RectTransform* content = TopStrip(Child(viewport, "Content"));
  eng::RectTransform* item = TopStrip(Child(content, "Item"));
  auto* itemBackground = Stretch(Child(item, "Item Background"))->gameObject()->AddComponent<eng::UiImage>();
  itemBackground->SetColor(KolvuUiTheme::FieldBackground);
  eng::UiText* itemLabel = AddLabel(Stretch(Child(item, "Item Label")), m.BodyFontSize, KolvuUiTheme::FieldText,
                                    eng::TextAnchor::MiddleLeft);
  SingleLine(itemLabel);
  auto* itemToggle = item->gameObject()->AddComponent<eng::Toggle>();
  itemToggle->SetTargetGraphic(itemBackground);
  ConfigureScrollView(scroll, viewport, content);
  // The template is only a pattern for the open list, so it is switched off before the dropdown
  // receives it.
  templ->gameObject()->SetActive(false);

  auto* dropdown = rect->gameObject()->AddComponent<eng::Dropdown>();
  dropdown->SetTargetGraphic(face);
  dropdown->SetTemplate(templ);
  dropdown->SetCaptionText(caption);
  dropdown->SetItemText(itemLabel);
  Connect<int>(dropdown, dropdown->onValueChanged, std::move(onValueChanged));
  KolvuUgUiStyles::ApplyDropdown(dropdown);
  templateRect = templ;
  RegisterFocusable(scope, dropdown);
  return dropdown;
}

void KolvuUgUiDialogScaffold::ApplyDropdownLayout(eng::Dropdown* dropdown, eng::RectTransform* templ, int optionCount,
                                                  const DialogLayoutMetrics& m) {
  if (!dropdown) return;
  const float h = MobileUiFontScale::ScaledDropdownItemHeight(m);
  auto* layout = dropdown->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(m.InputFieldHeight);
  layout->SetPreferredHeight(m.InputFieldHeight);
  // Parents that do not size their children still see the height.
  dropdown->GetComponent<eng::RectTransform>()->SetSizeWithCurrentAnchors(eng::Axis::Vertical, m.InputFieldHeight);
  if (templ) {
    // The list is as high as all its options together: 5 options at 40 give 200. A negative count
    // is treated as 0.
    templ->SetSizeWithCurrentAnchors(eng::Axis::Vertical, h * static_cast<float>(std::max(0, optionCount)));
    // Both get the height of a single item, because the content of the template holds just the one
    // pattern item.
    for (const char* path : {"Viewport/Content", "Viewport/Content/Item"}) {
      if (auto* r = eng::RectTransform::Of(templ->gameObject()->Find(path))) r->SetSizeWithCurrentAnchors(eng::Axis::Vertical, h);
    }
  }
  if (eng::UiText* caption = dropdown->captionText()) {
    caption->SetFontSize(m.BodyFontSize);
    // Half of the height left over goes above the text and half below, but at least 6 each. A
    // field of 60 with font size 24 gives 18; a field of 40 with size 32 would give 4 and so uses
    // 6.
    const float v = std::max(6.0f, (m.InputFieldHeight - m.BodyFontSize) / 2);
    Stretch(caption->rectTransform(), 16, 36, v, v);
  }
  if (eng::UiText* itemText = dropdown->itemText()) {
    // List entries are slightly smaller than the caption. A body size of 25 gives 23, and in an
    // item 50 high that leaves 13.5 above and below.
    const float size = 0.92f * m.BodyFontSize;
    itemText->SetFontSize(size);
    const float v = std::max(6.0f, (h - size) / 2);
    Stretch(itemText->rectTransform(), 12, 12, v, v);
  }
}

// The child names "Toggle" and "Label" are looked up again by ApplyRadioRowRule, which runs only
// for rows whose own name starts with "SaveKind". The button keeps a fixed square size and the
// label takes the remaining width.
KolvuUgUiDialogScaffold::RadioRowResult KolvuUgUiDialogScaffold::CreateRadioRow(eng::RectTransform* parent,
                                                                                std::string name,
                                                                                std::string_view labelText,
                                                                                eng::ToggleGroup* group,
                                                                                const DialogLayoutMetrics& m,
                                                                                KolvuDialogInputScope* scope) {
  const float s = m.RadioButtonSize;
  const float rowHeight = std::max(s, m.LabelRowHeight);
  eng::RectTransform* row = Child(parent, std::move(name));
  SetLayoutHeight(row->gameObject(), rowHeight);
  Layout(row)->SetMinWidth(0);
  Layout(row)->SetFlexibleWidth(1);
  auto* hlg = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  hlg->SetSpacing(m.Spacing);
  hlg->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  hlg->SetChildControlWidth(true);
  hlg->SetChildControlHeight(true);
  hlg->SetChildForceExpandWidth(false);
  hlg->SetChildForceExpandHeight(false);

  eng::RectTransform* toggleRect = Child(row, "Toggle");
  auto* toggleLayout = Layout(toggleRect);
  toggleLayout->SetMinWidth(s);
  toggleLayout->SetPreferredWidth(s);
  toggleLayout->SetMinHeight(s);
  toggleLayout->SetPreferredHeight(s);
  toggleLayout->SetFlexibleWidth(0);
  toggleLayout->SetFlexibleHeight(0);
  auto* ring = toggleRect->gameObject()->AddComponent<eng::UiImage>();
  ring->SetSprite(KolvuUgUiStyles::GetCircleRingSprite(64, 4));
  ring->SetPreserveAspect(true);
  ring->SetColor(KolvuUiTheme::BodyText);
  eng::RectTransform* dotRect = Child(toggleRect, "Dot");
  dotRect->SetSizeDelta({KolvuUiTheme::RadioButtonInnerDotRatio * s, KolvuUiTheme::RadioButtonInnerDotRatio * s});
  auto* dot = dotRect->gameObject()->AddComponent<eng::UiImage>();
  dot->SetSprite(KolvuUgUiStyles::GetFilledCircleSprite(64));
  dot->SetPreserveAspect(true);
  dot->SetColor(KolvuUiTheme::BodyText);
  // The dot lies over the ring and must not catch the pointer, so hits go to the ring. The label
  // lets rays through too, which leaves the ring as the part that is clicked.
  dot->SetRaycastTarget(false);
  auto* toggle = toggleRect->gameObject()->AddComponent<eng::Toggle>();
  // The toggle does no tinting of its own; ApplyRadioInteractable sets the colours, and a built-in
  // transition would interfere with them.
  toggle->SetTransition(eng::Selectable::Transition::None);
  toggle->SetTargetGraphic(ring);
  toggle->SetGraphic(dot);
  // Switched off silently before it joins the group, so building a row neither raises a change
  // event nor selects an option. The caller chooses the initial one.
  toggle->SetIsOnWithoutNotify(false);
  toggle->SetGroup(group);

  eng::RectTransform* labelRect = Child(row, "Label");
  auto* labelLayout = Layout(labelRect);
  labelLayout->SetFlexibleWidth(1);
  labelLayout->SetMinWidth(0);
  labelLayout->SetMinHeight(rowHeight);
  labelLayout->SetPreferredHeight(rowHeight);
  eng::UiText* label = AddLabel(labelRect, m.RadioFontSize, KolvuUiTheme::BodyText, eng::TextAnchor::MiddleLeft);
  label->SetText(labelText);
  SingleLine(label);
  RegisterFocusable(scope, toggle);
  return {row, toggle, label};
}

// Switches the toggle and recolours ring, dot and label together, so a disabled option looks
// disabled as a whole. Missing parts are skipped.
void KolvuUgUiDialogScaffold::ApplyRadioInteractable(const RadioRowResult& row, bool interactable) {
  const eng::Color c = interactable ? KolvuUiTheme::BodyText : KolvuUiTheme::RadioOptionDisabled;
  if (row.Toggle) {
    row.Toggle->SetInteractable(interactable);
    // The toggle returns its graphics by their general type; the cast gives null for anything that
    // is not an image, and such a graphic keeps its colour.
    if (auto* image = dynamic_cast<eng::UiImage*>(row.Toggle->targetGraphic())) image->SetColor(c);
    if (auto* image = dynamic_cast<eng::UiImage*>(row.Toggle->graphic())) image->SetColor(c);
  }
  if (row.Label) row.Label->SetColor(c);
}

}  // namespace qm
