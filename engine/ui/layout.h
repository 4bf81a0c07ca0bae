#pragma once

// Automatic layout.
//
// Layout elements report min, preferred and flexible sizes; layout controllers (groups, size
// fitters) set rectangles from them. A rebuild of a layout root runs four passes so that heights can
// depend on final widths (a wrapped label's preferred height follows the width it was given):
//   1. widths bottom-up   (CalculateLayoutInputHorizontal, children before parents)
//   2. widths top-down    (SetLayoutHorizontal: self controllers such as fitters, then groups)
//   3. heights bottom-up  (CalculateLayoutInputVertical)
//   4. heights top-down   (SetLayoutVertical)
// A layout root is the topmost rectangle of an unbroken chain of layout groups. Changes mark their
// root dirty; dirty roots are rebuilt in the frame's Layout phase, by ForceUpdateCanvases, or at
// once by LayoutRebuilder::ForceRebuildLayoutImmediate.
//
// Several elements on one object: the one with the highest layoutPriority that has a value (>= 0)
// wins; among equal priorities the largest value. Unset values are negative (-1), distinct from 0.

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class RectTransform;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

// What a graphic offers layout: a preferred size only, no minimum and no flexibility.
class GraphicLayoutElement : public ILayoutElement {
 public:
  float minWidth() const override { return 0; }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Controls its own rectangle (runs before the groups on the same object).
class ILayoutSelfController : public ILayoutController {};
// Controls its children's rectangles.
class ILayoutGroup : public ILayoutController {};

class LayoutUtility final {
 public:
  // Minimum: the winning min value, 0 when none. Preferred: max(min, winning preferred).
  // Flexible: the winning flexible value, 0 when none. Null rectangles give 0.
  static float GetMinSize(const RectTransform* rect, Axis axis);
  static float GetPreferredSize(const RectTransform* rect, Axis axis);
  static float GetFlexibleSize(const RectTransform* rect, Axis axis);
  static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, Axis::Horizontal); }
  static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, Axis::Horizontal); }
  static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, Axis::Horizontal); }
  static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, Axis::Vertical); }
  static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, Axis::Vertical); }
  static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, Axis::Vertical); }
};

class LayoutRebuilder final {
 public:
  // Runs the four passes on `root` and everything it controls, now. Layouts nested below that the
  // rebuild resized run too, so sizes read right after are final.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // Queues the layout root above `rect` for the next layout pass. Nothing happens when `rect` is
  // not under a layout group and controls no layout itself.
  static void MarkLayoutForRebuild(RectTransform* rect);

  // The four passes on `root`, without looking at the queue (the UI system's part).
  static void RunPasses(RectTransform* root);
};

// Overrides the sizes the other elements on its object report (priority 1). All values start
// unset (-1).
class LayoutElement final : public Component, public ILayoutElement, public ICloneable {
 public:
  LayoutElement() = default;
  LayoutElement(const LayoutElement& other)
      : Component(),
        minWidth_(other.minWidth_),
        preferredWidth_(other.preferredWidth_),
        flexibleWidth_(other.flexibleWidth_),
        minHeight_(other.minHeight_),
        preferredHeight_(other.preferredHeight_),
        flexibleHeight_(other.flexibleHeight_),
        layoutPriority_(other.layoutPriority_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<LayoutElement>(*this); }

  float minWidth() const override { return minWidth_; }
  float preferredWidth() const override { return preferredWidth_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  void SetMinWidth(float v) { Set(minWidth_, v); }
  void SetPreferredWidth(float v) { Set(preferredWidth_, v); }
  void SetFlexibleWidth(float v) { Set(flexibleWidth_, v); }
  void SetMinHeight(float v) { Set(minHeight_, v); }
  void SetPreferredHeight(float v) { Set(preferredHeight_, v); }
  void SetFlexibleHeight(float v) { Set(flexibleHeight_, v); }
  void SetLayoutPriority(int v);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(float& field, float value);
  float minWidth_ = -1, preferredWidth_ = -1, flexibleWidth_ = -1;
  float minHeight_ = -1, preferredHeight_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

// Base of the groups: padding, alignment, the children it lays out and its own reported sizes.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup, public ICloneable {
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(const RectOffset& padding);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }
  int layoutPriority() const override { return 0; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnChildrenChanged() override;

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& other) : Component(), padding_(other.padding_), childAlignment_(other.childAlignment_) {}
  RectTransform* rectTransform() const;
  // The active child rectangles, in order; collected by CalculateLayoutInputHorizontal.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  // Where content `requiredSpaceWithoutPadding` long starts along `axis`, by padding and alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  void SetDirty();
  template <class T>
  void SetProperty(T& field, const T& value) {
    if (field == value) return;
    field = value;
    SetDirty();
  }

 private:
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  std::vector<RectTransform*> rectChildren_;
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

// Lays its children out in a row (horizontal) or a column (vertical), in child order (reversed with
// reverseArrangement). Along the other axis each child gets the inner size clamped to its
// [min, preferred] (or up to the full size when flexible).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float spacing) { SetProperty(spacing_, spacing); }
  bool childControlWidth() const { return controlWidth_; }
  bool childControlHeight() const { return controlHeight_; }
  bool childForceExpandWidth() const { return expandWidth_; }
  bool childForceExpandHeight() const { return expandHeight_; }
  bool reverseArrangement() const { return reverse_; }
  void SetChildControlWidth(bool v) { SetProperty(controlWidth_, v); }
  void SetChildControlHeight(bool v) { SetProperty(controlHeight_, v); }
  void SetChildForceExpandWidth(bool v) { SetProperty(expandWidth_, v); }
  void SetChildForceExpandHeight(bool v) { SetProperty(expandHeight_, v); }
  void SetReverseArrangement(bool v) { SetProperty(reverse_, v); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);

 private:
  void GetChildSizes(const RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;

  bool vertical_;
  float spacing_ = 0;
  bool controlWidth_ = true;
  bool controlHeight_ = true;
  bool expandWidth_ = true;
  bool expandHeight_ = true;
  bool reverse_ = false;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<HorizontalLayoutGroup>(*this); }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<VerticalLayoutGroup>(*this); }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

// Sizes its own rectangle (with the current anchors) to its min or preferred size per axis.
class ContentSizeFitter final : public Component, public ILayoutSelfController, public ICloneable {
 public:
  ContentSizeFitter() = default;
  ContentSizeFitter(const ContentSizeFitter& other)
      : Component(), horizontalFit_(other.horizontalFit_), verticalFit_(other.verticalFit_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<ContentSizeFitter>(*this); }

  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit() const { return horizontalFit_; }
  FitMode verticalFit() const { return verticalFit_; }
  void SetHorizontalFit(FitMode mode);
  void SetVerticalFit(FitMode mode);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int axis);
  void SetDirty();
  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace eng
