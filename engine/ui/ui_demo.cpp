/*
 * Builds a complete demo screen in code: a canvas with one panel, whose vertical layout stacks a
 * title, a scrolling list, buttons, size toggles, a slider, a dropdown, a text field and a status
 * line. Small helpers create the rectangles, fills, labels and layout heights. The controls are
 * stored in the returned UiDemo as they are made. Their signals are connected at the very end,
 * once the status label exists, so the values set during construction are not reported.
 */
#include "engine/ui/ui_demo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"

namespace eng {
namespace {

constexpr Color kPanel{0.102f, 0.157f, 0.251f, 1};
constexpr Color kField{0.071f, 0.110f, 0.176f, 1};
constexpr Color kButton{206 / 255.0f, 227 / 255.0f, 151 / 255.0f, 1};
constexpr Color kButtonText{0.165f, 0.165f, 0.165f, 1};
constexpr Color kText{0.92f, 0.92f, 0.92f, 1};
constexpr Color kDim{0.78f, 0.78f, 0.80f, 1};
// The font size for labels that don't ask for another.
constexpr float kBody = 40;

// A soft rounded square (radius r) or, with r = side / 2, a circle.
std::shared_ptr<Sprite> ShapeSprite(int side, float radius, float border) {
  const float s = static_cast<float>(side);
  return Sprite::Create(shape_raster::RoundedSquare(side, 0, radius), {0, 0, s, s}, {0.5f, 0.5f}, 100,
                        {border, border, border, border});
}

// Created on the first call and shared by all rounded fills from then on.
const std::shared_ptr<Sprite>& RoundedSprite() {
  // The border of 14 is wider than the corner radius of 12, so slicing keeps the corners
  // undistorted and stretches only the middle 32 - 2 * 14 = 4 pixels.
  static const std::shared_ptr<Sprite> sprite = ShapeSprite(32, 12, 14);
  return sprite;
}

const std::shared_ptr<Sprite>& CircleSprite() {
  // A radius of 32 is half the side of 64, which makes a full circle. It has no border because it
  // is scaled as a whole, not sliced.
  static const std::shared_ptr<Sprite> sprite = ShapeSprite(64, 32, 0);
  return sprite;
}

// Follows the parent's size, less a margin of inset on each side. The upper offset is negative
// because it is measured from the parent's top right corner.
RectTransform* Stretched(const std::string& name, Component* parent, float inset = 0) {
  RectTransform* r = CreateUiObject(name, parent);
  r->SetAnchorMin({0, 0});
  r->SetAnchorMax({1, 1});
  r->SetOffsetMin({inset, inset});
  r->SetOffsetMax({-inset, -inset});
  return r;
}

// Gives the rectangle a visible graphic and returns it, so callers can use it as a control's
// target graphic or set another sprite.
UiImage* Fill(RectTransform* r, Color color, bool rounded = false) {
  auto* image = r->gameObject()->AddComponent<UiImage>();
  image->SetColor(color);
  if (rounded) {
    image->SetSprite(RoundedSprite());
    image->SetType(UiImage::Type::Sliced);
  }
  return image;
}

UiText* Text(RectTransform* r, const std::string& text, Color color, HorizontalAlignment h = HorizontalAlignment::Left,
             float size = kBody) {
  auto* label = r->gameObject()->AddComponent<UiText>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetAlignment(h, VerticalAlignment::Middle);
  // Labels let the pointer through, so a tap on the text reaches the control behind it.
  label->SetRaycastTarget(false);
  return label;
}

// Minimum and preferred height are equal, so the layout does not squeeze the element below its
// height. The element is returned so that callers can add a width; an existing one is reused.
LayoutElement* Height(RectTransform* r, float height, float flexible = -1) {
  auto* e = r->gameObject()->GetOrAddComponent<LayoutElement>();
  e->SetMinHeight(height);
  e->SetPreferredHeight(height);
  e->SetFlexibleHeight(flexible);
  return e;
}

Button* MakeButton(Component* parent, const std::string& name, const std::string& text) {
  RectTransform* r = CreateUiObject(name, parent);
  auto* button = r->gameObject()->AddComponent<Button>();
  // Only the background is the target graphic, so the state tint leaves the label's colour alone.
  button->SetTargetGraphic(Fill(r, kButton, true));
  Text(Stretched("Text", r), text, kButtonText, HorizontalAlignment::Center);
  return button;
}

// Starts with expansion off in both directions, so children keep their preferred sizes; callers
// switch on what a particular row needs.
HorizontalLayoutGroup* Row(RectTransform* r, float spacing) {
  auto* group = r->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetSpacing(spacing);
  group->SetChildAlignment(TextAnchor::MiddleLeft);
  group->SetChildForceExpandHeight(false);
  group->SetChildForceExpandWidth(false);
  return group;
}

}  // namespace

UiDemo BuildUiDemo(int sortingOrder) {
  UiDemo demo;
  // Controls need an event system to receive input. One that is already current is reused, so that
  // two don't handle the same input.
  if (!EventSystem::current()) {
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<EventSystem>();
    events->AddComponent<StandaloneInputModule>();
  }
  // The cast selects the GameObject overload, as a bare nullptr would fit a Component pointer as
  // well. Without a parent this becomes a root object.
  RectTransform* root = CreateUiObject("UiDemo", static_cast<GameObject*>(nullptr));
  demo.root = root->gameObject();
  demo.canvas = root->gameObject()->AddComponent<Canvas>();
  demo.canvas->SetSortingOrder(sortingOrder);
  auto* scaler = root->gameObject()->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // All sizes below are in units of this 1080 x 1920 reference; the match of 0.5 gives width and
  // height equal weight in the scale.
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(0.5f);
  // Lets pointer rays hit the graphics of this canvas; without it the controls would get no
  // pointer events.
  root->gameObject()->AddComponent<GraphicRaycaster>();

  RectTransform* panel = Stretched("Panel", root, 40);
  Fill(panel, kPanel, true);
  auto* column = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->SetPadding({30, 30, 30, 30});
  column->SetSpacing(20);
  // Spare height is not shared out among the children, which leaves it to the list.
  column->SetChildForceExpandHeight(false);

  RectTransform* title = CreateUiObject("Title", panel);
  Height(title, 80);
  Text(title, "<b>UI demo</b>", kText, HorizontalAlignment::Center, 56);

  // The list: viewport, content growing with 40 rows, and a scrollbar on the right.
  RectTransform* list = CreateUiObject("List", panel);
  // The only panel child with a flexible height: it is at least 240 high and takes what the others
  // leave.
  Height(list, 240, 1);
  demo.list = list->gameObject()->AddComponent<ScrollRect>();
  demo.list->horizontal = false;
  demo.list->scrollSensitivity = 50;
  RectTransform* viewport = Stretched("Viewport", list);
  // Keeps 24 units free on the right: 16 for the scrollbar and a gap of 8.
  viewport->SetOffsetMax({-24, 0});
  Fill(viewport, kField);
  viewport->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = CreateUiObject("Content", viewport);
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  auto* rows = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  rows->SetPadding({8, 8, 8, 8});
  rows->SetSpacing(6);
  rows->SetChildForceExpandHeight(false);
  // The height of 0 set above is only a start; the fitter takes it from the rows: 40 * 80 + 39 * 6
  // + 2 * 8 = 3450.
  content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  demo.list->SetViewport(viewport);
  demo.list->SetContent(content);
  for (int i = 1; i <= 40; ++i) {
    RectTransform* row = CreateUiObject("Row" + std::to_string(i), content);
    Height(row, 80);
    auto* button = row->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(Fill(row, {0.16f, 0.22f, 0.33f, 1}));
    RectTransform* label = Stretched("Label", row);
    label->SetOffsetMin({24, 0});
    // Every seventh row, from 7 to 35, gets the coloured star, which also shows rich text inside a
    // list.
    Text(label, "Row " + std::to_string(i) + (i % 7 == 0 ? "  <color=#FFD24A>★ starred</color>" : ""), kText);
    demo.rows.push_back(button);
  }
  RectTransform* bar = CreateUiObject("Scrollbar", list);
  bar->SetAnchorMin({1, 0});
  bar->SetAnchorMax({1, 1});
  bar->SetPivot({1, 0.5f});
  bar->SetSizeDelta({16, 0});
  Fill(bar, kField);
  auto* scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
  // The vertical scroll position is 1 at the top, so the bar has to run upwards for the handle to
  // match it.
  scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);
  RectTransform* handle = Stretched("Handle", bar);
  scrollbar->SetTargetGraphic(Fill(handle, kButton));
  // From here on the scrollbar drives the handle's anchors along the track, replacing the full
  // stretch it was created with.
  scrollbar->SetHandleRect(handle);
  demo.list->SetVerticalScrollbar(scrollbar);

  RectTransform* buttons = CreateUiObject("Buttons", panel);
  Height(buttons, 100);
  // Expansion is switched on for this row, so the three buttons share its whole width.
  Row(buttons, 20)->SetChildForceExpandWidth(true);
  for (const char* name : {"OK", "Cancel", "Reset"}) {
    Button* b = MakeButton(buttons, name, name);
    Height(b->GetComponent<RectTransform>(), 100);
    demo.buttons.push_back(b);
  }

  RectTransform* sizes = CreateUiObject("SizeRow", panel);
  Height(sizes, 70);
  Row(sizes, 16);
  auto* group = sizes->gameObject()->AddComponent<ToggleGroup>();
  for (const char* name : {"Small", "Medium", "Large"}) {
    RectTransform* option = CreateUiObject(name, sizes);
    Height(option, 70)->SetPreferredWidth(280);
    Row(option, 14);
    RectTransform* ring = CreateUiObject("Toggle", option);
    // The toggle sits on this 56 unit ring, not on the whole option. The label beside it ignores
    // the pointer, so taps count on the ring alone.
    Height(ring, 56)->SetPreferredWidth(56);
    UiImage* ringImage = Fill(ring, kDim);
    ringImage->SetSprite(CircleSprite());
    ringImage->SetPreserveAspect(true);
    auto* toggle = ring->gameObject()->AddComponent<Toggle>();
    // The dot alone shows the state; the ring keeps its colour when hovered or pressed.
    toggle->SetTransition(Selectable::Transition::None);
    toggle->SetTargetGraphic(ringImage);
    RectTransform* dot = CreateUiObject("Dot", ring);
    dot->SetSizeDelta({28, 28});
    UiImage* dotImage = Fill(dot, kButton);
    dotImage->SetSprite(CircleSprite());
    // The dot lies over the ring's centre and must not take the tap meant for the toggle.
    dotImage->SetRaycastTarget(false);
    toggle->SetGraphic(dotImage);
    // A toggle starts on. Turned off before it joins, it cannot switch off another member or count
    // as the group's choice.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetGroup(group);
    RectTransform* label = CreateUiObject("Label", option);
    Height(label, 70)->SetPreferredWidth(200);
    Text(label, name, kText);
    demo.sizes.push_back(toggle);
  }
  // Selects Medium while construction goes on. Having one on before the group starts keeps the
  // group from choosing the first; the status line is not connected yet and stays at "Ready".
  demo.sizes[1]->SetIsOn(true);

  RectTransform* volume = CreateUiObject("VolumeRow", panel);
  Height(volume, 70);
  Row(volume, 20)->SetChildControlWidth(true);
  Height(CreateUiObject("VolumeLabel", volume), 70)->SetPreferredWidth(180);
  Text(volume->gameObject()->FindChild("VolumeLabel")->GetComponent<RectTransform>(), "Volume", kText);
  RectTransform* sliderRect = CreateUiObject("Slider", volume);
  // The slider takes the width left over: the row's width less 180 for the label, 100 for the
  // number and two gaps of 20, so 320 less.
  Height(sliderRect, 70)->SetFlexibleWidth(1);
  demo.slider = sliderRect->gameObject()->AddComponent<Slider>();
  // The inset of 24 turns the 70 unit row into a bar of 70 - 2 * 24 = 22.
  Fill(Stretched("Background", sliderRect, 24), kField, true);
  RectTransform* fillArea = Stretched("Fill Area", sliderRect, 24);
  RectTransform* fill = Stretched("Fill", fillArea);
  Fill(fill, kButton, true);
  RectTransform* slideArea = Stretched("Handle Slide Area", sliderRect);
  // 24 is half the knob's width of 48, so the knob stays inside the slider at both ends. The fill
  // area has the same inset, which puts the end of the fill under the knob's centre.
  slideArea->SetOffsetMin({24, 0});
  slideArea->SetOffsetMax({-24, 0});
  RectTransform* knob = CreateUiObject("Handle", slideArea);
  knob->SetSizeDelta({48, 0});
  UiImage* knobImage = Fill(knob, kText);
  knobImage->SetSprite(CircleSprite());
  knobImage->SetPreserveAspect(true);
  demo.slider->SetTargetGraphic(knobImage);
  demo.slider->SetFillRect(fill);
  demo.slider->SetHandleRect(knob);
  // The range has to come before the value: with the default maximum of 1, a value of 60 would be
  // clamped to 1.
  demo.slider->SetMaxValue(100);
  demo.slider->SetWholeNumbers(true);
  RectTransform* valueRect = CreateUiObject("Value", volume);
  Height(valueRect, 70)->SetPreferredWidth(100);
  demo.sliderValue = Text(valueRect, "60", kText, HorizontalAlignment::Right);
  // The number label was given "60" by hand, as its listener is connected only later. Change both
  // together.
  demo.slider->SetValueWithoutNotify(60);

  // The dropdown with its inactive template, the list opening below it.
  RectTransform* face = CreateUiObject("Colour", panel);
  Height(face, 90);
  demo.dropdown = face->gameObject()->AddComponent<Dropdown>();
  demo.dropdown->SetTargetGraphic(Fill(face, kField, true));
  RectTransform* caption = Stretched("Label", face);
  caption->SetOffsetMin({24, 0});
  // Leaves room for the arrow, which takes 60 units plus a margin of 16.
  caption->SetOffsetMax({-80, 0});
  demo.dropdown->SetCaptionText(Text(caption, "", kText));
  RectTransform* arrow = CreateUiObject("Arrow", face);
  arrow->SetAnchorMin({1, 0.5f});
  arrow->SetAnchorMax({1, 0.5f});
  arrow->SetPivot({1, 0.5f});
  arrow->SetSizeDelta({60, 60});
  arrow->SetAnchoredPosition({-16, 0});
  Text(arrow, "▼", kText, HorizontalAlignment::Center, 32);
  RectTransform* templ = CreateUiObject("Template", face);
  // Hangs the list from the face's bottom edge, pivot at its own top, with a gap of 4.
  templ->SetAnchorMin({0, 0});
  templ->SetAnchorMax({1, 0});
  templ->SetPivot({0.5f, 1});
  templ->SetSizeDelta({0, 300});
  templ->SetAnchoredPosition({0, -4});
  auto* templScroll = templ->gameObject()->AddComponent<ScrollRect>();
  templScroll->horizontal = false;
  templScroll->scrollSensitivity = 50;
  RectTransform* templView = Stretched("Viewport", templ);
  Fill(templView, kField);
  templView->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(true);
  RectTransform* templContent = CreateUiObject("Content", templView);
  templContent->SetAnchorMin({0, 1});
  templContent->SetAnchorMax({1, 1});
  templContent->SetPivot({0.5f, 1});
  // The content is as high as the single sample item, 75, which the dropdown repeats for each
  // option.
  templContent->SetSizeDelta({0, 75});
  templScroll->SetViewport(templView);
  templScroll->SetContent(templContent);
  RectTransform* item = CreateUiObject("Item", templContent);
  item->SetAnchorMin({0, 1});
  item->SetAnchorMax({1, 1});
  item->SetPivot({0.5f, 1});
  item->SetSizeDelta({0, 75});
  auto* itemToggle = item->gameObject()->AddComponent<Toggle>();
  itemToggle->SetTargetGraphic(Fill(Stretched("Item Background", item), kField));
  RectTransform* check = CreateUiObject("Item Checkmark", item);
  check->SetAnchorMin({0, 0.5f});
  check->SetAnchorMax({0, 0.5f});
  check->SetSizeDelta({20, 20});
  check->SetAnchoredPosition({30, 0});
  UiImage* checkImage = Fill(check, kButton);
  checkImage->SetSprite(CircleSprite());
  // The check mark leaves the pointer to the item's background, so a tap on it still chooses the
  // item.
  checkImage->SetRaycastTarget(false);
  itemToggle->SetGraphic(checkImage);
  RectTransform* itemLabel = Stretched("Item Label", item);
  // Starts the text at 64, clear of the check mark near x = 30.
  itemLabel->SetOffsetMin({64, 0});
  demo.dropdown->SetItemText(Text(itemLabel, "", kText));
  demo.dropdown->SetTemplate(templ);
  // Only copies of the template are shown, so it is hidden once all its parts are in place.
  templ->gameObject()->SetActive(false);
  // Added after the caption is assigned, so it shows "Red" straight away. Six items of 75 need 450
  // units, more than the template's 300, so the open list scrolls.
  demo.dropdown->AddOptions({"Red", "Green", "Blue", "Yellow", "Violet", "Orange"});

  // The text input: a framed field, the text clipped to its area, a placeholder while empty.
  RectTransform* field = CreateUiObject("NameField", panel);
  Height(field, 90);
  demo.input = field->gameObject()->AddComponent<InputField>();
  demo.input->SetTargetGraphic(Fill(field, kField, true));
  RectTransform* area = Stretched("TextArea", field);
  area->SetOffsetMin({24, 6});
  area->SetOffsetMax({-24, -6});
  // Clips the text to this area, which is inset from the frame by 24 at the sides and 6 above and
  // below.
  area->gameObject()->AddComponent<RectMask2D>();
  UiText* placeholder = Text(Stretched("Placeholder", area), "Type a name…", kDim);
  placeholder->SetFontStyle(FontStyle::Italic);
  UiText* typed = Text(Stretched("Text", area), "", kText);
  // Keeps the typed text on one line; what doesn't fit runs past the edge and is clipped there.
  typed->SetWordWrap(false);
  demo.input->SetTextComponent(typed);
  demo.input->SetPlaceholder(placeholder);
  demo.input->SetTextViewport(area);
  demo.input->SetCharacterLimit(40);
  demo.input->customCaretColor = true;
  demo.input->caretColor = kText;
  demo.input->caretWidth = 3;

  RectTransform* statusRect = CreateUiObject("Status", panel);
  Height(statusRect, 60);
  demo.status = Text(statusRect, "Ready", kDim, HorizontalAlignment::Center, 34);

  // Every control reports to the status line.
  UiText* status = demo.status;
  // Captures the label's pointer by value. The local demo is gone after the return, so a listener
  // must not hold a reference to it.
  auto report = [status](std::string text) { status->SetText(text); };
  for (size_t i = 0; i < demo.rows.size(); ++i) {
    Button* b = demo.rows[i];
    // The index is copied for each row, and 1 is added to match the row's label: index 6 reports
    // "Row 7 clicked".
    b->OwnSubscription(b->onClick.Connect([report, i] { report("Row " + std::to_string(i + 1) + " clicked"); }));
  }
  for (Button* b : demo.buttons) {
    const std::string name = b->name();
    b->OwnSubscription(b->onClick.Connect([report, name] { report(name + " pressed"); }));
  }
  for (Toggle* t : demo.sizes) {
    // The toggle's own object is called "Toggle" in all three options; the size's name is on its
    // parent.
    const std::string name = t->gameObject()->parent()->name();
    t->OwnSubscription(t->onValueChanged.Connect([report, name](bool on) {
      // A change of size raises two events, off for the old toggle and on for the new one. Only
      // the second is reported.
      if (on) report("Size: " + name);
    }));
  }
  UiText* value = demo.sliderValue;
  // The slider holds whole numbers, so the cast to int loses nothing and only drops the decimals
  // that to_string would print.
  demo.slider->OwnSubscription(
      demo.slider->onValueChanged.Connect([value](float v) { value->SetText(std::to_string(static_cast<int>(v))); }));
  Dropdown* dropdown = demo.dropdown;
  // The index is looked up in the options when the event arrives, so options replaced later are
  // reported by their new text.
  dropdown->OwnSubscription(dropdown->onValueChanged.Connect(
      [report, dropdown](int i) { report("Colour: " + dropdown->options()[static_cast<size_t>(i)].text); }));
  demo.input->OwnSubscription(demo.input->onEndEdit.Connect([report](const std::string& text) { report("Name: " + text); }));
  return demo;
}

}  // namespace eng
