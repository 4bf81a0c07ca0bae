#pragma once

// Keyboard and wheel for dialogs: each dialog root carries a KolvuDialogInputScope (its Tab order,
// scroll views and cancel action); the one KolvuDialogInputHub on the event system's object keeps
// the stack of active scopes and routes each frame's keys to the top one.
//
// While a scope is active the hub owns the mouse wheel: the event system's scroll events are off,
// so a wheel turn scrolls a dialog once (by the hub's rules), never also by the scroll view itself.

#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/input/input_events.h"
#include "engine/ui/selectable.h"

namespace eng {
class RectTransform;
class ScrollRect;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

class KolvuDialogInputHub final : public eng::Component {
 public:
  static KolvuDialogInputHub* instance();
  static bool HasActiveScope();
  // The hub on the current event system's object (made, with an "EventSystem" object, when missing).
  static KolvuDialogInputHub* EnsureExists();
  static void Push(KolvuDialogInputScope* scope);
  static void Pop(KolvuDialogInputScope* scope);

  const std::vector<eng::Handle<KolvuDialogInputScope>>& scopeStack() const { return stack_; }

  void Update() override;
  void OnDestroy() override;

 private:
  // The wheel belongs to the hub while any scope is stacked.
  void SyncScrollEvents() const;
  std::vector<eng::Handle<KolvuDialogInputScope>> stack_;
};

class KolvuDialogInputScope final : public eng::Component {
 public:
  using DirectionalKeyHandler = std::function<bool(eng::KeyCode)>;
  // Scroll steps without a sensitivity of their own move this many units.
  static constexpr float FallbackScrollSensitivity = 40;

  static KolvuDialogInputScope* Attach(eng::RectTransform* root);

  void SetCancelAction(std::function<void()> action) { onCancel = std::move(action); }
  void SetFirstFocus(eng::Selectable* control) { firstFocus = control; }
  void SetDirectionalKeyHandler(DirectionalKeyHandler handler) { directionalKeyHandler = std::move(handler); }
  void RegisterFocusable(eng::Selectable* control);
  void RegisterScrollRect(eng::ScrollRect* scrollRect);
  void ClearRegistrations();

  void Activate();
  void Deactivate();
  bool IsActive() const { return isActive; }
  eng::Selectable* FocusedSelectable() const { return focusedSelectable.get(); }
  bool HasPendingInitialFocus() const { return pendingInitialFocus; }
  bool ShouldIgnoreSubmitKeys() const;
  int ActivationFrame() const { return activationFrame; }

  void FocusFirst();
  void InvokeCancel();
  bool TryHandleDirectionalKey(eng::KeyCode key);
  void MoveFocus(bool reverse);
  bool TrySubmitFocused();
  bool TryScrollVertical(float delta);
  bool TryScrollFocusedScrollRect(float delta);
  bool TryScrollUnderPointer(float delta);
  bool TryScrollFirstOverflow(float delta);
  // The event system's selected control when it is registered here, else the remembered one.
  eng::Selectable* GetFocusedSelectable() const;

  const std::vector<eng::Handle<eng::Selectable>>& FocusOrder() const { return focusOrder; }
  const std::vector<eng::Handle<eng::ScrollRect>>& ScrollRects() const { return scrollRects; }

  // Moves the normalised position by sensitivity x delta units; false when the content fits.
  static bool ApplyScrollDelta(eng::ScrollRect* scrollRect, float delta);
  // Scrolls the nearest scroll view above `control` just far enough to show it.
  static void ScrollIntoView(eng::Selectable* control);

  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Select(eng::Selectable* control);

  std::vector<eng::Handle<eng::Selectable>> focusOrder;
  std::vector<eng::Handle<eng::ScrollRect>> scrollRects;
  eng::Handle<eng::Selectable> firstFocus;
  eng::Handle<eng::Selectable> focusedSelectable;
  std::function<void()> onCancel;
  DirectionalKeyHandler directionalKeyHandler;
  bool isActive = false;
  int activationFrame = -1;
  bool pendingInitialFocus = false;
};

}  // namespace qm
