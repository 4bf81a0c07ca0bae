#pragma once

// The rectangle of a UI object, placed relative to its parent's rectangle.
//
// Anchors are fractions of the parent rectangle; the offsets are the distances from the anchor
// corners to this rectangle's corners (offsetMin from anchorMin, offsetMax from anchorMax). The pivot
// is the point of this rectangle (in fractions of its size) that anchoredPosition places, measured
// from the anchors' reference point (the anchors interpolated at the pivot). sizeDelta is how much
// larger this rectangle is than the anchors' span. Local space is y-up with the origin at the pivot.
//
// UI objects carry a RectTransform instead of a world Transform. A root canvas sizes its own
// rectangle to the screen (see Canvas), so everything below it lives in canvas space, which is
// screen space as Input reports it: pixels with the origin bottom-left and y up. Setters are cheap:
// they mark the canvas and the layout dirty.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Graphic;
class ILayoutController;
class ILayoutElement;
class Mask;
class Outline;
class RectMask2D;

class RectTransform final : public Component, public ICloneable {
 public:
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;
  RectTransform(const RectTransform& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<RectTransform>(*this); }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 localScale() const { return localScale_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetLocalScale(Vec2 v);

  // anchoredPosition - sizeDelta * pivot, and anchoredPosition + sizeDelta * (1 - pivot).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  // Move one corner and keep the other.
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // This rectangle in local space: its minimum corner is -pivot * size.
  Rect rect() const;
  // The pivot in the parent's local space.
  Vec2 localPosition() const;
  // The pivot in canvas space; setting it moves anchoredPosition.
  Vec2 position() const;
  void SetPosition(Vec2 canvasPoint);
  // Product of the scales from the root canvas down to this one.
  Vec2 lossyScale() const;

  // Sets sizeDelta on `axis` so the rectangle is `size` long with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors this rectangle to one parent edge, `inset` from it, `size` long on that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> GetLocalCorners() const;
  // The same corners in canvas space.
  std::array<Vec2, 4> GetWorldCorners() const;
  // rect() in canvas space.
  Rect worldRect() const;
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 canvasPoint) const;

  // The parent object's rect transform; null for a root canvas (which is placed on the screen) and
  // for an object whose parent has none.
  RectTransform* parentRect() const;
  // The nearest canvas on this object or above it; null outside any canvas.
  Canvas* canvas() const;

  // The rect transform of `object`; null when it has none. A lookup, not a search.
  static RectTransform* Of(const GameObject* object);

  // ---- engine internals ----
  // The UI components on this object by role, kept until the object's component list changes.
  // Enabled states are not cached; callers check them.
  struct Parts {
    std::vector<std::pair<Component*, ILayoutElement*>> layoutElements;
    std::vector<std::pair<Component*, ILayoutController*>> layoutControllers;  // self controllers first
    size_t selfControllers = 0;
    std::vector<Component*> layoutGroups;
    std::vector<Graphic*> graphics;
    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    Outline* outline = nullptr;
  };
  const Parts& parts() const;
  // The canvas whose draw list holds this object: the nearest root or override-sorting canvas.
  Canvas* DrawCanvas() const;
  // The scale and offset that map local space to canvas space.
  struct Mapping {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
  };
  Mapping LocalToCanvas() const;
  // Sets every field at once without size checks (the root canvas follows the screen this way).
  void SetAll(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta, Vec2 localScale);
  bool layoutQueued = false;  // owned by the layout rebuilder

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnParentChanged(GameObject* oldParent, bool worldPositionStays) override;
  void OnChildrenChanged() override;

 private:
  struct HierarchyCache {
    uint64_t epoch = 0;
    RectTransform* parent = nullptr;
    Canvas* canvas = nullptr;
    Canvas* drawCanvas = nullptr;
  };
  struct GeometryCache {
    uint64_t epoch = 0;
    Rect rect;
    Mapping mapping;
  };
  const HierarchyCache& Hierarchy() const;
  const GeometryCache& Geometry() const;
  // After a change: canvases redraw; when the size changed, layouts inside re-run.
  void Changed(Vec2 oldSize);
  void ChangedPlacementOnly();
  // A value that can change the rectangle's size, and one that only moves or scales it.
  void SetSizing(Vec2& field, Vec2 v);
  void SetPlacement(Vec2& field, Vec2 v);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
  Vec2 localScale_{1, 1};
  mutable HierarchyCache hierarchy_;
  mutable GeometryCache geometry_;
  mutable Parts parts_;
  mutable std::vector<Handle<Component>> partsSnapshot_;  // the component list parts_ was read from
};

// A new active UI object: a child of `parent` (a root when null) carrying a RectTransform.
RectTransform* CreateUiObject(std::string name, GameObject* parent);
RectTransform* CreateUiObject(std::string name, Component* parent);

// Screen points are Input's: pixels, origin bottom-left, y up. For overlay canvases that is canvas
// space, so world corners are screen points already.
class RectTransformUtility final {
 public:
  static Vec2 WorldToScreenPoint(Vec2 canvasPoint) { return canvasPoint; }
  // The screen point in `rect`'s local space; false (and `local` untouched) when `rect` is null.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint, Vec2& local);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint);
};

}  // namespace eng
