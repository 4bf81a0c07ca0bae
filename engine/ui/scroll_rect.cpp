/*
 * Moves a content rectangle within a viewport and reports the result as a normalised position per
 * axis. Drag, wheel, scrollbar and code input all end in a new anchoredPosition for the content.
 * UpdateBounds measures content and view in the view's local space; clamping and normalising read
 * those stored bounds, so it has to run before them and again after a move. LateUpdate adds
 * coasting and drag velocity, AfterLayout corrects the content once layout has run, and both
 * finish in NotifyIfMoved, which updates the scrollbars and emits onValueChanged.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace eng {

// Settings and handles are copied; velocity, drag state, remembered bounds and subscriptions start
// fresh. The scrollbar handles still name the source's bars, with nothing connected, until
// RemapReferences runs.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(),
      ICloneable(),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movementType(other.movementType),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontalScrollbar_(other.horizontalScrollbar_),
      verticalScrollbar_(other.verticalScrollbar_) {}

void ScrollRect::RemapReferences(const CloneMap& map) {
  map.Remap(content_);
  map.Remap(viewport_);
  SetHorizontalScrollbar(map.Find(horizontalScrollbar_.get()));
  SetVerticalScrollbar(map.Find(verticalScrollbar_.get()));
}

void ScrollRect::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

void ScrollRect::OnEnable() {
  afterLayout_ = UiSystem::Get().afterLayout.Connect([this] { AfterLayout(); });
}

void ScrollRect::OnDisable() {
  // The scrollbar subscriptions stay connected while disabled; OnDestroy ends them, since their
  // callbacks capture this.
  afterLayout_.Disconnect();
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::OnDestroy() {
  horizontalSub_.Disconnect();
  verticalSub_.Disconnect();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
  horizontalScrollbar_ = scrollbar;
  horizontalSub_ = scrollbar ? scrollbar->onValueChanged.Connect([this](float v) { SetNormalizedPosition(v, 0); })
                             : Subscription{};
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
  verticalScrollbar_ = scrollbar;
  verticalSub_ = scrollbar ? scrollbar->onValueChanged.Connect([this](float v) { SetNormalizedPosition(v, 1); })
                           : Subscription{};
}

RectTransform* ScrollRect::viewRect() const {
  RectTransform* view = viewport_.get();
  return view ? view : RectTransform::Of(gameObject());
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* content = content_.get();
  viewBounds_ = view ? view->rect() : Rect{};
  if (!content || !view) {
    contentBounds_ = {};
    return;
  }
  const auto corners = content->GetWorldCorners();
  Vec2 lo = view->InverseTransformPoint(corners[0]), hi = lo;
  for (const Vec2 c : corners) {
    const Vec2 p = view->InverseTransformPoint(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as view-sized, grown about its pivot.
  Rect bounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
  const Vec2 pivot = content->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = Get(viewBounds_.size(), axis) - Get(bounds.size(), axis);
    if (excess <= 0) continue;
    // Shifting the centre keeps the pivot's edge in place. With a view of y 0..100, content at
    // 60..100 and pivot 1, excess is 60 and the centre moves from 80 to 80 - 60 * 0.5 = 50, so the
    // bounds become 0..100 with the top unchanged.
    const float centre = Get(bounds.center(), axis) - excess * (Get(pivot, axis) - 0.5f);
    const float size = Get(viewBounds_.size(), axis);
    if (axis == 0) {
      bounds.x = centre - size / 2;
      bounds.width = size;
    } else {
      bounds.y = centre - size / 2;
      bounds.height = size;
    }
  }
  contentBounds_ = bounds;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  const Vec2 lo = contentBounds_.min() + delta, hi = contentBounds_.max() + delta;
  if (horizontal) {
    // A negative minOffset is a gap at the left, a positive maxOffset one at the right. With a
    // view of 0..100 and content of 0..300 moved by 20, minOffset is -20 and undoes the move.
    // Small content was grown to view size, so both gaps cannot open together; the 0.001 margin
    // ignores rounding.
    const float minOffset = viewBounds_.xMin() - lo.x, maxOffset = viewBounds_.xMax() - hi.x;
    if (minOffset < -0.001f) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001f) {
      offset.x = maxOffset;
    }
  }
  if (vertical) {
    const float minOffset = viewBounds_.yMin() - lo.y, maxOffset = viewBounds_.yMax() - hi.y;
    if (maxOffset > 0.001f) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001f) {
      offset.y = minOffset;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
  RectTransform* content = content_.get();
  if (!content) return;
  const Vec2 current = content->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

float ScrollRect::NormalizedPosition(int axis) {
  UpdateBounds();
  const float content = Get(contentBounds_.size(), axis), view = Get(viewBounds_.size(), axis);
  const float contentMin = Get(contentBounds_.min(), axis), viewMin = Get(viewBounds_.min(), axis);
  // Content that fits leaves nothing to divide by, so the answer is just 0 or 1. Otherwise a view
  // of 0..100 over content of -50..250 gives 50 / 200 = 0.25.
  if (content <= view || std::fabs(content - view) < 1e-5f) return viewMin > contentMin ? 1.0f : 0.0f;
  return (viewMin - contentMin) / (content - view);
}

float ScrollRect::horizontalNormalizedPosition() { return NormalizedPosition(0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedPosition(1); }
Vec2 ScrollRect::normalizedPosition() { return {NormalizedPosition(0), NormalizedPosition(1)}; }

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  SetNormalizedPosition(position.x, 0);
  SetNormalizedPosition(position.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* content = content_.get();
  if (!content) return;
  UpdateBounds();
  const float hidden = Get(contentBounds_.size(), axis) - Get(viewBounds_.size(), axis);
  // The inverse of NormalizedPosition: for 0.25 with 200 units hidden, the content's minimum
  // belongs 50 below the view's. The value is not clamped here.
  const float contentMinTarget = Get(viewBounds_.min(), axis) - value * hidden;
  Vec2 position = content->anchoredPosition();
  const float target = Get(position, axis) + contentMinTarget - Get(contentBounds_.min(), axis);
  if (std::fabs(Get(position, axis) - target) > 0.01f) {
    eng::Set(position, axis, target);
    content->SetAnchoredPosition(position);
    // Coasting would otherwise carry the content away from the position just set.
    eng::Set(velocity_, axis, 0);
    UpdateBounds();
  }
}

void ScrollRect::NotifyIfMoved() {
  const Vec2 offset = CalculateOffset({});
  const RectTransform* content = content_.get();
  const Vec2 position = content ? content->anchoredPosition() : Vec2{};
  if (viewBounds_ == prevViewBounds_ && contentBounds_ == prevContentBounds_ && position == prevPosition_) return;
  // Stored before the signal goes out, so a move made by a listener still differs from these
  // values and is reported by the next call.
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  prevPosition_ = position;
  const Vec2 normalized = normalizedPosition();
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = (axis == 0 ? horizontalScrollbar_ : verticalScrollbar_).get();
    if (!bar) continue;
    const float contentSize = Get(contentBounds_.size(), axis);
    // A gap beside the content shrinks the bar: a view of 100 over content of 400 gives 0.25, and
    // a gap of 20 makes it 0.2.
    const float visible = Get(viewBounds_.size(), axis) - std::fabs(Get(offset, axis));
    bar->SetSize(contentSize > 0 ? Clamp01(visible / contentSize) : 1);
    // A notifying set would call back into SetNormalizedPosition through the bar's subscription.
    bar->SetValueWithoutNotify(Get(normalized, axis));
  }
  onValueChanged.Emit(normalized);
}

void ScrollRect::LateUpdate() {
  RectTransform* content = content_.get();
  if (!content) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  const Vec2 offset = CalculateOffset({});
  if (dt > 0) {
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
      Vec2 position = content->anchoredPosition();
      for (int axis = 0; axis < 2; ++axis) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 is down to 135 after one second. Speeds below 1 become 0, so coasting ends.
        float v = inertia ? Get(velocity_, axis) * std::pow(decelerationRate, dt) : 0;
        if (std::fabs(v) < 1) v = 0;
        eng::Set(velocity_, axis, v);
        eng::Set(position, axis, Get(position, axis) + v * dt);
      }
      // CalculateOffset needs the move relative to where the content is now, because the bounds
      // belong to that position.
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      // prevPosition_ dates from the last NotifyIfMoved, so this must come before the call below.
      // The blend smooths jerky input: 5 units in 0.02 s measure 250, of which a fifth, 50, is
      // taken up from rest.
      const Vec2 moved = (content->anchoredPosition() - prevPosition_) * (1 / dt);
      const float t = std::min(1.0f, dt * 10);
      velocity_ = velocity_ + (moved - velocity_) * t;
    }
  }
  NotifyIfMoved();
}

void ScrollRect::AfterLayout() {
  RectTransform* content = content_.get();
  if (!content) return;
  UpdateBounds();
  const Vec2 offset = CalculateOffset({});
  // Layout may have resized the content; during a drag the clamping is left to OnDrag.
  if (!dragging_ && offset != Vec2{}) SetContentAnchoredPosition(content->anchoredPosition() + offset);
  NotifyIfMoved();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  RectTransform* content = content_.get();
  if (!content || !isActiveAndEnabled()) return;
  UpdateBounds();
  pointerStart_ = viewRect()->InverseTransformPoint(eventData.position);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* content = content_.get();
  if (!dragging_ || !content || !isActiveAndEnabled()) return;
  UpdateBounds();
  // Working from the start of the drag, not the last event, keeps overshoot from adding up: with
  // clamping, a pointer 100 units past the limit must come back 100 before the content moves.
  Vec2 position = contentStart_ + (viewRect()->InverseTransformPoint(eventData.position) - pointerStart_);
  position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& eventData) {
  RectTransform* content = content_.get();
  if (!content || !isActiveAndEnabled()) return;
  UpdateBounds();
  // Wheel up (positive) moves the view towards the top, i.e. the content down.
  Vec2 delta{eventData.scrollDelta.x, -eventData.scrollDelta.y};
  // With one axis enabled, the stronger wheel component drives it, so an ordinary vertical wheel
  // also scrolls a horizontal view.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

}  // namespace eng
