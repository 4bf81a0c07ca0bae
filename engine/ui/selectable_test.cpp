/*
 * Drives the UI controls with scripted mouse input and checks their state, signals and geometry.
 * The base fixture adds an event system with its input module; tests build controls on the shared
 * canvas, script input or call setters, step frames and then read the result. Signals are
 * collected in vectors, so the number and order of events are compared as well as their values.
 * The dropdown tests extend the fixture with a complete template hierarchy, because opening a
 * dropdown copies that template.
 */
#include "engine/ui/selectable.h"

#include <vector>

#include "engine/input/input.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_text.h"
#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

// The input member is initialised before the constructor body runs, so the input system exists by
// the time the event system and its module are added.
class WidgetTest : public UiTest {
 protected:
  WidgetTest() {
    GameObject* es = GameObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
  }
  // The world rectangle's centre is passed unchanged as a pointer position. The component's object
  // must have a RectTransform.
  static Vec2 Centre(const Component* c) { return c->GetComponent<RectTransform>()->worldRect().center(); }
  // Runs three frames after scripting the tap, so press, release and click have been handled on
  // return and callers can check the outcome at once.
  void Tap(Vec2 at) {
    input.script().Tap(at);
    h.StepFrames(3);
  }
  // Puts the control on the same object as its image, which both receives the pointer and shows
  // the tint. Pass image to read the fade colour later.
  template <class T>
  T* Control(const std::string& name, Vec2 size, Vec2 topLeft, UiImage** image = nullptr) {
    UiImage* g = Solid(name, canvasRect, size, topLeft);
    if (image) *image = g;
    T* control = g->gameObject()->AddComponent<T>();
    control->SetTargetGraphic(g);
    return control;
  }

  InputSystem input{h.engine()};
  EventSystem* system;
};

TEST_F(WidgetTest, ColourTintFollowsTheStateOverTheFadeDuration) {
  UiImage* image = nullptr;
  auto* button = Control<Button>("Button", {200, 100}, {0, 0}, &image);
  ColorBlock colors;
  colors.highlightedColor = {1, 0, 0, 1};
  colors.pressedColor = {0, 1, 0, 1};
  colors.selectedColor = {0, 0, 1, 1};
  colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  // With a multiplier of 1 the tint equals the state colour exactly, so the finished fades can be
  // compared with EXPECT_EQ.
  colors.colorMultiplier = 1;
  // Two steps of 0.1 s make up one whole fade, which gives a check at the midpoint and one at the
  // end.
  colors.fadeDuration = 0.2f;
  button->SetColors(colors);
  EXPECT_EQ(image->fadeColor(), colors.normalColor);

  // The fade advances in the frame it starts (by that frame's time), like any frame step.
  input.script().MoveMouse(Centre(button));
  h.Step(0.1);
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
  // Green goes from 1 (white) to 0 (red): 1 - 0.1 / 0.2 = 0.5.
  EXPECT_NEAR(image->fadeColor().g, 0.5f, 1e-4);  // half way to red
  h.Step(0.1);
  EXPECT_EQ(image->fadeColor(), colors.highlightedColor);

  Tap(Centre(button));
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Selected);  // the press selected it
  h.StepFrames(20);
  EXPECT_EQ(image->fadeColor(), colors.selectedColor);

  // Disabled takes precedence over the other states, so it shows although the pointer still rests
  // on the button after the tap.
  button->SetInteractable(false);
  h.StepFrames(20);
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
  EXPECT_EQ(image->fadeColor(), colors.disabledColor);
  EXPECT_FALSE(Selectable::IsUsable(button));
  button->SetInteractable(true);
  EXPECT_TRUE(Selectable::IsUsable(button));
  // The interactable flag is true again here, so only the inactive object makes the button
  // unusable.
  button->gameObject()->SetActive(false);
  EXPECT_FALSE(Selectable::IsUsable(button));
  // Null is a valid argument and counts as unusable.
  EXPECT_FALSE(Selectable::IsUsable(nullptr));
}

// Covers the group's rule in both modes: start-up, switching by tap, switching silently, and
// finally turning the last toggle off.
TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  GameObject* holder = GameObject::Create("Group", canvasRect->gameObject());
  auto* group = holder->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> events;
  for (int i = 0; i < 3; ++i) {
    std::string name = "T";
    name += std::to_string(i);
    Toggle* t = Control<Toggle>(name, {100, 100}, {150.0f * static_cast<float>(i), 0});
    t->SetGraphic(Solid("Check", t, {20, 20}));
    // A new toggle is on by default. Turning it off before it joins leaves the group with none on,
    // which is the case its start has to resolve.
    t->SetIsOnWithoutNotify(false);
    t->SetGroup(group);
    // The toggle keeps the subscription. Events are recorded as index and sign, so toggle 2
    // turning on reads "2+"; i is captured by value because it changes with the loop.
    t->OwnSubscription(t->onValueChanged.Connect([&events, i](bool on) {
      std::string event = std::to_string(i);
      event.push_back(on ? '+' : '-');
      events.push_back(event);
    }));
    toggles.push_back(t);
  }
  h.Step();  // the group's start turns the first on
  EXPECT_TRUE(toggles[0]->isOn());
  // The group's start turns the toggle on with notification, so listeners hear of it.
  EXPECT_EQ(events, (std::vector<std::string>{"0+"}));

  events.clear();
  Tap(Centre(toggles[2]));
  // The toggle that goes off reports before the one that goes on.
  EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
  EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[2]}));
  // The check mark is shown and hidden through its fade alpha; its object stays active.
  EXPECT_EQ(toggles[2]->graphic()->fadeColor().a, 1);
  EXPECT_EQ(toggles[0]->graphic()->fadeColor().a, 0);

  // Without switch-off, clicking the one that is on leaves it on (and reports it on again).
  events.clear();
  Tap(Centre(toggles[2]));
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_EQ(events, (std::vector<std::string>{"2+"}));
  events.clear();
  // The silent setter still enforces the group's rule: toggle 2 goes off, and its own signal is
  // held back too.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(toggles[2]->isOn());

  // With switch-off allowed, the last toggle that is on may go off and leave the group empty.
  group->allowSwitchOff = true;
  events.clear();
  toggles[1]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(events, (std::vector<std::string>{"1-"}));
}

TEST_F(WidgetTest, SliderClampsRoundsAndFollowsThePointer) {
  RectTransform* rect = Box("Slider", canvasRect, {400, 40}, {100, 100});  // x 100..500
  rect->gameObject()->AddComponent<UiImage>();
  auto* slider = rect->gameObject()->AddComponent<Slider>();
  // The fill area covers the whole slider and the fill lies inside it, so the fill's right anchor
  // is the normalised value directly.
  RectTransform* fill = Stretch(CreateUiObject("Fill", Stretch(CreateUiObject("Fill Area", rect))));
  RectTransform* area = Stretch(CreateUiObject("Handle Slide Area", rect));
  RectTransform* handle = CreateUiObject("Handle", area);
  // The handle is 20 wide, so at value 10 it covers x 130 to 150, and the press at 300 later on
  // lands on the bare track.
  handle->SetSizeDelta({20, 0});
  handle->gameObject()->AddComponent<UiImage>();
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  // The range and rounding are set before the listener is connected, so none of this setup appears
  // in the recorded values.
  slider->SetMinValue(0);
  slider->SetMaxValue(100);
  slider->SetWholeNumbers(true);
  std::vector<float> values;
  auto sub = slider->onValueChanged.Connect([&](float v) { values.push_back(v); });

  slider->SetValue(42.5f);  // halves to even
  EXPECT_FLOAT_EQ(slider->value(), 42);
  // Out of range input is clamped to the maximum and reported as 100, not as 250.
  slider->SetValue(250);
  EXPECT_FLOAT_EQ(slider->value(), 100);
  slider->SetValueWithoutNotify(10);
  // The silent change to 10 is missing from the list, yet the visuals below have moved to it.
  EXPECT_EQ(values, (std::vector<float>{42, 100}));
  // Normalised, 10 in the range 0 to 100 is 0.1. The handle's centre is therefore at 100 + 0.1 *
  // 400 = 140.
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.1f);
  EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.1f);
  EXPECT_FLOAT_EQ(handle->worldRect().center().x, 140);

  // A press on the track jumps there; a drag follows without a threshold.
  values.clear();
  const float y = rect->worldRect().center().y;
  input.script().Drag({300, y}, {400, y}, 2);
  h.StepFrames(5);
  // The press at x = 300 gives (300 - 100) / 400 = 0.5, so 50. The two drag steps reach 350 and
  // 400, which give 62.5 and 75.
  EXPECT_EQ(values, (std::vector<float>{50, 62, 75}));  // 62.5 rounds to even
}

TEST_F(WidgetTest, ScrollbarShowsAndDrivesTheScrollPosition) {
  // No viewport is assigned below, so this 300 x 400 rectangle is itself the window onto the
  // content.
  RectTransform* root = Box("Scroll", canvasRect, {300, 400}, {0, 0});
  auto* scroll = root->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  RectTransform* content = CreateUiObject("Content", root);
  // Anchors and pivot at the top edge make anchoredPosition.y the distance scrolled down: 0 shows
  // the top of the content.
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 1600});
  scroll->SetContent(content);
  RectTransform* track = Box("Track", canvasRect, {20, 400}, {300, 0});
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  // Bottom to top matches the vertical scroll position, where 1 is the top and 0 the bottom.
  bar->SetDirection(Scrollbar::Direction::BottomToTop);
  RectTransform* handle = Stretch(CreateUiObject("Handle", track));
  handle->gameObject()->AddComponent<UiImage>();
  bar->SetHandleRect(handle);
  scroll->SetVerticalScrollbar(bar);
  h.Step();
  // The handle's size is the visible share, 400 / 1600 = 0.25. At value 1 it fills the top quarter
  // of the track, from 0.75 to 1.
  EXPECT_FLOAT_EQ(bar->size(), 0.25f);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.75f);

  scroll->SetVerticalNormalizedPosition(0.5f);
  h.Step();
  // 1600 - 400 = 1200 units are hidden, so half way is 600.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);

  // Setting the bar moves the content at once, through its signal; no frame is stepped before the
  // check.
  bar->SetValue(0);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1200);
  // Content that grows is clamped back into view in the same frame's layout pass.
  content->SetSizeDelta({0, 800});
  h.Step();
  // Only 800 - 400 = 400 units are hidden now, so the offset of 1200 is pulled back to 400, and
  // the bar shows 400 / 800 = 0.5.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400);
  EXPECT_FLOAT_EQ(bar->size(), 0.5f);
}

// A dropdown built like the dialog toolkit's: caption, inactive template with an item toggle.
class DropdownTest : public WidgetTest {
 protected:
  // Builds the hierarchy from the outside in and steps one frame at the end, so each test begins
  // with a closed, started dropdown showing its first option.
  DropdownTest() {
    UiImage* face = Solid("Dropdown", canvasRect, {400, 80}, {100, 300});
    dropdown = face->gameObject()->AddComponent<Dropdown>();
    dropdown->SetTargetGraphic(face);
    caption = Stretch(CreateUiObject("Label", face))->gameObject()->AddComponent<UiText>();
    dropdown->SetCaptionText(caption);
    RectTransform* templ = CreateUiObject("Template", face);
    // Anchored to the face's bottom edge with the pivot at its own top, the list hangs below the
    // face and overlaps it by 2 units.
    templ->SetAnchorMin({0, 0});
    templ->SetAnchorMax({1, 0});
    templ->SetPivot({0.5f, 1});
    templ->SetSizeDelta({0, 300});
    templ->SetAnchoredPosition({0, 2});
    auto* scroll = templ->gameObject()->AddComponent<ScrollRect>();
    RectTransform* viewport = Stretch(CreateUiObject("Viewport", templ));
    viewport->gameObject()->AddComponent<UiImage>();
    viewport->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
    RectTransform* content = CreateUiObject("Content", viewport);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 50});
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    RectTransform* item = CreateUiObject("Item", content);
    item->SetAnchorMin({0, 1});
    item->SetAnchorMax({1, 1});
    item->SetPivot({0.5f, 1});
    item->SetSizeDelta({0, 50});
    auto* toggle = item->gameObject()->AddComponent<Toggle>();
    UiImage* background = Stretch(CreateUiObject("Item Background", item))->gameObject()->AddComponent<UiImage>();
    toggle->SetTargetGraphic(background);
    auto* itemLabel = Stretch(CreateUiObject("Item Label", item))->gameObject()->AddComponent<UiText>();
    dropdown->SetItemText(itemLabel);
    dropdown->SetTemplate(templ);
    // The template is switched off once it is complete, because only its copies are meant to be
    // seen.
    templ->gameObject()->SetActive(false);
    dropdown->AddOptions({"Zero", "One", "Two", "Three"});
    // Connected after the options are added, so setup is not recorded. Members are destroyed in
    // reverse order, so sub goes before the vector its listener writes to.
    sub = dropdown->onValueChanged.Connect([this](int v) { values.push_back(v); });
    h.Step();
  }
  // Looks a row of the open list up by its generated name, such as "Item 2: Two". The result is
  // null when there is no such row; i must be a valid option index because the option's text is
  // part of the name.
  GameObject* Item(int i) {
    return dropdown->gameObject()->Find("Dropdown List/Viewport/Content/Item " + std::to_string(i) + ": " +
                                         dropdown->options()[static_cast<size_t>(i)].text);
  }

  Dropdown* dropdown;
  UiText* caption;
  std::vector<int> values;
  Subscription sub;
};

TEST_F(DropdownTest, OpensACopyOfTheTemplateAndChoosesAnItem) {
  EXPECT_EQ(caption->text(), "Zero");
  Tap(Centre(dropdown));
  ASSERT_TRUE(dropdown->IsExpanded());
  EXPECT_FALSE(dropdown->templateRect()->gameObject()->activeSelf());  // the template itself stays
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(Item(i), nullptr) << i;
    EXPECT_EQ(Item(i)->GetComponentInChildren<UiText>()->text(), dropdown->options()[static_cast<size_t>(i)].text);
    EXPECT_EQ(Item(i)->GetComponent<Toggle>()->isOn(), i == 0);
  }
  // Items stack down from the top; the list shrinks to the 4 x 50 the options need.
  RectTransform* list = dropdown->gameObject()->FindChild("Dropdown List")->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(list->rect().height, 200);
  // Item 2 has two rows of 50 above it, so its top is 100 below the top of the list.
  EXPECT_FLOAT_EQ(Item(2)->GetComponent<RectTransform>()->worldRect().yMax(), list->worldRect().yMax() - 100);
  // It lies above everything: an item takes the ray even over a canvas ordered 20000.
  RectTransform* topRect = CreateUiObject("Top", static_cast<GameObject*>(nullptr));
  topRect->gameObject()->AddComponent<Canvas>()->SetSortingOrder(20000);
  topRect->gameObject()->AddComponent<GraphicRaycaster>();
  Solid("Cover", topRect, {1080, 1920});
  // The label is hit before the background because it is the later sibling and, in this setup,
  // still takes rays.
  EXPECT_EQ(system->RaycastAll(Centre(Item(2)->GetComponent<RectTransform>())).front().gameObject->name(), "Item Label");

  Tap(Centre(Item(2)->GetComponent<RectTransform>()));
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(caption->text(), "Two");
  EXPECT_EQ(values, (std::vector<int>{2}));
}

TEST_F(DropdownTest, AnOutsideTapClosesWithoutAChoice) {
  Tap(Centre(dropdown));
  ASSERT_TRUE(dropdown->IsExpanded());
  Tap({1000, 100});
  EXPECT_FALSE(dropdown->IsExpanded());
  // The full closing also removes the blocker object that catches taps outside the list.
  EXPECT_EQ(h.Find("Blocker"), nullptr);
  EXPECT_TRUE(values.empty());
}

TEST_F(DropdownTest, ValueSettersAndOptions) {
  dropdown->SetValueWithoutNotify(3);
  EXPECT_EQ(caption->text(), "Three");
  // 9 is clamped to the last index, 3, which is already the value, so no signal is raised.
  dropdown->SetValue(9);  // clamped
  EXPECT_EQ(dropdown->value(), 3);
  EXPECT_TRUE(values.empty());
  dropdown->SetValue(1);
  EXPECT_EQ(values, (std::vector<int>{1}));
  // The value stays 1 when the options are replaced, and the caption takes the new text at that
  // index.
  dropdown->SetOptions({{"A"}, {"B"}});
  EXPECT_EQ(caption->text(), "B");
  dropdown->ClearOptions();
  EXPECT_EQ(caption->text(), "");
  EXPECT_EQ(dropdown->value(), 0);

  // A template without an item toggle cannot open.
  dropdown->AddOptions({"x"});
  // The caption lies outside the template's item, so no Toggle can be found for it.
  dropdown->SetItemText(caption);
  // Quiet mode covers only the expected warning; the log check below still finds it.
  Log::SetQuiet(true);
  dropdown->Show();
  Log::SetQuiet(false);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "the template needs a Toggle item"));
}

TEST_F(WidgetTest, CloningCopiesSettingsAndPointsReferencesAtTheCopies) {
  UiImage* image = nullptr;
  auto* toggle = Control<Toggle>("Original", {100, 100}, {0, 0}, &image);
  // Colour, interactable flag, height and position all differ from their defaults, so a setting
  // that was not copied would show.
  image->SetColor({1, 0, 0, 1});
  UiImage* check = Solid("Check", toggle, {10, 10});
  toggle->SetGraphic(check);
  toggle->SetInteractable(false);
  toggle->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(33);
  toggle->GetComponent<RectTransform>()->SetAnchoredPosition({5, -7});
  CloneMap map;
  GameObject* copy = CloneUiObject(*toggle->gameObject(), canvasRect->gameObject(), &map);
  auto* copied = copy->GetComponent<Toggle>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, toggle);
  EXPECT_EQ(map.Find(toggle), copied);
  EXPECT_FALSE(copied->interactable());
  // Both references must point into the copy. If they still led to the original's graphics,
  // tinting the copy would colour the original.
  EXPECT_EQ(copied->targetGraphic(), copy->GetComponent<UiImage>());
  EXPECT_EQ(copied->graphic(), copy->FindChild("Check")->GetComponent<UiImage>());
  EXPECT_EQ(copy->GetComponent<UiImage>()->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(copy->GetComponent<LayoutElement>()->preferredHeight(), 33);
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{5, -7}));
  // The cloner copies the rect transform ahead of the other components and skips it in its main
  // loop; a second one here would mean that skip had failed.
  EXPECT_EQ(copy->GetComponents<RectTransform>().size(), 1u);
}

TEST_F(WidgetTest, EventTriggerRaisesPointerSignals) {
  UiImage* zone = Solid("Zone", canvasRect, {200, 200});
  auto* trigger = zone->gameObject()->AddComponent<EventTrigger>();
  std::vector<std::string> got;
  auto a = trigger->onPointerEnter.Connect([&](PointerEventData&) { got.push_back("enter"); });
  auto b = trigger->onPointerDown.Connect([&](PointerEventData& e) { got.push_back(e.pointerId == -1 ? "down(mouse)" : "down"); });
  auto c = trigger->onPointerExit.Connect([&](PointerEventData&) { got.push_back("exit"); });
  Tap(Centre(zone));
  // The pointer stays inside the zone after the tap, so exit comes only with this move. Up and
  // click are raised too but have no listener here.
  input.script().MoveMouse({900, 100});
  h.StepFrames(2);
  EXPECT_EQ(got, (std::vector<std::string>{"enter", "down(mouse)", "exit"}));
}

}  // namespace
}  // namespace eng::test
