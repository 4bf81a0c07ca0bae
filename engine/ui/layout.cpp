/*
 * Computes sizes and positions for UI rectangles from what their components report. A change marks
 * its rectangle, the mark climbs to the topmost enclosing layout group, and that root is queued
 * with the UI system. A rebuild then alternates upward passes, in which elements compute their
 * sizes, with downward passes, in which controllers apply them, first for widths and then for
 * heights. Groups store their child list and totals during the upward passes and read them back in
 * the downward ones, so the pass order must be kept. Axis 0 is horizontal and axis 1 vertical
 * throughout.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <limits>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// Each pair holds the same object twice, as a Component and as its layout interface. The interface
// has no enabled state, so the Component half is the one asked.
template <class Pairs>
bool AnyEnabled(const Pairs& pairs) {
  for (const auto& [component, role] : pairs) {
    if (component->isActiveAndEnabled()) return true;
  }
  return false;
}

bool IsLayoutGroupObject(const RectTransform* rect) {
  // Null counts as "no group", which ends the climb in MarkLayoutForRebuild at a rectangle without
  // a parent.
  if (!rect) return false;
  for (const Component* group : rect->parts().layoutGroups) {
    if (group->isActiveAndEnabled()) return true;
  }
  return false;
}

// Expects a non-null rectangle; the caller has already checked it.
bool IsControllerObject(const RectTransform* rect) { return AnyEnabled(rect->parts().layoutControllers); }

using Property = float (ILayoutElement::*)() const;

// The value of the highest-priority element that sets one (>= 0); the largest among equals.
float LayoutProperty(const RectTransform* rect, Property property, float fallback) {
  if (!rect) return fallback;
  float value = fallback;
  // Starting at the lowest int lets an element of any ordinary priority replace the fallback.
  int best = std::numeric_limits<int>::min();
  for (const auto& [c, element] : rect->parts().layoutElements) {
    if (!c->isActiveAndEnabled()) continue;
    const int priority = element->layoutPriority();
    if (priority < best) continue;
    const float v = (element->*property)();
    // An unset value is skipped before the best priority is raised, so it cannot hide a lower one.
    // With 80 at priority 0 and -1 at priority 1 the result is 80; with 50 at priority 1 it is 50,
    // although that is smaller.
    if (v < 0) continue;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

// Children first, then the element itself: sizes flow up.
void CalculationPass(RectTransform* rect, void (ILayoutElement::*step)()) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  // Layout steps do not add or remove components, so the cached list stays valid throughout.
  const auto& elements = rect->parts().layoutElements;
  // An object without an enabled element ends the descent, so nothing below it is calculated in
  // this pass.
  if (!AnyEnabled(elements)) return;
  // Children must finish first because a group sums up their reported sizes in its own step. A
  // child without a RectTransform arrives as null and is dropped by the check at the top.
  for (GameObject* child : rect->gameObject()->children()) CalculationPass(RectTransform::Of(child), step);
  for (const auto& [c, e] : elements) {
    if (c->isActiveAndEnabled()) (e->*step)();
  }
}

// Self controllers (listed first), then groups, then the children: sizes flow down.
void ControlPass(RectTransform* rect, void (ILayoutController::*step)()) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  const auto& controllers = rect->parts().layoutControllers;
  // The descent stops at the first object without an enabled controller. Layouts below such an
  // object are not reached from this root.
  if (!AnyEnabled(controllers)) return;
  for (const auto& [c, controller] : controllers) {
    if (c->isActiveAndEnabled()) (controller->*step)();
  }
  for (GameObject* child : rect->gameObject()->children()) ControlPass(RectTransform::Of(child), step);
}

}  // namespace

// ---- LayoutUtility ----

float LayoutUtility::GetMinSize(const RectTransform* rect, Axis axis) {
  return LayoutProperty(rect, axis == Axis::Horizontal ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, Axis axis) {
  const bool h = axis == Axis::Horizontal;
  // Preferred is never below minimum, even when different elements supply them: a minimum of 100
  // and a preferred size of 60 give 100.
  return std::max(LayoutProperty(rect, h ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0),
                  LayoutProperty(rect, h ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, Axis axis) {
  return LayoutProperty(rect, axis == Axis::Horizontal ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

// ---- LayoutRebuilder ----

void LayoutRebuilder::RunPasses(RectTransform* root) {
  // Both horizontal passes must finish before the vertical ones, since a height may depend on the
  // final width. The first pass also collects the child lists that groups use in the other three.
  CalculationPass(root, &ILayoutElement::CalculateLayoutInputHorizontal);
  ControlPass(root, &ILayoutController::SetLayoutHorizontal);
  CalculationPass(root, &ILayoutElement::CalculateLayoutInputVertical);
  ControlPass(root, &ILayoutController::SetLayoutVertical);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || root->IsDestroyed()) return;
  UiSystem& ui = UiSystem::Get();
  ui.SyncRootCanvases();
  ui.RebuildNow(root);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || rect->IsDestroyed()) return;
  // Climbs while the parent has an enabled group. For a label in a column that sits in a row, the
  // row is queued, because a new label size can change both.
  RectTransform* root = rect;
  while (IsLayoutGroupObject(root->parentRect())) root = root->parentRect();
  // With no group above and no enabled controller on the rectangle itself, a rebuild would have
  // nothing to place.
  if (root == rect && !IsControllerObject(rect)) return;
  UiSystem::Get().QueueLayoutRoot(root);
}

// ---- LayoutElement ----

void LayoutElement::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

void LayoutElement::Set(float& field, float value) {
  // Writing the same value again queues no rebuild. The field is passed by reference so that all
  // six size setters share this check.
  if (field == value) return;
  field = value;
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject()));
}

void LayoutElement::SetLayoutPriority(int v) {
  if (layoutPriority_ == v) return;
  layoutPriority_ = v;
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject()));
}

// Disabled elements are ignored when sizes are read, so switching one on or off can change the
// result just as a new value does.
void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject())); }
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject())); }

// ---- LayoutGroup ----

void LayoutGroup::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(gameObject()); }

void LayoutGroup::SetPadding(const RectOffset& padding) { SetProperty(padding_, padding); }
void LayoutGroup::SetChildAlignment(TextAnchor alignment) { SetProperty(childAlignment_, alignment); }

void LayoutGroup::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() { SetDirty(); }
void LayoutGroup::OnChildrenChanged() {
  // A disabled group places nothing, and enabling it marks the layout anyway.
  if (isActiveAndEnabled()) SetDirty();
}

// Collects the children afresh at the start of a rebuild. The vertical steps reuse this list, so
// derived groups must call this before they measure anything. Inactive children take up no slot
// and no spacing.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  for (GameObject* child : gameObject()->children()) {
    if (!child->activeInHierarchy()) continue;
    if (RectTransform* rect = RectTransform::Of(child)) rectChildren_.push_back(rect);
  }
}

// The totals are used twice: a parent group reads them as this object's sizes, and
// SetChildrenAlongAxis compares them with the space actually granted.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

// Reads the anchor as a cell in a 3 by 3 grid, with the column from the remainder and the row from
// the quotient. Value 5 gives 1 horizontally (right) and 0.5 vertically (middle).
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment_);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Shares out the space left after content and padding. With a width of 200, padding of 10 on both
// sides, content of 100 and alignment 0.5, the surplus is 80 and the start is 10 + 40 = 50.
// Content that is too long makes the surplus negative, so centred content sticks out on both
// sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float available = Get(rectTransform()->rect().size(), axis);
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

// Moves the child but keeps its size, for axes on which the group does not control its children.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  SetChildAlongAxis(child, axis, pos, Get(child->sizeDelta(), axis));
}

// On the vertical axis the position counts downwards from the parent's top edge.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// ---- HorizontalOrVerticalLayoutGroup ----

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform* child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
  const bool control = axis == 0 ? controlWidth_ : controlHeight_;
  const bool expand = axis == 0 ? expandWidth_ : expandHeight_;
  const Axis a = static_cast<Axis>(axis);
  if (control) {
    min = LayoutUtility::GetMinSize(child, a);
    preferred = LayoutUtility::GetPreferredSize(child, a);
    flexible = LayoutUtility::GetFlexibleSize(child, a);
  } else {
    // An uncontrolled child counts with its present size as both minimum and preferred, so it
    // neither shrinks nor grows.
    min = Get(child->sizeDelta(), axis);
    preferred = min;
    flexible = 0;
  }
  // Forced expansion raises the weight to at least 1, so 0 becomes 1 while 3 stays 3. For an
  // uncontrolled child this widens its slot, not the child.
  if (expand) flexible = std::max(flexible, 1.0f);
}

// Along the group's direction, sizes add up; across it, the largest child decides. Two children
// with a minimum of 30, spacing 5 and total padding 10 give 10 + 35 + 35 - 5 = 75 along, but 40
// across.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
  const float padding = static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
  float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
  // True when the axis is not the one the children are lined up on: heights in a row, widths in a
  // column.
  const bool across = vertical_ != (axis == 1);
  for (const RectTransform* child : rectChildren()) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, min, preferred, flexible);
    if (across) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  // The loop adds spacing after each child, so the one after the last is taken off again. An empty
  // group added none and keeps just its padding.
  if (!across && !rectChildren().empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  // Keeps preferred minus minimum from going negative, since SetChildrenAlongAxis divides by that
  // difference.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the totals that CalcAlongAxis stored for the same axis, and the group's own final size on
// it, which a parent or a fitter has set earlier in this pass.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  const std::vector<RectTransform*>& children = rectChildren();
  const float size = Get(rectTransform()->rect().size(), axis);
  const bool control = axis == 0 ? controlWidth_ : controlHeight_;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool across = vertical_ != (axis == 1);
  const int count = static_cast<int>(children.size());
  // Reversing changes only the order of placement. With three children, slot 0 takes child 2; the
  // totals stay the same.
  auto childAt = [&](int i) { return children[static_cast<size_t>(reverse_ ? count - 1 - i : i)]; };

  if (across) {
    const float inner = size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    for (int i = 0; i < count; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, min, preferred, flexible);
      // With 80 inside a group of 100, a child with minimum 20 and preferred 50 gets 50, or 80 if
      // it is flexible. A minimum above 80 wins and overflows. The inner max keeps the upper bound
      // from falling below the lower one, which std::clamp requires.
      const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // Places the unresized child within its slot: a child of 50 in a slot of 80 moves by 15
        // when centred.
        const float offsetInCell = (required - Get(child->sizeDelta(), axis)) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
  float flexibleMultiplier = 0;
  // The total already includes padding and spacing, so the surplus is what remains once each child
  // has its preferred size.
  const float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0) {
    if (GetTotalFlexibleSize(axis) == 0) {
      const float paddingAlong = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
      // Without flexible children, the whole block is aligned instead of stretched. Padding is
      // subtracted first because GetStartOffset adds it again.
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - paddingAlong);
    } else if (GetTotalFlexibleSize(axis) > 0) {
      // The surplus is divided by weight: 60 left over and a total weight of 3 give 20 per unit,
      // so a child of weight 2 gains 40.
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
  }
  float minMaxLerp = 0;
  // Equal totals would divide by zero. The factor then stays 0, which gives each child its
  // minimum, the same as its preferred size.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis)) {
    // Tells how far the group has grown from minimum to preferred. With totals of 100 and 200 and
    // a size of 150 it is 0.5, so a child between 20 and 60 gets 40. Below the total minimum it
    // stays at 0, and the children overflow instead of shrinking further.
    minMaxLerp = Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  }
  for (int i = 0; i < count; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, min, preferred, flexible);
    const float childSize = Lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - Get(child->sizeDelta(), axis)) * alignment;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the slot and not by the child's own size, so an uncontrolled child in a wide
    // slot does not pull the next one closer.
    pos += childSize + spacing_;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base step has to come first, as it fills the child list that CalcAlongAxis walks.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
// Relies on the child list from the horizontal step and does not collect it again.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

// Takes the same steps as the row. The flag given to the constructor makes axis 0 the across axis
// here.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

// ---- ContentSizeFitter ----

void ContentSizeFitter::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

void ContentSizeFitter::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject())); }

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  if (horizontalFit_ == mode) return;
  horizontalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  if (verticalFit_ == mode) return;
  verticalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::OnEnable() { SetDirty(); }
void ContentSizeFitter::OnDisable() { SetDirty(); }

// Reads the sizes calculated in the upward pass just before, including those of a group on the
// same object. Because fitters run ahead of groups, that group then places its children in the
// fitted rectangle.
void ContentSizeFitter::Fit(int axis) {
  const FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
  // Leaves this axis to whatever else sets it, such as a parent group or the anchors.
  if (mode == FitMode::Unconstrained) return;
  RectTransform* rect = RectTransform::Of(gameObject());
  const Axis a = static_cast<Axis>(axis);
  rect->SetSizeWithCurrentAnchors(a, mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, a)
                                                              : LayoutUtility::GetPreferredSize(rect, a));
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }

}  // namespace eng
