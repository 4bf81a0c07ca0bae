#pragma once

// Canvases: the roots UI graphics draw under.
//
// A root canvas (one with no canvas above it) is a screen-space overlay: its rectangle covers the
// screen, scaled by its CanvasScaler, and it draws above the world. A canvas inside another one
// draws as part of it, in hierarchy order, unless it overrides sorting: then it draws on its own,
// by its own sorting order, among the root canvases. Canvases draw in ascending sorting order (ties
// in hierarchy order), so a higher order is in front. A canvas that is disabled hides its subtree;
// the object can stay active meanwhile.
//
// Only canvases that own a draw list (root or override-sorting) and carry a GraphicRaycaster
// receive pointer rays; graphics of plain nested canvases are tested by the canvas that draws them.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay };

class Canvas final : public Component, public ICloneable {
 public:
  Canvas() = default;
  Canvas(const Canvas& other)
      : Component(), renderMode(other.renderMode), sortingOrder_(other.sortingOrder_), overrideSorting_(other.overrideSorting_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Canvas>(*this); }

  // Screen-space overlay is the only mode.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value);

  bool isRootCanvas() const;
  // The topmost canvas above (or this one).
  Canvas* rootCanvas() const;
  // The root canvas's units-to-pixels factor (from its scaler; 1 without one).
  float scaleFactor() const;
  // The screen rectangle the canvas covers, in pixels (origin top-left).
  RectF pixelRect() const;
  RectTransform* rectTransform() const;

  // Brings every canvas up to date now: root sizes, pending layouts, scroll views.
  static void ForceUpdateCanvases();

  // ---- engine internals ----
  // The canvas on `object` unless it is being destroyed; null when there is none.
  static Canvas* On(const GameObject* object);
  struct DrawEntry {
    Graphic* graphic;
    int clip;     // index into clips(), -1 when unclipped
    float alpha;  // product of the canvas groups above
    bool visible; // false for the graphic of a mask that does not show it
  };
  struct ClipNode {
    RectTransform* rect;
    int parent;
  };
  // Whether this canvas owns a draw list (root or override-sorting).
  bool IsDrawCanvas() const;
  // Visible: active, enabled, and every canvas above enabled too.
  bool IsShown() const;
  void MarkDirty(bool structure);
  // The graphics this canvas draws, back to front (rebuilt when the structure changed).
  const std::vector<DrawEntry>& entries();
  const std::vector<ClipNode>& clips() const { return clips_; }
  // Whether `canvasPoint` lies inside clip node `clip` and all the nodes above it.
  bool InsideClip(int clip, Vec2 canvasPoint) const;
  // The screen-pixel rectangle of clip node `clip` (the intersection of its chain).
  RectF ClipScreenRect(int clip) const;
  void AppendQuads(DrawList& list);
  // A root canvas sizes its rectangle to the screen and its scale factor.
  void SyncRootGeometry();
  bool structureDirty() const { return structureDirty_; }
  bool quadsDirty() const { return quadsDirty_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CollectEntries();
  void Collect(GameObject* object, int clip, float alpha, bool head);

  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  bool structureDirty_ = true;
  bool quadsDirty_ = true;
  std::vector<DrawEntry> entries_;
  std::vector<ClipNode> clips_;
  std::vector<DrawQuad> quads_;
};

// Sets its canvas's scale factor. The scale-with-screen-size factor is
// 2^lerp(log2(w / refW), log2(h / refH), match): for 1080 x 1920 with match 0.5 that is
// sqrt((w / 1080) * (h / 1920)).
class CanvasScaler final : public Component, public ICloneable {
 public:
  CanvasScaler() = default;
  CanvasScaler(const CanvasScaler& other)
      : Component(),
        mode_(other.mode_),
        referenceResolution_(other.referenceResolution_),
        match_(other.match_),
        constantScale_(other.constantScale_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<CanvasScaler>(*this); }

  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 resolution);
  // 0 = match the width, 1 = match the height.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);
  // The factor of the constant-pixel-size mode.
  float scaleFactor() const { return constantScale_; }
  void SetScaleFactor(float factor);

  // The factor for a screen of `width` x `height` pixels (each taken as at least 1).
  float ComputeScaleFactor(int width, int height) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();

  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  Vec2 referenceResolution_{800, 600};
  float match_ = 0;
  float constantScale_ = 1;
};

// Lets pointer rays hit its canvas's graphics.
class GraphicRaycaster final : public Component, public ICloneable {
 public:
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<GraphicRaycaster>(); }
};

// Fades its subtree: every graphic below draws with its alpha multiplied by this one (nested groups
// multiply).
class CanvasGroup final : public Component, public ICloneable {
 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup& other) : Component(), alpha_(other.alpha_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<CanvasGroup>(*this); }

  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed();
  float alpha_ = 1;
};

}  // namespace eng
