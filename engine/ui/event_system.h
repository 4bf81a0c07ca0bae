#pragma once

// The UI event system: pointer rays into the canvases, and events to the objects they hit.
//
// Handlers are components that implement the interfaces below; they receive events only while
// enabled on an active object. An event sent to an object goes to every handler on it; a bubbling
// event goes to the first object from the hit one upwards that has a handler.
//
// Per pointer and frame (the UiEvents phase, before Updates), with the StandaloneInputModule:
//   - the topmost raycast target under the pointer is the hit (any target stops the ray);
//   - enter/exit follow the hit and its ancestors (also while pressed);
//   - press: objects that are not the selected one's select handler deselect it; pointer-down
//     bubbles from the hit; the press target is the object that took it (or the nearest click
//     handler); the drag target is the nearest drag handler above the hit;
//   - moving past pixelDragThreshold (10 px) from the press point begins a drag on the drag target;
//     the press target then gets pointer-up and loses its click (it is not the one dragging);
//   - release: pointer-up to the press target wherever the pointer is; click when released over
//     the same press target; otherwise, after a drag, drop bubbles from the hit; then end-drag;
//   - cancel (touch cancelled, focus lost, press or drag target disabled or destroyed): the press
//     target gets OnPointerCancel (no up, no click), a drag ends with end-drag;
//   - the wheel sends scroll events (bubbling from the mouse's hit) unless sendScrollEvents is off.
// Then the selected object gets OnUpdateSelected. Keys are not turned into submit or navigation
// events; widgets that read keys (the input field) do so while selected.

#include <map>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Canvas;
class EventSystem;
class Graphic;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system = nullptr) : eventSystem(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem;
  bool used = false;
  void Use() { used = true; }
};

// One ray hit; its pointers are valid during the frame it was made in.
struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the canvas that draws the graphic
  int sortingOrder = 0;
  int depth = 0;             // draw index within the canvas (higher is in front)
  Vec2 screenPosition;
  bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;

  // -1 for the mouse, the finger id for a touch.
  int pointerId = -1;
  // Screen pixels as Input reports them (origin bottom-left, y up).
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  Vec2 scrollDelta;  // wheel steps; positive y scrolls up
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Handle<GameObject> pointerEnter;
  // The object that took the press (pointer-down, else the nearest click handler).
  Handle<GameObject> pointerPress;
  // The object the press ray hit.
  Handle<GameObject> rawPointerPress;
  Handle<GameObject> pointerDrag;
  std::vector<Handle<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  double clickTime = 0;  // unscaled time of the press

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// The press ended without a release: see the cancel rule above.
class IPointerCancelHandler {
 public:
  virtual ~IPointerCancelHandler() = default;
  virtual void OnPointerCancel(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
// Sent to the selected object once per frame.
class IUpdateSelectedHandler {
 public:
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

namespace detail {
void LogHandlerException(const GameObject& target);
}  // namespace detail

class ExecuteEvents final {
 public:
  // Calls `fn` on every enabled handler on `target`; whether there was one. An exception from a
  // handler is logged with the object's name and the rest still run.
  template <class Handler, class Arg, class Data>
  static bool Execute(GameObject* target, Data& data, void (Handler::*fn)(Arg&)) {
    if (!target || target->IsDestroyed()) return false;
    const std::vector<Component*> components = target->components();
    bool handled = false;
    for (Component* c : components) {
      if (!c->isActiveAndEnabled()) continue;
      Handler* handler = dynamic_cast<Handler*>(c);
      if (!handler) continue;
      handled = true;
      try {
        (handler->*fn)(data);
      } catch (...) {
        detail::LogHandlerException(*target);
      }
    }
    return handled;
  }
  // The first object from `root` upwards with a handler.
  template <class Handler>
  static GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* o = root; o; o = o->parent()) {
      if (CanHandle<Handler>(o)) return o;
    }
    return nullptr;
  }
  // Sends the event to GetEventHandler(root); returns that object.
  template <class Handler, class Arg, class Data>
  static GameObject* ExecuteHierarchy(GameObject* root, Data& data, void (Handler::*fn)(Arg&)) {
    GameObject* target = GetEventHandler<Handler>(root);
    if (target) Execute(target, data, fn);
    return target;
  }
  template <class Handler>
  static bool CanHandle(const GameObject* object) {
    if (!object || object->IsDestroyed()) return false;
    for (Component* c : object->components()) {
      if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c)) return true;
    }
    return false;
  }
};

class EventSystem final : public Component {
 public:
  // The enabled event system, or null.
  static EventSystem* current();

  // Screen pixels a press must travel before it becomes a drag.
  int pixelDragThreshold = 10;
  // Whether the wheel sends scroll events (turn off when something else scrolls on the wheel).
  bool sendScrollEvents = true;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object, then selects the new one (null selects nothing). A call made from
  // inside a select or deselect handler is ignored with a warning.
  void SetSelectedGameObject(GameObject* selected);
  // Sends a submit event to `target`'s handlers; whether one took it.
  bool SendSubmit(GameObject* target);

  // Every raycast target under `screenPoint`, front first: canvases by sorting order (highest
  // first), then later-drawn graphics first. Masks and rect clips cut the rays.
  std::vector<RaycastResult> RaycastAll(Vec2 screenPoint) const;
  // Whether a pointer is over a UI object now.
  bool IsPointerOverGameObject() const;

  // ---- engine internals ----
  // One frame of input processing (the UI system's UiEvents hook).
  void Process();
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  friend class StandaloneInputModule;
  Handle<GameObject> selected_;
  bool selecting_ = false;
};

// Turns the frame's mouse and touches into pointer events. The mouse's primary button is pointer
// -1, which also hovers while no button is held; each real touch is a pointer by its finger id. The
// touch that Input makes from the left mouse button is recognised (it begins with the button, at
// the mouse position) and left out, so a mouse press is one pointer, not two.
class StandaloneInputModule final : public Component {
 public:
  // ---- engine internals ----
  void Process(EventSystem& system);
  // Ends every press without a release (focus lost).
  void CancelAll(EventSystem& system);
  bool AnyPointerOver() const;
  void OnDisable() override;

  // One pointer in one frame.
  struct PointerFrame {
    int id = -1;
    Vec2 position;
    bool pressed = false;    // went down this frame
    bool released = false;   // went up this frame
    bool cancelled = false;
  };

 private:
  struct Pointer {
    PointerEventData data;
    bool pressActive = false;  // between press and release / cancel
    bool pressTarget = false;  // the press went to an object (the press is lost when it goes)
  };
  void ProcessPointer(EventSystem& system, const PointerFrame& frame, Vec2 wheel, bool isMouse);
  void Press(EventSystem& system, Pointer& p, GameObject* over);
  void Release(Pointer& p, GameObject* over);
  void Drag(EventSystem& system, Pointer& p);
  void Cancel(Pointer& p);
  static void HoverTo(PointerEventData& data, GameObject* target);
  // The press or drag target went away.
  static bool PressLost(const Pointer& p);

  std::map<int, Pointer> pointers_;
  int mouseFinger_ = -1;  // finger id of the touch Input makes from the mouse, or -1
};

}  // namespace eng
