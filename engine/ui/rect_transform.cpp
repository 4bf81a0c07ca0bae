/*
 * Turns anchors, pivot, position, size and scale into rectangles in local and canvas space.
 * Results are computed on demand and cached against two counters in UiSystem, one for the
 * hierarchy and one for geometry; the geometry of an object builds on that of its parent. Setters
 * store the new value, announce a geometry change, mark the canvases and, if the size really
 * differs, report that so layouts can run again. A registry from object to transform serves the
 * parent lookups; Awake fills it and OnDestroy clears it.
 */
#include "engine/ui/rect_transform.h"

#include <unordered_map>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// Objects carry at most one rect transform; destroyed ones leave at once.
std::unordered_map<const GameObject*, RectTransform*>& Registry() {
  // Created on first call. The pointers do not own their transforms, so an entry must be gone
  // before its transform is.
  static std::unordered_map<const GameObject*, RectTransform*> registry;
  return registry;
}

template <class T>
void SetFirst(T*& slot, Component* c) {
  // The first match in component order wins; once the slot is filled, later components are not
  // even cast.
  if (!slot) slot = dynamic_cast<T*>(c);
}

}  // namespace

RectTransform* RectTransform::Of(const GameObject* object) {
  const auto& registry = Registry();
  // Uses find and not the index operator, so that asking about an object without a transform does
  // not insert an empty entry.
  const auto it = registry.find(object);
  return it == registry.end() ? nullptr : it->second;
}

void RectTransform::Awake() { Registry()[gameObject()] = this; }

const RectTransform::Parts& RectTransform::parts() const {
  const std::vector<Component*>& components = gameObject()->components();
  // The cached roles hold only while the object's component list matches the snapshot entry by
  // entry. Sizes are compared first, which keeps the loop inside both lists. A rebuild overwrites
  // the returned struct, so do not hold on to its contents while adding or removing components.
  bool current = partsSnapshot_.size() == components.size();
  for (size_t i = 0; current && i < components.size(); ++i) current = partsSnapshot_[i].get() == components[i];
  if (current) return parts_;
  // Start from empty: the lists below are appended to, and SetFirst would keep an old pointer in a
  // slot that is already filled.
  parts_ = Parts{};
  partsSnapshot_.assign(components.begin(), components.end());
  for (Component* c : components) {
    if (auto* e = dynamic_cast<ILayoutElement*>(c)) parts_.layoutElements.emplace_back(c, e);
    if (auto* l = dynamic_cast<ILayoutController*>(c)) {
      if (dynamic_cast<ILayoutSelfController*>(c)) {
        // Inserts at the end of the self controllers, ahead of the others, and keeps component
        // order within both blocks. A group followed by a fitter becomes fitter, group with a
        // count of 1; a second fitter would go in at index 1.
        parts_.layoutControllers.emplace(parts_.layoutControllers.begin() + static_cast<std::ptrdiff_t>(parts_.selfControllers++), c, l);
      } else {
        parts_.layoutControllers.emplace_back(c, l);
      }
      if (dynamic_cast<ILayoutGroup*>(c)) parts_.layoutGroups.push_back(c);
    }
    if (auto* g = dynamic_cast<Graphic*>(c)) parts_.graphics.push_back(g);
    SetFirst(parts_.canvas, c);
    SetFirst(parts_.canvasGroup, c);
    SetFirst(parts_.mask, c);
    SetFirst(parts_.rectMask, c);
    SetFirst(parts_.outline, c);
  }
  return parts_;
}


// Copies only the six placement values. The component base, the caches, the parts and the queued
// flag start fresh, because a copied cache with a matching epoch would answer with the source
// object's parent and position.
RectTransform::RectTransform(const RectTransform& other)
    : Component(),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_),
      localScale_(other.localScale_) {}

// ---- caches ----

const RectTransform::HierarchyCache& RectTransform::Hierarchy() const {
  // The cached raw pointers are trusted until this counter moves, so a change of parent or canvas
  // has to advance it.
  const uint64_t epoch = UiSystem::hierarchyEpoch();
  if (hierarchy_.epoch == epoch) return hierarchy_;
  HierarchyCache cache;
  cache.epoch = epoch;
  Canvas* topmost = nullptr;
  // One walk from this object to the root finds three things: the nearest canvas, the nearest one
  // that overrides sorting, and the topmost one, which is the fallback for drawing.
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    Canvas* c = Canvas::On(o);
    if (!c) continue;
    if (!cache.canvas) cache.canvas = c;
    if (!cache.drawCanvas && c->overrideSorting()) cache.drawCanvas = c;
    topmost = c;
  }
  if (!cache.drawCanvas) cache.drawCanvas = topmost;
  // An object that carries the topmost canvas gets no parent rectangle even if it has a parent
  // object, so nothing above it affects its placement.
  const bool rootCanvas = topmost && topmost->gameObject() == gameObject();
  const GameObject* parent = gameObject()->parent();
  cache.parent = rootCanvas || !parent ? nullptr : Of(parent);
  hierarchy_ = cache;
  return hierarchy_;
}

const RectTransform::GeometryCache& RectTransform::Geometry() const {
  const uint64_t epoch = UiSystem::geometryEpoch();
  if (geometry_.epoch == epoch) return geometry_;
  Rect parentRect;
  Mapping parentMap;
  // Recurses upwards, but ancestors that are current return at once, so siblings share the work.
  // Without a parent the mapping stays at scale 1 and offset 0.
  if (const RectTransform* parent = Hierarchy().parent) {
    const GeometryCache& p = parent->Geometry();
    parentRect = p.rect;
    parentMap = p.mapping;
  }
  // Example: in a 200 x 100 parent with a centred pivot, anchors (0, 1) to (1, 1) give the points
  // (-100, 50) and (100, 50). With sizeDelta (0, 30) the size is 200 x 30; with pivot (0.5, 1) and
  // no anchored position the pivot lands on (0, 50), the middle of the top edge.
  const Vec2 anchorLo = parentRect.min() + Scale(anchorMin_, parentRect.size());
  const Vec2 anchorHi = parentRect.min() + Scale(anchorMax_, parentRect.size());
  const Vec2 size = (anchorHi - anchorLo) + sizeDelta_;
  const Vec2 local = anchorLo + Scale(anchorHi - anchorLo, pivot_) + anchoredPosition_;
  GeometryCache cache;
  cache.epoch = epoch;
  cache.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  cache.mapping.scale = Scale(parentMap.scale, localScale_);
  // The position is scaled by the parent's scale only. This object's own scale works around its
  // pivot, so it affects its contents but does not move the pivot itself.
  cache.mapping.offset = parentMap.offset + Scale(parentMap.scale, local);
  geometry_ = cache;
  return geometry_;
}

RectTransform* RectTransform::parentRect() const { return Hierarchy().parent; }
Canvas* RectTransform::canvas() const { return Hierarchy().canvas; }
Canvas* RectTransform::DrawCanvas() const { return Hierarchy().drawCanvas; }
RectTransform::Mapping RectTransform::LocalToCanvas() const { return Geometry().mapping; }

// ---- change notification ----

void RectTransform::Changed(Vec2 oldSize) {
  // This has to come first, or rect() below would return the cached rectangle and the size would
  // seem unchanged. The caller must have read oldSize before writing the fields.
  UiSystem::GeometryChanged();
  UiSystem& ui = UiSystem::Get();
  ui.MarkCanvasesBelow(gameObject(), false);
  if (rect().size() != oldSize) ui.RectSizeChanged(this);
}

void RectTransform::ChangedPlacementOnly() {
  // The size is the anchors' span plus sizeDelta, so pivot, position and scale cannot alter it and
  // no size comparison is needed.
  UiSystem::GeometryChanged();
  UiSystem::Get().MarkCanvasesBelow(gameObject(), false);
}

void RectTransform::SetSizing(Vec2& field, Vec2 v) {
  // Writing an equal value returns before any notification, so repeated writes leave caches and
  // layouts alone.
  if (v == field) return;
  const Vec2 old = rect().size();
  field = v;
  Changed(old);
}

void RectTransform::SetPlacement(Vec2& field, Vec2 v) {
  if (v == field) return;
  field = v;
  ChangedPlacementOnly();
}

void RectTransform::SetAnchorMin(Vec2 v) { SetSizing(anchorMin_, v); }
void RectTransform::SetAnchorMax(Vec2 v) { SetSizing(anchorMax_, v); }
void RectTransform::SetSizeDelta(Vec2 v) { SetSizing(sizeDelta_, v); }
void RectTransform::SetPivot(Vec2 v) { SetPlacement(pivot_, v); }
void RectTransform::SetAnchoredPosition(Vec2 v) { SetPlacement(anchoredPosition_, v); }
void RectTransform::SetLocalScale(Vec2 v) { SetPlacement(localScale_, v); }

void RectTransform::SetAll(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta,
                           Vec2 localScale) {
  if (anchorMin == anchorMin_ && anchorMax == anchorMax_ && pivot == pivot_ && anchoredPosition == anchoredPosition_ &&
      sizeDelta == sizeDelta_ && localScale == localScale_) {
    return;
  }
  // The old size is read before the first write, and one notification follows the last, so nobody
  // is told about a half-updated rectangle.
  const Vec2 old = rect().size();
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  pivot_ = pivot;
  anchoredPosition_ = anchoredPosition;
  sizeDelta_ = sizeDelta;
  localScale_ = localScale;
  Changed(old);
}

// ---- derived values ----

Vec2 RectTransform::offsetMin() const { return anchoredPosition_ - Scale(sizeDelta_, pivot_); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition_ + Scale(sizeDelta_, Vec2{1, 1} - pivot_); }

// Example with sizeDelta 100, position 0 and pivot 0.5 on one axis: moving the minimum from -50 to
// -30 is a shift of 20, so sizeDelta becomes 80 and the position 10. The maximum is still 10 + 40
// = 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  const Vec2 shift = v - offsetMin();
  if (shift == Vec2{}) return;
  const Vec2 old = rect().size();
  sizeDelta_ -= shift;
  anchoredPosition_ += Scale(shift, Vec2{1, 1} - pivot_);
  Changed(old);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 shift = v - offsetMax();
  if (shift == Vec2{}) return;
  const Vec2 old = rect().size();
  sizeDelta_ += shift;
  // The pivot's share of the shift offsets the growth on the minimum side, so that corner stays
  // where it was.
  anchoredPosition_ += Scale(shift, pivot_);
  Changed(old);
}

Rect RectTransform::rect() const { return Geometry().rect; }

Vec2 RectTransform::localPosition() const {
  const RectTransform* parent = Hierarchy().parent;
  const Mapping parentMap = parent ? parent->Geometry().mapping : Mapping{};
  const Mapping own = Geometry().mapping;
  // Undoes the parent's offset and scale. An axis with a parent scale of 0 yields 0 instead of a
  // division by zero.
  return {parentMap.scale.x != 0 ? (own.offset.x - parentMap.offset.x) / parentMap.scale.x : 0,
          parentMap.scale.y != 0 ? (own.offset.y - parentMap.offset.y) / parentMap.scale.y : 0};
}

Vec2 RectTransform::position() const { return Geometry().mapping.offset; }

void RectTransform::SetPosition(Vec2 canvasPoint) {
  const RectTransform* parent = Hierarchy().parent;
  const Vec2 target = parent ? parent->InverseTransformPoint(canvasPoint) : canvasPoint;
  // The anchored and local positions differ by a constant for given anchors, so the local
  // difference can be added directly. Under a parent scale of 2, a move of 10 in canvas space adds
  // 5.
  SetAnchoredPosition(anchoredPosition_ + (target - localPosition()));
}

Vec2 RectTransform::lossyScale() const { return Geometry().mapping.scale; }

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int a = static_cast<int>(axis);
  const RectTransform* parent = Hierarchy().parent;
  const float parentSize = parent ? Get(parent->rect().size(), a) : 0;
  Vec2 delta = sizeDelta_;
  // Subtracts what the anchors already span: for length 300 with anchors 0 to 1 in a parent of
  // 400, sizeDelta becomes -100. Without a parent the span counts as 0.
  Set(delta, a, size - parentSize * (Get(anchorMax_, a) - Get(anchorMin_, a)));
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  Vec2 amin = anchorMin_, amax = anchorMax_, delta = sizeDelta_, pos = anchoredPosition_;
  // Both anchors meet on the chosen edge, so the length on this axis is sizeDelta alone and no
  // longer follows the parent. The other axis is left as it is.
  Set(amin, a, fromEnd ? 1.0f : 0.0f);
  Set(amax, a, fromEnd ? 1.0f : 0.0f);
  Set(delta, a, size);
  const float p = Get(pivot_, a);
  // The position places the pivot, not the edge. With inset 5, size 30 and pivot 0.5 it is -5 - 15
  // = -20 from the top or right, and 5 + 15 = 20 from the bottom or left.
  Set(pos, a, fromEnd ? -inset - size * (1 - p) : inset + size * p);
  SetAll(amin, amax, pivot_, pos, delta, localScale_);
}

std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vec2{r.xMin(), r.yMin()}, Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.yMin()}};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  std::array<Vec2, 4> corners = GetLocalCorners();
  for (Vec2& c : corners) c = TransformPoint(c);
  return corners;
}

Rect RectTransform::worldRect() const {
  const Rect r = rect();
  const Vec2 a = TransformPoint(r.min()), b = TransformPoint(r.max());
  // A negative scale swaps the corners, so they are sorted again. Two corners are enough because
  // the mapping only scales and moves.
  return Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Vec2 RectTransform::TransformPoint(Vec2 local) const {
  const Mapping& m = Geometry().mapping;
  return m.offset + Scale(m.scale, local);
}

Vec2 RectTransform::InverseTransformPoint(Vec2 canvasPoint) const {
  const Mapping& m = Geometry().mapping;
  const Vec2 d = canvasPoint - m.offset;
  return {m.scale.x != 0 ? d.x / m.scale.x : 0, m.scale.y != 0 ? d.y / m.scale.y : 0};
}

// ---- hierarchy callbacks ----

void RectTransform::OnEnable() {
  // An object that appears or vanishes changes what a layout group above it has to place, so
  // enabling and disabling both request a rebuild as well as marking the canvases.
  UiSystem::Get().MarkCanvasesBelow(gameObject(), true);
  LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::OnDisable() {
  UiSystem::Get().MarkCanvasesBelow(gameObject(), true);
  LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::OnDestroy() {
  // Find may return null, in which case there is no queue to leave. Otherwise a queued transform
  // must be taken out before its pointer dies.
  if (UiSystem* ui = UiSystem::Find()) ui->Dequeue(this);
  // Erases the entry only if it still points here, because a later Awake on the same object would
  // have replaced it.
  if (auto it = Registry().find(gameObject()); it != Registry().end() && it->second == this) Registry().erase(it);
}

void RectTransform::OnParentChanged(GameObject*, bool) {
  UiSystem& ui = UiSystem::Get();
  // The hierarchy change comes first so that the calls after it do not work from the old parent
  // and canvas. The worldPositionStays argument is ignored: the anchored position is kept, so the
  // object can move on screen. The size is reported without a comparison, since a stretched
  // rectangle follows its new parent.
  ui.HierarchyChangedAt(gameObject());
  LayoutRebuilder::MarkLayoutForRebuild(this);
  ui.RectSizeChanged(this);
}

void RectTransform::OnChildrenChanged() {
  // Outside a canvas there is no draw list to refresh.
  if (Canvas* c = DrawCanvas()) c->MarkDirty(true);
}

// ---- helpers ----

RectTransform* CreateUiObject(std::string name, GameObject* parent) {
  GameObject* object = GameObject::Create(std::move(name), parent);
  return object->AddComponent<RectTransform>();
}

RectTransform* CreateUiObject(std::string name, Component* parent) {
  return CreateUiObject(std::move(name), parent ? parent->gameObject() : nullptr);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint, Vec2& local) {
  if (!rect) return false;
  local = rect->InverseTransformPoint(screenPoint);
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint) {
  if (!rect) return false;
  // The point is tested in local space, where the rectangle is unscaled, so scaling needs no
  // special case.
  return rect->rect().Contains(rect->InverseTransformPoint(screenPoint));
}

}  // namespace eng
