/*
 * Drives the event system end to end: each test builds a small object tree, scripts raw mouse or
 * touch input, steps the engine and compares what the handlers saw. Probes append to one log in
 * the fixture, so the expected vectors check the order across objects as well as the events
 * themselves. The mouse stays where the last gesture left it, so within a test a later log starts
 * from that hover state; a gesture that begins on the hovered object shows no new Enter. The
 * scroll tests add a list of buttons to the same fixture and also check the content's position.
 */
#include "engine/ui/event_system.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

// Records the events it gets as "<object>.<Event>".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IPointerCancelHandler,
              public IDropHandler,
              public ISelectHandler,
              public IDeselectHandler,
              public ISubmitHandler {
 public:
  // The log is shared by reference, so all probes of a test write into one sequence and their
  // relative order can be checked.
  explicit Probe(std::vector<std::string>& log) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }
  void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(PointerEventData&) override { Note("Exit"); }
  void OnPointerCancel(PointerEventData&) override { Note("Cancel"); }
  void OnDrop(PointerEventData&) override { Note("Drop"); }
  void OnSelect(BaseEventData&) override { Note("Select"); }
  void OnDeselect(BaseEventData&) override { Note("Deselect"); }
  void OnSubmit(BaseEventData&) override { Note("Submit"); }

 private:
  void Note(const char* what) { log_.push_back(name() + "." + what); }
  std::vector<std::string>& log_;
};

// Kept apart from Probe because having a drag handler changes the outcome: an object with one
// becomes the drag target, and its press is treated differently once the pointer moves.
class DragProbe : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  explicit DragProbe(std::vector<std::string>& log) : log_(log) {}
  void OnBeginDrag(PointerEventData&) override { log_.push_back(name() + ".BeginDrag"); }
  // Counted and not logged, so the expected logs do not depend on how many moves a drag takes.
  void OnDrag(PointerEventData&) override { ++drags; }
  void OnEndDrag(PointerEventData&) override { log_.push_back(name() + ".EndDrag"); }
  int drags = 0;

 private:
  std::vector<std::string>& log_;
};

class EventSystemTest : public UiTest {
 protected:
  EventSystemTest() {
    GameObject* es = GameObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
  }
  // The image is what the ray hits and the probe on the same object takes the events; without the
  // image the box could not be pressed.
  Probe* ProbeBox(const std::string& name, Component* parent, Vec2 size, Vec2 topLeft) {
    UiImage* image = Solid(name, parent, size, topLeft);
    return image->gameObject()->AddComponent<Probe>(log);
  }
  // The tests use this canvas-space centre directly as a screen position, which holds only while
  // one canvas unit is one screen pixel.
  static Vec2 Centre(const Component* c) { return c->GetComponent<RectTransform>()->worldRect().center(); }
  static Vec2 Centre(const GameObject* o) { return o->GetComponent<RectTransform>()->worldRect().center(); }
  void Run(int frames) { h.StepFrames(frames); }
  void Tap(Vec2 at) {
    input.script().Tap(at);
    // Several frames, so that both the press and the release have been processed when the caller
    // reads the log.
    Run(3);
  }
  // Press at `from`, then each point in turn one frame apart, release at the last.
  void Gesture(Vec2 from, const std::vector<Vec2>& path) {
    // Starting from an empty script, a path of two points takes four frames: move and press, first
    // point, second point, release.
    InputScript& s = input.script();
    RawInputEvent e;
    e.x = from.x;
    e.y = from.y;
    e.type = RawInputEvent::Type::MouseMove;
    s.At(s.frames(), e);
    e.type = RawInputEvent::Type::MouseDown;
    // The move above has just added a frame; frames() - 1 puts the press into that same frame, so
    // the pointer is already at `from` when the button goes down.
    s.At(s.frames() - 1, e);
    for (Vec2 p : path) {
      e.type = RawInputEvent::Type::MouseMove;
      e.x = p.x;
      e.y = p.y;
      s.At(s.frames(), e);
    }
    e.type = RawInputEvent::Type::MouseUp;
    // The release gets a frame of its own after the last move, so hover and drag have reached the
    // final point before it.
    s.At(s.frames(), e);
    Run(s.frames() + 1);
  }

  InputSystem input{h.engine()};
  EventSystem* system;
  std::vector<std::string> log;
};

TEST_F(EventSystemTest, ClickOnlyOnReleaseOverThePressedObject) {
  Probe* a = ProbeBox("A", canvasRect, {200, 100}, {100, 100});
  Probe* b = ProbeBox("B", canvasRect, {200, 100}, {100, 300});
  Tap(Centre(a));
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Up", "A.Click"}));

  log.clear();
  Gesture(Centre(a), {Centre(b)});  // press on A, release on B
  // The pointer-up still goes to A, which took the press. B gets neither a click nor a drop, since
  // no drag handler was involved.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Down", "A.Exit", "B.Enter", "A.Up"}));

  log.clear();
  Gesture({900, 100}, {Centre(a)});  // press on nothing, release on A
  // The mouse still rested on B from the gesture before, hence the leading exit. With no press
  // target, the release over A sends nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"B.Exit", "A.Enter"}));
}

TEST_F(EventSystemTest, ButtonsClickThroughTheirChildrenAndTheEventBubbles) {
  RectTransform* buttonRect = Box("Button", canvasRect, {300, 120}, {100, 100});
  auto* button = buttonRect->gameObject()->AddComponent<Button>();
  int clicks = 0;
  auto sub = button->onClick.Connect([&] { ++clicks; });
  UiImage* label = Solid("Label", buttonRect, {100, 50}, {10, 10});  // takes the ray; the press bubbles up
  Tap(Centre(label));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(system->currentSelectedGameObject(), button->gameObject());
  button->SetInteractable(false);
  // The selection is gone as soon as the button stops being interactable; no frame is stepped in
  // between.
  EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
  Tap(Centre(buttonRect));
  EXPECT_EQ(clicks, 1);
}

// A scroll list whose rows are buttons: 10 rows of 100 in a 400-high viewport.
class ScrollListTest : public EventSystemTest {
 protected:
  // The content hangs from the viewport's top edge by its top pivot, so anchoredPosition.y is 0 at
  // the top of the list and grows as it scrolls down, up to 1000 - 400 = 600.
  ScrollListTest() {
    RectTransform* root = Box("Scroll", canvasRect, {300, 400}, {100, 100});
    scroll = root->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // Without inertia the content stays where the pointer left it, so positions can be compared
    // exactly after the release.
    scroll->inertia = false;
    RectTransform* viewport = Stretch(CreateUiObject("Viewport", root));
    // This image is a raycast target behind the rows; it shows up as the second hit in the mask
    // test.
    viewport->gameObject()->AddComponent<UiImage>();
    viewport->gameObject()->AddComponent<RectMask2D>();
    content = CreateUiObject("Content", viewport);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 1000});
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    for (int i = 0; i < 10; ++i) {
      UiImage* row = Solid("Row" + std::to_string(i), content, {300, 100}, {0, 100.0f * static_cast<float>(i)});
      auto* button = row->gameObject()->AddComponent<Button>();
      button->SetTargetGraphic(row);
      button->OwnSubscription(button->onClick.Connect([this, i] { clicked.push_back(i); }));
      // The probe sits beside the button, so both get the row's pointer events. It also gives each
      // row a drop handler, which the drag test sees.
      row->gameObject()->AddComponent<Probe>(log);
    }
    h.Step();
  }
  ScrollRect* scroll;
  RectTransform* content;
  std::vector<int> clicked;
};

TEST_F(ScrollListTest, ADragPastTheThresholdGoesToTheScrollViewWhileARowHoldsThePress) {
  // Row1 spans 100 to 200 px below the top of the list, so this point is 150 px down and 50 px
  // from the row's upper edge.
  const Vec2 start = Centre(content->gameObject()->FindChild("Row1"));
  // 6 px: still a press on the row.
  Gesture(start, {start + Vec2{0, 6}});
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);

  // Past 10 px the scroll view drags; the row is released early and gets no click. The content
  // follows the pointer from where the drag began (60 px up), so it moves 90.
  log.clear();
  Gesture(start, {start + Vec2{0, 6}, start + Vec2{0, 60}, start + Vec2{0, 150}});
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 90);
  // Moving 60 px up leaves Row1 for Row0 and also starts the drag, which releases Row1. At the end
  // the pointer is level with the viewport's top and the content has moved 90, so it points 90 px
  // down the list, at Row0, which takes the drop.
  EXPECT_EQ(log, (std::vector<std::string>{"Row1.Down", "Row1.Exit", "Row0.Enter", "Row1.Up", "Row0.Drop"}));
  EXPECT_FALSE(scroll->isDragging());
  // The position runs from 1 at the top to 0 at the bottom over 600 px of travel, so 90 px gives
  // 0.85.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 90.0f / 600, 1e-4);

  // Dragging is clamped to the content.
  Gesture(start, {start + Vec2{0, 20}, start + Vec2{0, 2000}});
  // The drag begins at 20 px, so the pointer travels 1980 more; 90 + 1980 is far past the end and
  // stops at 600.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);

  // The flags count at once, even mid-drag.
  scroll->vertical = false;
  Gesture(start, {start + Vec2{0, -20}, start + Vec2{0, -300}});
  // With vertical scrolling on, the 280 px moved down after the drag began would have brought the
  // content back to 320.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
}

TEST_F(ScrollListTest, WheelScrollsBySensitivityUnlessScrollEventsAreOff) {
  scroll->scrollSensitivity = 50;
  input.script().MoveMouse(Centre(content->gameObject()->FindChild("Row1")));
  input.script().Scroll({0, -2});  // two steps down
  Run(2);
  // Two steps of 50 make 100. A negative wheel y scrolls down, which raises the content.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
  system->sendScrollEvents = false;
  input.script().Scroll({0, -2});
  Run(2);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
  scroll->SetVerticalNormalizedPosition(1);
  // 1 is the top of the list and 0 the bottom, the reverse of the direction in which
  // anchoredPosition.y grows.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
  scroll->SetNormalizedPosition({0, 0});
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
}

TEST_F(ScrollListTest, RaysOutsideTheMaskMissItsContent) {
  // Row 5 lies below the 400-high viewport: its rectangle is there but clipped away.
  const Vec2 hidden = Centre(content->gameObject()->FindChild("Row5"));
  // Row5 starts 500 px below the top of the list and the viewport ends at 400. Nothing else lies
  // at that point, so the list is empty.
  const std::vector<RaycastResult> hits = system->RaycastAll(hidden);
  EXPECT_TRUE(hits.empty());
  const std::vector<RaycastResult> inside = system->RaycastAll(Centre(content->gameObject()->FindChild("Row1")));
  // Content has no graphic of its own and so adds no hit between the row and the viewport.
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].gameObject->name(), "Row1");
  EXPECT_EQ(inside[1].gameObject->name(), "Viewport");
}

TEST_F(EventSystemTest, RaycastsTestHigherCanvasesFirstThenLaterGraphics) {
  RectTransform* otherRect = CreateUiObject("Other", static_cast<GameObject*>(nullptr));
  auto* other = otherRect->gameObject()->AddComponent<Canvas>();
  otherRect->gameObject()->AddComponent<GraphicRaycaster>();
  canvas->SetSortingOrder(10);
  other->SetSortingOrder(5);
  ProbeBox("Low", otherRect, {400, 400}, {0, 0});
  ProbeBox("Back", canvasRect, {300, 300}, {0, 0});
  ProbeBox("Front", canvasRect, {200, 200}, {0, 0});
  // Screen y runs up, so on a 1920-high screen this is 50 px in from the top left corner, inside
  // all three boxes.
  const Vec2 point{50, 1870};
  auto names = [&] {
    std::vector<std::string> out;
    for (const RaycastResult& r : system->RaycastAll(point)) out.push_back(r.gameObject->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Front", "Back", "Low"}));
  Tap(point);
  EXPECT_EQ(log.back(), "Front.Click");

  other->SetSortingOrder(20);
  // Raising the other canvas moves its graphic ahead of both others, while the order within the
  // first canvas stays the same.
  EXPECT_EQ(names(), (std::vector<std::string>{"Low", "Front", "Back"}));
  // A canvas without a ray caster, or a disabled one, takes no rays.
  Destroy(otherRect->GetComponent<GraphicRaycaster>());
  EXPECT_EQ(names(), (std::vector<std::string>{"Front", "Back"}));
  canvas->SetEnabled(false);
  EXPECT_TRUE(names().empty());
}

TEST_F(EventSystemTest, ATransparentRaycastTargetBlocksTheRay) {
  Probe* below = ProbeBox("Below", canvasRect, {300, 300}, {0, 0});
  RectTransform* curtainRect = CreateUiObject("Curtain", static_cast<GameObject*>(nullptr));
  curtainRect->gameObject()->AddComponent<Canvas>()->SetSortingOrder(10000);
  curtainRect->gameObject()->AddComponent<GraphicRaycaster>();
  // Alpha 0 draws no quad at all, but raycasts go by the raycast target flag and not by the
  // colour.
  UiImage* curtain = Solid("Glass", curtainRect, {1080, 1920}, {0, 0}, {1, 1, 1, 0});
  Tap(Centre(below));
  EXPECT_TRUE(log.empty());  // the glass has no handler, yet the ray stops there
  curtain->SetRaycastTarget(false);
  Tap(Centre(below));
  // The mouse has not moved since the first tap, yet Below gets its Enter only now that the glass
  // lets the ray through.
  EXPECT_EQ(log, (std::vector<std::string>{"Below.Enter", "Below.Down", "Below.Up", "Below.Click"}));
}

TEST_F(EventSystemTest, SelectionDeselectsTheOldObjectFirst) {
  Probe* a = ProbeBox("A", canvasRect, {100, 100}, {0, 0});
  Probe* b = ProbeBox("B", canvasRect, {100, 100}, {200, 0});
  system->SetSelectedGameObject(a->gameObject());
  system->SetSelectedGameObject(b->gameObject());
  system->SetSelectedGameObject(b->gameObject());
  // Selecting B a second time sends nothing: no deselect and no repeated select.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Select", "A.Deselect", "B.Select"}));
  // A press on something that is not the selected object's select handler deselects it.
  log.clear();
  Tap({900, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"B.Deselect"}));
  EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
  // Submit reports whether a handler took it.
  EXPECT_TRUE(system->SendSubmit(a->gameObject()));
  // The canvas object has no submit handler and null has no handlers at all; both report false.
  EXPECT_FALSE(system->SendSubmit(canvasRect->gameObject()));
  EXPECT_FALSE(system->SendSubmit(nullptr));
}

TEST_F(EventSystemTest, PressesAreCancelledByTouchCancelFocusLossAndAVanishingTarget) {
  Probe* a = ProbeBox("A", canvasRect, {200, 200}, {0, 0});
  const Vec2 at = Centre(a);
  InputScript& s = input.script();

  s.TouchDown(7, at, 0);
  RawInputEvent cancel;
  cancel.type = RawInputEvent::Type::TouchCancel;
  cancel.fingerId = 7;
  // One frame after the touch went down, so the press is established before it is cancelled.
  s.At(1, cancel);
  Run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Cancel", "A.Exit"}));

  log.clear();
  s.TouchDown(8, at, 0);
  Run(1);
  h.engine().BroadcastApplicationFocus(false);
  s.TouchUp(8, at, 0);
  Run(2);
  // The cancel comes from the focus loss, so the touch-up scripted afterwards finds no press and
  // sends neither Up nor Click.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Cancel", "A.Exit"}));

  // The press target deactivated while held: the press is over, so the release clicks nothing.
  log.clear();
  s.TouchDown(9, at, 0);
  Run(1);
  a->gameObject()->SetActive(false);
  Run(1);
  a->gameObject()->SetActive(true);
  s.TouchUp(9, at, 0);
  Run(2);
  // While inactive, A can receive neither a cancel nor an exit, so both are absent. Once active
  // again it is entered by the finger still held on it, then exited at the release; the lost press
  // does not come back.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Enter", "A.Exit"}));
}

TEST_F(EventSystemTest, DropGoesToTheHandlerUnderTheReleaseAfterADrag) {
  RectTransform* source = Box("Source", canvasRect, {200, 200}, {0, 0});
  source->gameObject()->AddComponent<UiImage>();
  auto* drag = source->gameObject()->AddComponent<DragProbe>(log);
  Probe* target = ProbeBox("Target", canvasRect, {200, 200}, {500, 0});
  Gesture(Centre(source), {Centre(source) + Vec2{30, 0}, Centre(target)});
  // The drop comes before the end-drag, so a drop handler runs while the drag is still open.
  EXPECT_EQ(log, (std::vector<std::string>{"Source.BeginDrag", "Target.Enter", "Target.Drop", "Source.EndDrag"}));
  // One for each of the two moves: the 30 px move passes the 10 px threshold and both begins the
  // drag and counts as its first step. The release frame has no movement and adds none.
  EXPECT_EQ(drag->drags, 2);
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
  struct Thrower : Component, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  Probe* a = ProbeBox("A", canvasRect, {200, 200}, {0, 0});
  a->gameObject()->AddComponent<Thrower>();
  // Quiet only around the tap, because the error is expected; the harness log still records it for
  // the check below.
  Log::SetQuiet(true);
  Tap(Centre(a));
  Log::SetQuiet(false);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Exception in a UI event handler of 'A': boom"));
  EXPECT_EQ(log.back(), "A.Click");
}

}  // namespace
}  // namespace eng::test
