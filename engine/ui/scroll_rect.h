#pragma once

// A scroll view: a content rectangle moved inside a viewport by dragging, the wheel and code.
//
// Positions are normalised per axis: 0 shows the content's left or bottom edge, 1 its right or top
// edge. horizontal and vertical may change at any time, also during a drag. Clamped movement keeps
// the content covering the viewport; with inertia the content coasts after a drag, its velocity
// falling by decelerationRate per second. The wheel moves the content by scrollSensitivity units
// per step (the event system's sendScrollEvents switches wheel events off globally). Bound
// scrollbars show the visible fraction and position, and dragging them scrolls.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Scrollbar;

class ScrollRect final : public Component,
                         public ICloneable,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Clamped };

  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<ScrollRect>(*this); }

  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* content) { content_ = content; }
  // Null: the scroll view's own rectangle is the viewport.
  RectTransform* viewport() const { return viewport_.get(); }
  void SetViewport(RectTransform* viewport) { viewport_ = viewport; }

  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;

  Scrollbar* horizontalScrollbar() const { return horizontalScrollbar_.get(); }
  Scrollbar* verticalScrollbar() const { return verticalScrollbar_.get(); }
  void SetHorizontalScrollbar(Scrollbar* scrollbar);
  void SetVerticalScrollbar(Scrollbar* scrollbar);

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
  void StopMovement() { velocity_ = {}; }
  bool isDragging() const { return dragging_; }

  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition();
  float verticalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

  // The normalised position after every move.
  Signal<Vec2> onValueChanged;

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void RemapReferences(const CloneMap& map) override;

 private:
  RectTransform* viewRect() const;
  void UpdateBounds();
  // The shift that keeps the content covering the view after moving it by `delta`.
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 position);
  void SetNormalizedPosition(float value, int axis);
  float NormalizedPosition(int axis);
  // Scrollbars and listeners follow when the content or view moved or changed size.
  void NotifyIfMoved();
  void AfterLayout();

  Handle<RectTransform> content_, viewport_;
  Handle<Scrollbar> horizontalScrollbar_, verticalScrollbar_;
  Subscription horizontalSub_, verticalSub_, afterLayout_;
  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_;
  Rect viewBounds_, contentBounds_;
  Rect prevViewBounds_, prevContentBounds_;
  Vec2 prevPosition_;
};

}  // namespace eng
