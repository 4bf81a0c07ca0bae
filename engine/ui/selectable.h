#pragma once

// Interactive controls: the Selectable base (states, colour tint of a target graphic), Button,
// Toggle with ToggleGroup, Slider and Scrollbar.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Graphic;
class RectTransform;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of unscaled time
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

// A control with states: Disabled when not interactable, else Pressed while pressed, Selected while
// the event system's selected object, Highlighted while the pointer is over it, Normal otherwise.
// With the ColorTint transition the target graphic's colour is multiplied by the state's colour
// (times colorMultiplier), fading over fadeDuration. A press selects the control.
class Selectable : public Component,
                   public ICloneable,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  Transition transition() const { return transition_; }
  void SetTransition(Transition transition);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* graphic);

  bool IsInteractable() const { return interactable_; }
  // Enabled on an object active in hierarchy.
  bool IsActive() const { return isActiveAndEnabled(); }
  // Exists, is enabled on an active object, and is interactable.
  static bool IsUsable(const Selectable* selectable);
  SelectionState currentSelectionState() const;
  // Makes this the event system's selected object.
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

 protected:
  Selectable() = default;
  Selectable(const Selectable& other);
  // Shows the current state; `instant` skips the fade.
  void UpdateState(bool instant);
  RectTransform* rectTransform() const;
  bool isPointerDown() const { return pointerDown_; }

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Handle<Graphic> targetGraphic_;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool hasSelection_ = false;
};

class Button final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Button() = default;
  Button(const Button& other) : Selectable(other) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Button>(*this); }

  // Raised by a click or a submit while the button is active and interactable; call Emit() to
  // press it from code.
  Signal<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 private:
  void Press();
};

class Toggle;

// Keeps at most one of its toggles on; with allowSwitchOff false, exactly one once any is on.
class ToggleGroup final : public Component, public ICloneable {
 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& other) : Component(), allowSwitchOff(other.allowSwitchOff) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<ToggleGroup>(*this); }

  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Turns the others off.
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);

  // Toggles register while enabled.
  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  void Start() override;

 private:
  std::vector<Toggle*> toggles_;
};

class Toggle final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Toggle() = default;
  Toggle(const Toggle& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Toggle>(*this); }

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  // The check mark: shown only while on.
  Graphic* graphic() const { return graphic_.get(); }
  void SetGraphic(Graphic* graphic);

  Signal<bool> onValueChanged;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowCheck();

  bool isOn_ = true;
  Handle<ToggleGroup> group_;
  Handle<Graphic> graphic_;
};

// A value between minValue and maxValue set by dragging along the handle's slide area (left to
// right). The fill rectangle spans its parent up to the value; the handle sits at the value.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Slider() = default;
  Slider(const Slider& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Slider>(*this); }

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);
  float value() const { return value_; }
  // Clamped (and rounded with whole numbers); raises onValueChanged when the value changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  RectTransform* fillRect() const { return fill_.get(); }
  void SetFillRect(RectTransform* rect);
  RectTransform* handleRect() const { return handle_.get(); }
  void SetHandleRect(RectTransform* rect);

  Signal<float> onValueChanged;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& eventData);
  float Clamped(float v) const;

  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  Handle<RectTransform> fill_, handle_;
  float dragOffset_ = 0;
};

// A handle of `size` (fraction of the track) at position `value` (0..1) along its parent.
class Scrollbar final : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Scrollbar() = default;
  Scrollbar(const Scrollbar& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Scrollbar>(*this); }

  RectTransform* handleRect() const { return handle_.get(); }
  void SetHandleRect(RectTransform* rect);
  Direction direction() const { return direction_; }
  void SetDirection(Direction direction);
  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float size);

  Signal<float> onValueChanged;

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

  Handle<RectTransform> handle_;
  Direction direction_ = Direction::LeftToRight;
  float value_ = 0;
  float size_ = 0.2f;
  Vec2 dragOffset_;
};

// Pointer events as signals, for objects that only need to react (hover, press).
class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler {
 public:
  Signal<PointerEventData&> onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick;

  void OnPointerEnter(PointerEventData& e) override { onPointerEnter.Emit(e); }
  void OnPointerExit(PointerEventData& e) override { onPointerExit.Emit(e); }
  void OnPointerDown(PointerEventData& e) override { onPointerDown.Emit(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Emit(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Emit(e); }
};

}  // namespace eng
