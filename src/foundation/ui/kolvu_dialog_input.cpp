/*
 * Routes keyboard and wheel input to the dialog on top. Activating a scope pushes it on the hub's
 * stack, and the hub's Update offers each frame's input to the last scope there, which moves the
 * focus, submits, cancels or scrolls. Controls and scroll views must be registered with the scope
 * first, and their order of registration is the Tab order and the order in which views are tried.
 * Focus lives in two places, the event system's selection and the scope's own remembered control,
 * and Select writes both.
 */
#include "src/foundation/ui/kolvu_dialog_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "src/foundation/ui/kolvu_selectable_focus_ring.h"

namespace qm {
namespace {

// OnDestroy does not empty this slot, so EnsureExists relies on the handle giving null once the
// hub is gone.
eng::Handle<KolvuDialogInputHub>& HubSlot() {
  static eng::Handle<KolvuDialogInputHub> hub;
  return hub;
}

bool ApproximatelyZero(float v) { return std::fabs(v) < 1e-5f; }

// Compares by address. A handle whose object is gone gives null, which would match a null item, so
// callers reject null first.
template <class T>
bool Contains(const std::vector<eng::Handle<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [&](const eng::Handle<T>& h) { return h.get() == item; });
}

// A scroll view without a viewport of its own is measured by its own rectangle.
eng::RectTransform* ViewportOf(eng::ScrollRect* scrollRect) {
  return scrollRect->viewport() ? scrollRect->viewport() : scrollRect->GetComponent<eng::RectTransform>();
}

bool Scrollable(const eng::ScrollRect* s) { return s && s->vertical && s->content(); }

}  // namespace

// ---- hub ----

KolvuDialogInputHub* KolvuDialogInputHub::instance() { return HubSlot().get(); }

// Counts stacked handles without looking at them; a scope that is gone still counts until Update
// drops it.
bool KolvuDialogInputHub::HasActiveScope() {
  KolvuDialogInputHub* hub = instance();
  return hub && !hub->stack_.empty();
}

KolvuDialogInputHub* KolvuDialogInputHub::EnsureExists() {
  if (KolvuDialogInputHub* hub = instance()) return hub;
  eng::EventSystem* system = eng::EventSystem::current();
  eng::GameObject* host = system ? system->gameObject() : nullptr;
  if (!host) {
    host = eng::GameObject::Create("EventSystem");
    host->AddComponent<eng::EventSystem>();
    host->AddComponent<eng::StandaloneInputModule>();
  }
  KolvuDialogInputHub* hub = host->GetOrAddComponent<KolvuDialogInputHub>();
  HubSlot() = hub;
  return hub;
}

// A scope already stacked keeps its place and is not raised to the top.
void KolvuDialogInputHub::Push(KolvuDialogInputScope* scope) {
  KolvuDialogInputHub* hub = EnsureExists();
  if (!scope || Contains(hub->stack_, scope)) return;
  hub->stack_.emplace_back(scope);
  hub->SyncScrollEvents();
}

// Takes the scope out wherever it stands, so dialogs may close in any order. It uses instance()
// and not EnsureExists(), so closing a dialog never creates a hub.
void KolvuDialogInputHub::Pop(KolvuDialogInputScope* scope) {
  KolvuDialogInputHub* hub = instance();
  if (!hub || !scope) return;
  std::erase_if(hub->stack_, [&](const eng::Handle<KolvuDialogInputScope>& h) { return h.get() == scope; });
  hub->SyncScrollEvents();
}

void KolvuDialogInputHub::SyncScrollEvents() const {
  if (auto* system = GetComponent<eng::EventSystem>()) system->sendScrollEvents = stack_.empty();
}

void KolvuDialogInputHub::OnDestroy() {
  // The stack is emptied first, because SyncScrollEvents turns the event system's own scrolling
  // back on only for an empty stack.
  stack_.clear();
  SyncScrollEvents();
}

// Escape, Tab and Return each end the frame's handling, in that order, even when the scope does
// nothing with them. An arrow ends it only when the handler or a scroll view takes it; otherwise
// the wheel still gets its turn.
void KolvuDialogInputHub::Update() {
  using eng::Input;
  using eng::KeyCode;
  if (stack_.empty()) return;
  KolvuDialogInputScope* scope = stack_.back().get();
  // A top scope that is gone or disabled is dropped, and the scope below gets input from the next
  // frame on.
  if (!scope || !scope->isActiveAndEnabled()) {
    stack_.pop_back();
    SyncScrollEvents();
    return;
  }
  // The first focus waits for a frame after the activating one, so the key press that opened the
  // dialog finds nothing focused in it.
  if (scope->IsActive() && scope->HasPendingInitialFocus() && eng::Time::frameCount() != scope->ActivationFrame()) {
    scope->FocusFirst();
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    scope->InvokeCancel();
    // The cancel action may close the dialog, so the scope is not touched again in this frame.
    return;
  }
  if (Input::GetKeyDown(KeyCode::Tab)) {
    scope->MoveFocus(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift));
    return;
  }
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
    if (!scope->ShouldIgnoreSubmitKeys()) scope->TrySubmitFocused();
    return;
  }
  if (Input::GetKeyDown(KeyCode::UpArrow) &&
      (scope->TryHandleDirectionalKey(KeyCode::UpArrow) || scope->TryScrollVertical(1))) {
    return;
  }
  if (Input::GetKeyDown(KeyCode::DownArrow) &&
      (scope->TryHandleDirectionalKey(KeyCode::DownArrow) || scope->TryScrollVertical(-1))) {
    return;
  }
  // Left and right go to the handler alone; they never scroll.
  for (KeyCode key : {KeyCode::LeftArrow, KeyCode::RightArrow}) {
    if (Input::GetKeyDown(key) && scope->TryHandleDirectionalKey(key)) return;
  }
  const float wheel = Input::mouseScrollDelta().y;
  if (!ApproximatelyZero(wheel)) scope->TryScrollVertical(wheel);
}

// ---- scope ----

KolvuDialogInputScope* KolvuDialogInputScope::Attach(eng::RectTransform* root) {
  return root ? root->gameObject()->GetOrAddComponent<KolvuDialogInputScope>() : nullptr;
}

void KolvuDialogInputScope::RegisterFocusable(eng::Selectable* control) {
  // A second registration is ignored, so a control keeps its first place in the Tab order.
  if (!control || Contains(focusOrder, control)) return;
  KolvuSelectableFocusRing::Ensure(control);
  focusOrder.emplace_back(control);
}

void KolvuDialogInputScope::RegisterScrollRect(eng::ScrollRect* scrollRect) {
  if (scrollRect && !Contains(scrollRects, scrollRect)) scrollRects.emplace_back(scrollRect);
}

// Prepares for registering rebuilt content. The cancel action, the active state and the remembered
// focus stay as they are.
void KolvuDialogInputScope::ClearRegistrations() {
  focusOrder.clear();
  scrollRects.clear();
  firstFocus.Reset();
  directionalKeyHandler = nullptr;
}

void KolvuDialogInputScope::Activate() {
  if (isActive) return;
  isActive = true;
  activationFrame = eng::Time::frameCount();
  pendingInitialFocus = true;
  KolvuDialogInputHub::Push(this);
}

void KolvuDialogInputScope::Deactivate() {
  if (!isActive) return;
  // Cleared before the rest, so the second call, from OnDestroy after OnDisable, returns at once.
  isActive = false;
  pendingInitialFocus = false;
  activationFrame = -1;
  KolvuDialogInputHub::Pop(this);
  focusedSelectable.Reset();
  // The selection is cleared whichever dialog it belongs to. A dialog still open above keeps its
  // remembered control, and GetFocusedSelectable falls back on that.
  if (eng::EventSystem* system = eng::EventSystem::current()) system->SetSelectedGameObject(nullptr);
}

void KolvuDialogInputScope::OnDisable() { Deactivate(); }
void KolvuDialogInputScope::OnDestroy() { Deactivate(); }

// True just in the frame of activation: the Return that opened the dialog must not also press a
// control in it.
bool KolvuDialogInputScope::ShouldIgnoreSubmitKeys() const {
  return isActive && activationFrame == eng::Time::frameCount();
}

// The control must not be null; its game object is read here.
void KolvuDialogInputScope::Select(eng::Selectable* control) {
  focusedSelectable = control;
  if (eng::EventSystem* system = eng::EventSystem::current()) system->SetSelectedGameObject(control->gameObject());
}

void KolvuDialogInputScope::FocusFirst() {
  // Cleared even if no usable control is found, so the hub does not try again every frame.
  pendingInitialFocus = false;
  eng::Selectable* target = eng::Selectable::IsUsable(firstFocus.get()) ? firstFocus.get() : nullptr;
  for (size_t i = 0; !target && i < focusOrder.size(); ++i) {
    if (eng::Selectable::IsUsable(focusOrder[i].get())) target = focusOrder[i].get();
  }
  if (target) Select(target);
}

void KolvuDialogInputScope::InvokeCancel() {
  if (onCancel) onCancel();
}

bool KolvuDialogInputScope::TryHandleDirectionalKey(eng::KeyCode key) {
  return directionalKeyHandler && directionalKeyHandler(key);
}

eng::Selectable* KolvuDialogInputScope::GetFocusedSelectable() const {
  if (eng::EventSystem* system = eng::EventSystem::current()) {
    if (eng::GameObject* selected = system->currentSelectedGameObject()) {
      for (const auto& control : focusOrder) {
        if (control && control->gameObject() == selected) return control.get();
      }
    }
  }
  return focusedSelectable.get();
}

// Walks the Tab order from the focused control, skipping unusable ones, for at most n steps. With
// four controls of which 1 and 3 are unusable, going forward from 0 passes 1 and takes 2; from 2
// it passes 3 and wraps to 0. With no focus, the first step lands on the first control, or on the
// last in reverse.
void KolvuDialogInputScope::MoveFocus(bool reverse) {
  const int n = static_cast<int>(focusOrder.size());
  if (n == 0) return;
  eng::Selectable* focused = GetFocusedSelectable();
  int i = -1;
  for (int k = 0; k < n; ++k) {
    if (focused && focusOrder[static_cast<size_t>(k)].get() == focused) i = k;
  }
  for (int step = 0; step < n; ++step) {
    if (i < 0) {
      i = reverse ? n - 1 : 0;
    } else {
      // Adding n keeps the left side from going negative, where % would give a negative index:
      // from 0 in reverse, (0 - 1 + 4) % 4 = 3.
      i = reverse ? (i - 1 + n) % n : (i + 1) % n;
    }
    eng::Selectable* candidate = focusOrder[static_cast<size_t>(i)].get();
    if (eng::Selectable::IsUsable(candidate)) {
      Select(candidate);
      ScrollIntoView(candidate);
      return;
    }
  }
}

bool KolvuDialogInputScope::TrySubmitFocused() {
  eng::Selectable* focused = GetFocusedSelectable();
  if (!focused) return false;
  if (auto* input = dynamic_cast<eng::InputField*>(focused)) {
    // A field being edited keeps Return for itself, so nothing is submitted here.
    if (input->isFocused()) return false;
    input->ActivateInputField();
    return true;
  }
  if (!focused->IsInteractable()) return eng::EventSystem::current() && eng::EventSystem::current()->SendSubmit(focused->gameObject());
  if (auto* button = dynamic_cast<eng::Button*>(focused)) {
    button->onClick.Emit();
    return true;
  }
  if (auto* toggle = dynamic_cast<eng::Toggle*>(focused)) {
    toggle->SetIsOn(!toggle->isOn());
    return true;
  }
  if (auto* dropdown = dynamic_cast<eng::Dropdown*>(focused)) {
    dropdown->Show();
    return true;
  }
  eng::EventSystem* system = eng::EventSystem::current();
  return system && system->SendSubmit(focused->gameObject());
}

// The first rule that really scrolls wins. A view whose content fits gives false, so the next rule
// is tried.
bool KolvuDialogInputScope::TryScrollVertical(float delta) {
  return TryScrollUnderPointer(delta) || TryScrollFocusedScrollRect(delta) || TryScrollFirstOverflow(delta);
}

bool KolvuDialogInputScope::TryScrollUnderPointer(float delta) {
  if (ApproximatelyZero(delta)) return false;
  const eng::Vec2 pointer = eng::Input::touchCount() > 0 ? eng::Input::GetTouch(0).position : eng::Input::mousePosition();
  for (const auto& handle : scrollRects) {
    eng::ScrollRect* s = handle.get();
    if (!Scrollable(s)) continue;
    // The first registered view under the pointer decides alone; if its content fits, later views
    // under the pointer are not tried by this rule.
    if (eng::RectTransformUtility::RectangleContainsScreenPoint(ViewportOf(s), pointer)) return ApplyScrollDelta(s, delta);
  }
  return false;
}

bool KolvuDialogInputScope::TryScrollFocusedScrollRect(float delta) {
  if (ApproximatelyZero(delta)) return false;
  eng::Selectable* focused = GetFocusedSelectable();
  if (!focused) return false;
  const eng::GameObject* object = focused->gameObject();
  for (const auto& handle : scrollRects) {
    eng::ScrollRect* s = handle.get();
    if (!s || !s->content()) continue;
    // Covers a control inside the content, the scroll view itself, and parts beside the content
    // but still under the view.
    if (object->IsChildOf(s->content()->gameObject()) || object == s->gameObject() || object->IsChildOf(s->gameObject())) {
      return ApplyScrollDelta(s, delta);
    }
  }
  return false;
}

bool KolvuDialogInputScope::TryScrollFirstOverflow(float delta) {
  if (ApproximatelyZero(delta)) return false;
  for (const auto& handle : scrollRects) {
    if (Scrollable(handle.get()) && ApplyScrollDelta(handle.get(), delta)) return true;
  }
  return false;
}

// Position 1 is the top and 0 the bottom, so a positive delta scrolls up. With content 900, view
// 500, sensitivity 40 and delta 1 the step is 40 / 400 = 0.1. At either end the clamp stops the
// move, but the result is still true and the input counts as used.
bool KolvuDialogInputScope::ApplyScrollDelta(eng::ScrollRect* scrollRect, float delta) {
  if (!scrollRect || !scrollRect->content()) return false;
  const float contentHeight = scrollRect->content()->rect().height;
  const float viewHeight = ViewportOf(scrollRect)->rect().height;
  if (contentHeight <= viewHeight) return false;
  const float sensitivity = scrollRect->scrollSensitivity > 0 ? scrollRect->scrollSensitivity : FallbackScrollSensitivity;
  const float position = scrollRect->verticalNormalizedPosition();
  scrollRect->SetVerticalNormalizedPosition(
      std::clamp(position + sensitivity * delta / std::max(1.0f, contentHeight - viewHeight), 0.0f, 1.0f));
  return true;
}

void KolvuDialogInputScope::ScrollIntoView(eng::Selectable* control) {
  if (!control) return;
  auto* scrollRect = control->GetComponentInParent<eng::ScrollRect>();
  // A control that is itself a scroll view has to be shown inside the view around it, so the
  // search starts again from its parent.
  if (scrollRect && scrollRect->gameObject() == control->gameObject() && control->gameObject()->parent()) {
    scrollRect = control->gameObject()->parent()->GetComponentInParent<eng::ScrollRect>();
  }
  auto* rect = control->GetComponent<eng::RectTransform>();
  if (!scrollRect || !scrollRect->content() || !rect) return;
  // The rectangles read below are only right once pending layout has been applied.
  eng::Canvas::ForceUpdateCanvases();
  eng::RectTransform* content = scrollRect->content();
  eng::RectTransform* viewport = ViewportOf(scrollRect);
  // Both rectangles are brought into the content's local space, where y grows upwards, so their
  // edges and the overflow share one unit whatever the canvas scale.
  auto topBottom = [&](const eng::RectTransform* r) {
    const eng::Rect w = r->worldRect();
    return std::pair{content->InverseTransformPoint({w.x, w.yMax()}).y, content->InverseTransformPoint({w.x, w.y}).y};
  };
  const auto [controlTop, controlBottom] = topBottom(rect);
  const auto [viewTop, viewBottom] = topBottom(viewport);
  const float overflow = content->rect().height - viewport->rect().height;
  if (overflow <= 0) return;
  float position = scrollRect->verticalNormalizedPosition();
  // A top edge 60 units above the view with an overflow of 400 raises the position by 0.15. The
  // top is tested first, so a control that sticks out at both ends is aligned by its top.
  if (controlTop > viewTop) {
    position += (controlTop - viewTop) / overflow;
  } else if (controlBottom < viewBottom) {
    position -= (viewBottom - controlBottom) / overflow;
  } else {
    return;
  }
  scrollRect->SetVerticalNormalizedPosition(std::clamp(position, 0.0f, 1.0f));
}

}  // namespace qm
