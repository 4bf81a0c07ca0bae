/*
 * Turns the object tree under a canvas into quads and caches the result in two layers.
 * CollectEntries walks the tree and records graphics with their clip index and group alpha;
 * AppendQuads has them emit quads and keeps those for later calls. MarkDirty outdates the quads or
 * both layers, which are rebuilt when next asked for. A root canvas also takes its size and scale
 * from the screen and CanvasScaler, through SyncRootGeometry.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// Starts at the parent because Collect multiplies in the object's own group. Two groups above at
// 0.5 give 0.25, so a nested canvas collected on its own still fades with its ancestors.
float GroupAlphaAbove(const GameObject* object) {
  float alpha = 1;
  for (const GameObject* o = object->parent(); o; o = o->parent()) {
    const RectTransform* rect = RectTransform::Of(o);
    const CanvasGroup* group = rect ? rect->parts().canvasGroup : o->GetComponent<CanvasGroup>();
    if (group && group->isActiveAndEnabled()) alpha *= group->alpha();
  }
  return alpha;
}

// Flips from y up to y down: on a screen 1080 high, a rect from y 100 to 150 gets its top at 930.
RectF ToScreen(const Rect& r) {
  return {r.x, static_cast<float>(Screen::height()) - r.yMax(), r.width, r.height};
}

}  // namespace

// ---- Canvas ----

Canvas* Canvas::On(const GameObject* object) {
  const RectTransform* rect = RectTransform::Of(object);
  Canvas* canvas = rect ? rect->parts().canvas : object->GetComponent<Canvas>();
  return canvas && !canvas->IsDestroyed() ? canvas : nullptr;
}

void Canvas::Awake() {
  gameObject()->GetOrAddComponent<RectTransform>();
  UiSystem& ui = UiSystem::Get();
  ui.Register(this);
  ui.HierarchyChangedAt(gameObject());
  SyncRootGeometry();
}

void Canvas::OnEnable() {
  SyncRootGeometry();
  UiSystem::Get().MarkCanvasesBelow(gameObject(), true);
}

void Canvas::OnDisable() { UiSystem::Get().MarkCanvasesBelow(gameObject(), true); }

void Canvas::OnDestroy() {
  if (UiSystem* ui = UiSystem::Find()) {
    ui->Unregister(this);
    ui->HierarchyChangedAt(gameObject());
  }
}

void Canvas::SetSortingOrder(int order) { sortingOrder_ = order; }

void Canvas::SetOverrideSorting(bool value) {
  if (overrideSorting_ == value) return;
  overrideSorting_ = value;
  // Overriding decides whether Collect stops at this canvas, so the change also affects the list
  // of the canvas around it.
  UiSystem::Get().HierarchyChangedAt(gameObject());
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (const GameObject* o = gameObject()->parent(); o; o = o->parent()) {
    if (Canvas* c = On(o)) root = c;
  }
  return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

float Canvas::scaleFactor() const {
  const RectTransform* rect = rootCanvas()->rectTransform();
  return rect ? rect->localScale().x : 1;
}

RectF Canvas::pixelRect() const {
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

bool Canvas::IsDrawCanvas() const {
  const RectTransform* rect = rectTransform();
  return rect && rect->DrawCanvas() == this;
}

bool Canvas::IsShown() const {
  if (!isActiveAndEnabled()) return false;
  for (const GameObject* o = gameObject()->parent(); o; o = o->parent()) {
    if (const Canvas* c = On(o); c && !c->enabled()) return false;
  }
  return true;
}

void Canvas::SyncRootGeometry() {
  if (!isRootCanvas()) return;
  RectTransform* rect = rectTransform();
  if (!rect) return;
  const int width = std::max(1, Screen::width());
  const int height = std::max(1, Screen::height());
  float scale = 1;
  if (const CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
    scale = scaler->ComputeScaleFactor(width, height);
  }
  // The negated test also catches NaN; the scale is divided by below.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
  // The size is divided by the scale that is then applied, so the canvas covers the screen: 1920
  // by 1080 at scale 2 gives 960 by 540 units centred at (960, 540).
  rect->SetAll({0, 0}, {0, 0}, {0.5f, 0.5f}, screen * 0.5f, screen * (1 / scale), {scale, scale});
}

void Canvas::MarkDirty(bool structure) {
  quadsDirty_ = true;
  if (structure) structureDirty_ = true;
}

void Canvas::ForceUpdateCanvases() { UiSystem::Get().UpdateCanvases(); }

const std::vector<Canvas::DrawEntry>& Canvas::entries() {
  if (structureDirty_) CollectEntries();
  return entries_;
}

void Canvas::CollectEntries() {
  entries_.clear();
  clips_.clear();
  Collect(gameObject(), -1, GroupAlphaAbove(gameObject()), true);
  structureDirty_ = false;
  quadsDirty_ = true;
}

// Parents come before children, which sets the draw order. clip and alpha are passed by value, so
// a subtree's changes never reach its siblings.
void Canvas::Collect(GameObject* object, int clip, float alpha, bool head) {
  if (!object->activeInHierarchy()) return;
  RectTransform* rect = RectTransform::Of(object);
  if (!rect) {
    // A plain object in the tree draws nothing itself.
    for (GameObject* child : object->children()) Collect(child, clip, alpha, false);
    return;
  }
  const RectTransform::Parts& parts = rect->parts();
  // A nested canvas with override sorting is left out with its whole subtree; an enabled one
  // without it is drawn as part of this list.
  if (!head && parts.canvas && (parts.canvas->overrideSorting() || !parts.canvas->enabled())) return;
  if (parts.canvasGroup && parts.canvasGroup->isActiveAndEnabled()) alpha *= parts.canvasGroup->alpha();
  const Mask* mask = parts.mask && parts.mask->isActiveAndEnabled() ? parts.mask : nullptr;
  const bool clips = mask || (parts.rectMask && parts.rectMask->isActiveAndEnabled());
  for (Graphic* g : parts.graphics) {
    if (!g->isActiveAndEnabled()) continue;
    // Only the first active graphic of an object counts. A hidden mask graphic stays in the
    // entries with visible false, and AppendQuads skips it.
    entries_.push_back({g, clip, alpha, !mask || mask->showMaskGraphic()});
    break;
  }
  if (clips) {
    // Added after the object's own graphic, so the clip applies only to what lies below it. A
    // clip's parent has a lower index or is -1, so the chain always ends.
    clips_.push_back({rect, clip});
    clip = static_cast<int>(clips_.size()) - 1;
  }
  for (GameObject* child : object->children()) Collect(child, clip, alpha, false);
}

bool Canvas::InsideClip(int clip, Vec2 canvasPoint) const {
  for (int i = clip; i >= 0; i = clips_[static_cast<size_t>(i)].parent) {
    if (!clips_[static_cast<size_t>(i)].rect->worldRect().Contains(canvasPoint)) return false;
  }
  return true;
}

RectF Canvas::ClipScreenRect(int clip) const {
  // Needs an index of 0 or more, which AppendQuads checks. The intersection is taken with y up and
  // flipped once at the end.
  Rect area = clips_[static_cast<size_t>(clip)].rect->worldRect();
  for (int i = clips_[static_cast<size_t>(clip)].parent; i >= 0; i = clips_[static_cast<size_t>(i)].parent) {
    area = area.Intersect(clips_[static_cast<size_t>(i)].rect->worldRect());
  }
  return ToScreen(area);
}

void Canvas::AppendQuads(DrawList& list) {
  // Must come before the quadsDirty_ test, because a fresh collection sets that flag.
  entries();
  if (quadsDirty_) {
    quads_.clear();
    const float screenHeight = static_cast<float>(Screen::height());
    for (const DrawEntry& e : entries_) {
      if (!e.visible) continue;
      RectF clipRect;
      if (e.clip >= 0) clipRect = ClipScreenRect(e.clip);
      QuadSink sink(quads_, screenHeight, e.alpha, e.clip >= 0 ? &clipRect : nullptr);
      e.graphic->Draw(sink);
    }
    quadsDirty_ = false;
  }
  for (const DrawQuad& quad : quads_) list.Add(quad);
}

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor(int width, int height) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constantScale_;
  const double w = std::max(1, width), h = std::max(1, height);
  const double refW = std::max(1e-6f, referenceResolution_.x), refH = std::max(1e-6f, referenceResolution_.y);
  const double logW = std::log2(w / refW), logH = std::log2(h / refH);
  // Blends in log space, so doubling and halving cancel: a width at 2 times and a height at 0.5
  // times the reference with match 0.5 give 1, where a plain average would give 1.25.
  return static_cast<float>(std::exp2(logW + (logH - logW) * match_));
}

void CanvasScaler::Apply() {
  if (Canvas* canvas = GetComponent<Canvas>()) canvas->SyncRootGeometry();
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  mode_ = mode;
  Apply();
}

void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
  referenceResolution_ = resolution;
  Apply();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  match_ = Clamp01(match);
  Apply();
}

void CanvasScaler::SetScaleFactor(float factor) {
  constantScale_ = std::max(0.01f, factor);
  Apply();
}

void CanvasScaler::OnEnable() { Apply(); }
// SyncRootGeometry ignores a scaler that is not enabled, so the canvas goes back to scale 1.
void CanvasScaler::OnDisable() { Apply(); }

// ---- CanvasGroup ----

void CanvasGroup::SetAlpha(float alpha) {
  alpha = Clamp01(alpha);
  if (alpha_ == alpha) return;
  alpha_ = alpha;
  Changed();
}

// Alpha is stored in the collected entries, so redrawing the quads alone would not show the
// change.
void CanvasGroup::Changed() { UiSystem::Get().MarkCanvasesBelow(gameObject(), true); }
void CanvasGroup::OnEnable() { Changed(); }
void CanvasGroup::OnDisable() { Changed(); }

}  // namespace eng
