/*
 * Implements the interactive controls: a shared base that tracks pointer, press and selection
 * flags and tints a graphic to match, plus buttons, toggles with groups, sliders and scrollbars.
 * Events change a flag, then UpdateState picks the tint for the resulting state. The value
 * controls funnel changes through a Set method that ignores an equal value, updates the visuals
 * and then emits onValueChanged if asked. Toggles and their group call each other, so exclusivity
 * depends on a toggle being marked on before the rest are turned off. Sliders and scrollbars show
 * their value through anchors alone.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rounding.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {
namespace {

constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

// ---- Selectable ----

Selectable::Selectable(const Selectable& other)
    : Component(),
      ICloneable(),
      interactable_(other.interactable_),
      transition_(other.transition_),
      colors_(other.colors_),
      targetGraphic_(other.targetGraphic_) {}

void Selectable::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(gameObject()); }

void Selectable::RemapReferences(const CloneMap& map) { map.Remap(targetGraphic_); }

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (EventSystem* system = EventSystem::current(); !value && system && system->currentSelectedGameObject() == gameObject()) {
    system->SetSelectedGameObject(nullptr);
  }
  UpdateState(false);
}

void Selectable::SetTransition(Transition transition) {
  if (transition_ == transition) return;
  transition_ = transition;
  // UpdateState ignores this mode, so the last tint has to be cleared here.
  if (transition_ == Transition::None) {
    if (Graphic* g = targetGraphic()) g->CrossFadeColor(kWhite, 0);
  }
  UpdateState(true);
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  UpdateState(true);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = graphic;
  UpdateState(true);
}

bool Selectable::IsUsable(const Selectable* selectable) {
  return selectable && selectable->isActiveAndEnabled() && selectable->interactable();
}

// The order of the tests is the priority. A control that was clicked stays Selected after release
// even with the pointer over it, because selection outranks highlight.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!interactable_) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateState(bool instant) {
  // Nothing is applied while inactive, which is why OnEnable calls this again.
  if (transition_ != Transition::ColorTint || !IsActive()) return;
  Graphic* target = targetGraphic();
  if (!target) return;
  Color tint;
  switch (currentSelectionState()) {
    case SelectionState::Normal: tint = colors_.normalColor; break;
    case SelectionState::Highlighted: tint = colors_.highlightedColor; break;
    case SelectionState::Pressed: tint = colors_.pressedColor; break;
    case SelectionState::Selected: tint = colors_.selectedColor; break;
    case SelectionState::Disabled: tint = colors_.disabledColor; break;
  }
  const float m = colors_.colorMultiplier;
  target->CrossFadeColor({tint.r * m, tint.g * m, tint.b * m, tint.a * m}, instant ? 0 : colors_.fadeDuration, true);
}

void Selectable::Select() {
  if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) Select();
  pointerDown_ = true;
  UpdateState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  UpdateState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  UpdateState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  UpdateState(false);
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  UpdateState(false);
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  UpdateState(false);
}

void Selectable::OnEnable() {
  const EventSystem* system = EventSystem::current();
  // OnDisable cleared the flag, yet the event system may still have this object selected.
  hasSelection_ = system && system->currentSelectedGameObject() == gameObject();
  UpdateState(true);
}

void Selectable::OnDisable() {
  // An up or exit event may not come while disabled, so stale flags would return with the control.
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  if (transition_ == Transition::ColorTint) {
    if (Graphic* g = targetGraphic()) g->CrossFadeColor(colors_.normalColor, 0);
  }
}

// ---- Button ----

void Button::Press() {
  if (IsActive() && IsInteractable()) onClick.Emit();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::OnSubmit(BaseEventData&) { Press(); }

// ---- ToggleGroup ----

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  // Toggle::OnEnable goes through SetGroup and may register again; a second entry must not appear.
  if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) toggles_.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) { std::erase(toggles_, toggle); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (Toggle* t : toggles_) {
    if (t->isOn()) on.push_back(t);
  }
  return on;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // A copy, because a callback may enable, disable or regroup toggles and so change toggles_
  // during the loop.
  const std::vector<Toggle*> toggles = toggles_;
  for (Toggle* t : toggles) {
    if (t != toggle) t->Set(false, sendCallback);
  }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool allow = allowSwitchOff;
  // Without this, the last toggle going off would find no other one on and switch itself back on
  // in Toggle::Set.
  allowSwitchOff = true;
  const std::vector<Toggle*> toggles = toggles_;
  for (Toggle* t : toggles) t->Set(false, sendCallback);
  allowSwitchOff = allow;
}

// Brings the registered toggles into line once: with none on it lights the first unless switching
// off is allowed, and with several on it keeps the first of them.
void ToggleGroup::Start() {
  const std::vector<Toggle*> on = ActiveToggles();
  if (!allowSwitchOff && on.empty() && !toggles_.empty()) {
    toggles_.front()->SetIsOn(true);
  } else if (on.size() > 1) {
    NotifyToggleOn(on.front());
  }
}

// ---- Toggle ----

Toggle::Toggle(const Toggle& other) : Selectable(other), isOn_(other.isOn_), group_(other.group_), graphic_(other.graphic_) {}

// group_ is only remapped, not joined; OnEnable registers with it.
void Toggle::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(group_);
  map.Remap(graphic_);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  // Written before the group is asked, so AnyTogglesOn counts the new state. Turning off the only
  // lit toggle then finds none on, and unless switching off is allowed the flag goes back to true;
  // the event still fires, with true. Turning on B while A is lit marks B first, so A's own
  // Set(false) finds B on and stays off, and A's event comes before B's.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && IsActive() && (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff))) {
    isOn_ = true;
    g->NotifyToggleOn(this, notify);
  }
  ShowCheck();
  if (notify) onValueChanged.Emit(isOn_);
}

void Toggle::ShowCheck() {
  if (Graphic* check = graphic()) check->CrossFadeColor({1, 1, 1, isOn_ ? 1.0f : 0.0f}, 0);
}

void Toggle::SetGraphic(Graphic* graphic) {
  graphic_ = graphic;
  ShowCheck();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get(); old && old != group) old->UnregisterToggle(this);
  group_ = group;
  if (group && IsActive()) {
    // Registration comes first: the toggle already on would otherwise see none on in the list and
    // refuse to go off. An inactive toggle just keeps the handle, and OnEnable joins later.
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group_.get());
  ShowCheck();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsActive() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (IsActive() && IsInteractable()) SetIsOn(!isOn_);
}

// ---- Slider ----

Slider::Slider(const Slider& other)
    : Selectable(other),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_),
      wholeNumbers_(other.wholeNumbers_),
      fill_(other.fill_),
      handle_(other.handle_) {}

void Slider::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(fill_);
  map.Remap(handle_);
}

float Slider::Clamped(float v) const {
  // std::clamp needs its bounds in order, and a slider may run backwards, such as from 10 down to
  // 0. Halves round to the even number: 2.5 gives 2, 3.5 gives 4.
  v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return wholeNumbers_ ? static_cast<float>(RoundHalfEven(v)) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Emit(value_);
}

void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  // Set returns early when the value still fits, but its share of the range has changed: 5 in
  // 0..10 is 0.5, in 0..20 it is 0.25.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. Backwards ranges work: 8 between 10 and 0 gives -2 / -10
  // = 0.2.
  if (std::fabs(maxValue_ - minValue_) < 1e-6f) return 0;
  return Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float v) { SetValue(Lerp(minValue_, maxValue_, Clamp01(v))); }

void Slider::SetFillRect(RectTransform* rect) {
  fill_ = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handle_ = rect;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* fill = fill_.get()) {
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({n, 1});
  }
  if (RectTransform* handle = handle_.get()) {
    // Equal x anchors leave the handle's width to its sizeDelta. Because anchors are fractions,
    // fill and handle follow a resized parent with no further call.
    handle->SetAnchorMin({n, 0});
    handle->SetAnchorMax({n, 1});
  }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* area = handle_ ? handle_->parentRect() : fill_ ? fill_->parentRect() : nullptr;
  if (!area) return;
  const Rect r = area->rect();
  if (!(r.width > 0)) return;
  const Vec2 local = area->InverseTransformPoint(eventData.position);
  // With a track starting at x = -100 and 200 wide, a pointer at 50 and no offset gives 150 / 200
  // = 0.75.
  SetNormalizedValue((local.x - dragOffset_ - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (!IsActive() || !IsInteractable()) return;
  dragOffset_ = 0;
  RectTransform* handle = handle_.get();
  if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position)) {
    // Gripping the handle remembers how far from its centre it was caught, so it does not jump; a
    // press elsewhere brings the centre to the pointer at once.
    dragOffset_ = handle->InverseTransformPoint(eventData.position).x - handle->rect().center().x;
  } else {
    UpdateDrag(eventData);
  }
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (IsActive() && IsInteractable()) UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

// ---- Scrollbar ----

Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other), handle_(other.handle_), direction_(other.direction_), value_(other.value_), size_(other.size_) {}

void Scrollbar::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(handle_);
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
  handle_ = rect;
  UpdateVisuals();
}

void Scrollbar::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
  v = Clamp01(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Emit(value_);
}

void Scrollbar::SetSize(float size) {
  size = Clamp01(size);
  if (size == size_) return;
  size_ = size;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handle_.get();
  if (!handle) return;
  Vec2 amin{0, 0}, amax{1, 1};
  // The handle covers size_ of the track and travels over the rest. Value 0.25 with size 0.2 gives
  // a movement of 0.2: anchors 0.2..0.4, or 0.6..0.8 when reversed.
  const float movement = value_ * (1 - size_);
  const int a = axis();
  // Qualified, because the member Set would hide the free function.
  eng::Set(amin, a, reversed() ? 1 - movement - size_ : movement);
  eng::Set(amax, a, reversed() ? 1 - movement : movement + size_);
  handle->SetAnchorMin(amin);
  handle->SetAnchorMax(amax);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  dragOffset_ = {};
  RectTransform* handle = handle_.get();
  if (!handle || !IsActive() || !IsInteractable()) return;
  // The press position is used because the pointer may have moved on before the drag began.
  if (RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.pressPosition)) {
    dragOffset_ = handle->InverseTransformPoint(eventData.pressPosition) - handle->rect().center();
  }
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  RectTransform* handle = handle_.get();
  RectTransform* track = handle ? handle->parentRect() : nullptr;
  if (!track || !IsActive() || !IsInteractable()) return;
  const Vec2 local = track->InverseTransformPoint(eventData.position);
  const Vec2 centre = local - dragOffset_ - track->rect().min();
  // Subtracting sizeDelta leaves the part of the handle that comes from its anchors. On a 200-unit
  // track with size 0.2 that is 40, so a centre at 120 puts the corner at 100 and the value at 100
  // / 160 = 0.625.
  const Vec2 corner = centre - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
  const int a = axis();
  const float remaining = Get(track->rect().size(), a) * (1 - size_);
  // A handle that fills the track has nowhere to go, and the division below would be by zero.
  if (remaining <= 0) return;
  const float v = Clamp01(Get(corner, a) / remaining);
  SetValue(reversed() ? 1 - v : v);
}

}  // namespace eng
