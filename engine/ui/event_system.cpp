/*
 * Turns each frame's mouse and touch state into events on UI objects. EventSystem::Process runs
 * the input module, which takes the pointers one by one: raycast, hover update, then press,
 * release or drag; afterwards the selected object gets its update event. What a pointer pressed,
 * drags and hovers is kept in pointers_ between frames, under the finger id or -1 for the mouse,
 * so that a release can be matched to its press. A press ends in Release or in Cancel, and both
 * leave the pointer's press fields cleared.
 */
#include "engine/ui/event_system.h"

#include <exception>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace detail {

// Call only from inside a catch block: the bare throw raises the current exception again to read
// its message, and without one it would terminate the program.
void LogHandlerException(const GameObject& target) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("Exception in a UI event handler of '" + target.name() + "': " + what);
}

}  // namespace detail

namespace {

// Climbs from a to the first object that also holds b; for two siblings that is their parent.
// Returns null when either is null or they share no root.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  for (GameObject* x = a; x; x = x->parent()) {
    if (b && b->IsChildOf(x)) return x;
  }
  return nullptr;
}

// An inactive object counts as gone, so hiding a pressed object ends its press just as destroying
// it does.
bool Gone(const Handle<GameObject>& object) { return !object || !object->activeInHierarchy(); }

}  // namespace

// ---- EventSystem ----

EventSystem* EventSystem::current() {
  UiSystem* ui = UiSystem::Find();
  return ui ? ui->currentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
  UiSystem& ui = UiSystem::Get();
  // The first system to be enabled becomes current, and later ones leave it in place.
  if (!ui.currentEventSystem()) ui.SetCurrentEventSystem(this);
}

void EventSystem::OnDisable() {
  // Open presses are cancelled before this system gives up being current, so the handlers called
  // here can still find it.
  if (auto* module = GetComponent<StandaloneInputModule>()) module->CancelAll(*this);
  UiSystem* ui = UiSystem::Find();
  if (ui && ui->currentEventSystem() == this) ui->SetCurrentEventSystem(nullptr);
}

void EventSystem::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) return;
  if (auto* module = GetComponent<StandaloneInputModule>()) module->CancelAll(*this);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
  // Stops a select or deselect handler from changing the selection again in the middle of a
  // change, which would nest the two calls and mix up their order.
  if (selecting_) {
    Log::Warning("EventSystem: selection changed while a selection was being made; ignored");
    return;
  }
  if (selected_.get() == selected) return;
  selecting_ = true;
  BaseEventData data(this);
  ExecuteEvents::Execute(selected_.get(), data, &IDeselectHandler::OnDeselect);
  selected_ = selected;
  ExecuteEvents::Execute(selected, data, &ISelectHandler::OnSelect);
  selecting_ = false;
}

bool EventSystem::SendSubmit(GameObject* target) {
  BaseEventData data(this);
  return ExecuteEvents::Execute(target, data, &ISubmitHandler::OnSubmit);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<RaycastResult> results;
  UiSystem* ui = UiSystem::Find();
  if (!ui) return results;
  const std::vector<Canvas*> canvases = ui->DrawCanvases();
  // Canvases and their entries are both listed back to front. Walking both in reverse puts the
  // frontmost hit first, which ProcessPointer relies on when it takes hits.front().
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    const GraphicRaycaster* raycaster = canvas->GetComponent<GraphicRaycaster>();
    if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
    const std::vector<Canvas::DrawEntry>& entries = canvas->entries();
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
      const Canvas::DrawEntry& e = entries[static_cast<size_t>(i)];
      Graphic* g = e.graphic;
      if (!g->raycastTarget() || !g->isActiveAndEnabled()) continue;
      if (e.clip >= 0 && !canvas->InsideClip(e.clip, screenPoint)) continue;
      if (!g->Raycast(screenPoint)) continue;
      results.push_back({g->gameObject(), g, canvas, canvas->sortingOrder(), i, screenPoint});
    }
  }
  return results;
}

bool EventSystem::IsPointerOverGameObject() const {
  const auto* module = GetComponent<StandaloneInputModule>();
  return module && module->AnyPointerOver();
}

void EventSystem::Process() {
  if (auto* module = GetComponent<StandaloneInputModule>(); module && module->isActiveAndEnabled()) module->Process(*this);
  // Read after the module has run, so an object selected by this frame's press already gets its
  // update event in the same frame.
  if (GameObject* selected = selected_.get()) {
    BaseEventData data(this);
    ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
  }
}

// ---- StandaloneInputModule ----

void StandaloneInputModule::OnDisable() {
  // A disabled module is no longer processed and would never see the release, so its open presses
  // end here.
  if (auto* system = GetComponent<EventSystem>()) CancelAll(*system);
}

bool StandaloneInputModule::AnyPointerOver() const {
  for (const auto& [id, p] : pointers_) {
    if (p.data.pointerEnter) return true;
  }
  return false;
}

void StandaloneInputModule::CancelAll(EventSystem&) {
  for (auto& [id, p] : pointers_) {
    if (p.pressActive) Cancel(p);
  }
}

void StandaloneInputModule::Process(EventSystem& system) {
  for (const RawInputEvent& e : Input::frameEvents()) {
    // Comes before the pointers are handled, so a press that was open when focus went away cannot
    // become a click below.
    if (e.type == RawInputEvent::Type::FocusLost) CancelAll(system);
  }
  const InputSystem* input = InputSystem::Current();
  const Vec2 mouse = Input::mousePosition();
  if (input && input->simulateTouchWithMouse && Input::GetMouseButtonDown(0)) {
    for (const Touch& t : Input::touches()) {
      // With simulation on, a mouse press also appears as a touch. The touch that began at the
      // mouse position is remembered and skipped below; otherwise one click would be delivered
      // twice.
      if (t.phase == TouchPhase::Began && t.position == mouse) mouseFinger_ = t.fingerId;
    }
  }
  bool realTouch = false;
  bool mouseTouchOver = false;
  for (const Touch& t : Input::touches()) {
    const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (t.fingerId == mouseFinger_) {
      // The finger id is dropped only after the loop, so the touch is still skipped in the frame
      // in which it ends.
      mouseTouchOver = mouseTouchOver || ended;
      continue;
    }
    realTouch = true;
    ProcessPointer(system, {t.fingerId, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended,
                            t.phase == TouchPhase::Canceled},
                   {}, false);
  }
  if (mouseTouchOver) mouseFinger_ = -1;
  const auto mousePointer = pointers_.find(-1);
  const bool mousePressed = mousePointer != pointers_.end() && mousePointer->second.pressActive;
  // Real touches silence the mouse, except while a mouse press is open: that one must still reach
  // its release.
  if (!realTouch || mousePressed) {
    ProcessPointer(system, {-1, mouse, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false},
                   Input::mouseScrollDelta(), true);
  }
}

bool StandaloneInputModule::PressLost(const Pointer& p) {
  const PointerEventData& d = p.data;
  // pressTarget tells a press that hit nothing from one whose object has since been destroyed, as
  // the handle is empty in both cases.
  return (p.pressTarget && Gone(d.pointerPress)) || (d.dragging && Gone(d.pointerDrag));
}

void StandaloneInputModule::ProcessPointer(EventSystem& system, const PointerFrame& frame, Vec2 wheel, bool isMouse) {
  auto [it, created] = pointers_.try_emplace(frame.id);
  Pointer& p = it->second;
  PointerEventData& d = p.data;
  d.eventSystem = &system;
  d.pointerId = frame.id;
  d.used = false;
  // Worked out before the position is overwritten. It is zero for a new pointer or a fresh press,
  // so a jump to the press point does not count as movement.
  d.delta = created || frame.pressed ? Vec2{} : frame.position - d.position;
  d.position = frame.position;
  d.scrollDelta = wheel;
  if (p.pressActive && PressLost(p)) Cancel(p);

  const std::vector<RaycastResult> hits = system.RaycastAll(d.position);
  d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* over = d.pointerCurrentRaycast.gameObject;

  if (frame.cancelled) {
    if (p.pressActive) Cancel(p);
    HoverTo(d, nullptr);
    // Erasing the entry invalidates p and d, so nothing may use them afterwards.
    pointers_.erase(it);
    return;
  }
  // Hover is updated first, so an object receives its enter event before the press.
  HoverTo(d, over);
  if (frame.pressed) Press(system, p, over);
  // Not an alternative to the press above: a pointer that goes down and up within one frame runs
  // both and can still click.
  if (frame.released) {
    if (p.pressActive) Release(p, over);
  } else if (p.pressActive) {
    Drag(system, p);
  }
  if (isMouse && (wheel.x != 0 || wheel.y != 0) && system.sendScrollEvents) {
    ExecuteEvents::ExecuteHierarchy(over, d, &IScrollHandler::OnScroll);
  }
  // A lifted finger no longer points at anything, so its hover ends and its entry goes. The mouse
  // keeps both.
  if (frame.released && !isMouse) {
    HoverTo(d, nullptr);
    pointers_.erase(it);
  }
}

void StandaloneInputModule::Press(EventSystem& system, Pointer& p, GameObject* over) {
  PointerEventData& d = p.data;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.clickTime = Time::unscaledTime();
  // The selection is cleared unless the press lands on the selected object or inside it. This
  // precedes the down event, so a handler can select its own object there.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != system.currentSelectedGameObject()) {
    system.SetSelectedGameObject(nullptr);
  }
  GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, d, &IPointerDownHandler::OnPointerDown);
  // An object that handles clicks but not pointer-down still becomes the press target, or it could
  // never be clicked.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  d.pointerPress = pressed;
  d.rawPointerPress = over;
  // May differ from the pressed object: for a button inside a scroll view, the button takes the
  // press and the view the drag. Drag settles which of them wins.
  d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  ExecuteEvents::Execute(d.pointerDrag.get(), d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  p.pressActive = true;
  p.pressTarget = pressed != nullptr;
}

void StandaloneInputModule::Release(Pointer& p, GameObject* over) {
  PointerEventData& d = p.data;
  GameObject* press = d.pointerPress.get();
  ExecuteEvents::Execute(press, d, &IPointerUpHandler::OnPointerUp);
  // A click needs the release to be over the same click handler as the press, with the press not
  // taken over by a drag. Only when there is no click can a running drag drop.
  if (press && press == ExecuteEvents::GetEventHandler<IPointerClickHandler>(over) && d.eligibleForClick) {
    ExecuteEvents::Execute(press, d, &IPointerClickHandler::OnPointerClick);
  } else if (d.dragging && d.pointerDrag) {
    ExecuteEvents::ExecuteHierarchy(over, d, &IDropHandler::OnDrop);
  }
  d.eligibleForClick = false;
  d.pointerPress.Reset();
  d.rawPointerPress.Reset();
  if (d.dragging) ExecuteEvents::Execute(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
  d.dragging = false;
  d.pointerDrag.Reset();
  p.pressActive = false;
  p.pressTarget = false;
}

void StandaloneInputModule::Drag(EventSystem& system, Pointer& p) {
  PointerEventData& d = p.data;
  GameObject* drag = d.pointerDrag.get();
  if (!drag || !d.IsPointerMoving()) return;
  if (!d.dragging) {
    const Vec2 moved = d.position - d.pressPosition;
    const float threshold = static_cast<float>(system.pixelDragThreshold);
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
    // waits, while (6, 8) gives 100 and starts the drag. A handler can turn the check off in
    // OnInitializePotentialDrag.
    if (d.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    ExecuteEvents::Execute(drag, d, &IBeginDragHandler::OnBeginDrag);
    d.dragging = true;
  }
  // When the drag belongs to another object, the pressed one gets its up event and loses the
  // click. pressTarget is cleared with the handle, or PressLost would take the empty handle for a
  // destroyed object and cancel the drag.
  if (GameObject* press = d.pointerPress.get(); press && press != drag) {
    ExecuteEvents::Execute(press, d, &IPointerUpHandler::OnPointerUp);
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    p.pressTarget = false;
  }
  ExecuteEvents::Execute(drag, d, &IDragHandler::OnDrag);
}

// Ends a press without a click or a drop: the pressed object gets a cancel event instead of an up
// event, and a running drag still gets its end event.
void StandaloneInputModule::Cancel(Pointer& p) {
  PointerEventData& d = p.data;
  ExecuteEvents::Execute(d.pointerPress.get(), d, &IPointerCancelHandler::OnPointerCancel);
  if (d.dragging) ExecuteEvents::Execute(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerPress.Reset();
  d.rawPointerPress.Reset();
  d.pointerDrag.Reset();
  p.pressActive = false;
  p.pressTarget = false;
}

void StandaloneInputModule::HoverTo(PointerEventData& d, GameObject* target) {
  // pointerEnter is also empty when the hovered object was destroyed. Its surviving parents are
  // still in the hovered list, so they all get an exit here and may be entered afresh below.
  if (!target || !d.pointerEnter) {
    for (const Handle<GameObject>& h : d.hovered) ExecuteEvents::Execute(h.get(), d, &IPointerExitHandler::OnPointerExit);
    d.hovered.clear();
    if (!target) {
      d.pointerEnter.Reset();
      return;
    }
  }
  if (d.pointerEnter.get() == target) return;
  // Only objects below the common root get events: moving between two buttons of a panel exits one
  // and enters the other, and the panel notices nothing.
  GameObject* root = CommonRoot(d.pointerEnter.get(), target);
  for (GameObject* o = d.pointerEnter.get(); o && o != root; o = o->parent()) {
    ExecuteEvents::Execute(o, d, &IPointerExitHandler::OnPointerExit);
    std::erase_if(d.hovered, [o](const Handle<GameObject>& h) { return h.get() == o || !h; });
  }
  d.pointerEnter = target;
  for (GameObject* o = target; o && o != root; o = o->parent()) {
    ExecuteEvents::Execute(o, d, &IPointerEnterHandler::OnPointerEnter);
    d.hovered.emplace_back(o);
  }
}

}  // namespace eng
