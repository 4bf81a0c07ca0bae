#pragma once

// Things a canvas draws and pointer rays hit: the Graphic base, UiImage, RawImage, the Outline effect
// and the two clippers (Mask and RectMask2D).

#include <memory>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_clone.h"
#include "engine/ui/ui_math.h"

namespace eng {

class Canvas;
class RectTransform;
class Sprite;
class Texture2D;

// Receives a graphic's quads as canvas-space rectangles and turns them into screen-pixel draw quads
// with the canvas group alpha and the clip rectangle applied, edges snapped to whole pixels.
class QuadSink {
 public:
  QuadSink(std::vector<DrawQuad>& out, float screenHeight, float alpha, const RectF* clip)
      : out_(out), screenHeight_(screenHeight), alpha_(alpha), clip_(clip) {}
  // `source` is in image pixels (ignored without an image). `extraClip` (canvas space) cuts the
  // quad further.
  void Add(const std::shared_ptr<const Image>& image, RectF source, Rect canvasRect, Color tint,
           const Rect* extraClip = nullptr);
  size_t count() const { return out_.size(); }
  std::vector<DrawQuad>& quads() { return out_; }
  float screenHeight() const { return screenHeight_; }

 private:
  std::vector<DrawQuad>& out_;
  float screenHeight_;
  float alpha_;
  const RectF* clip_;
};

class Graphic : public Component, public ICloneable {
 public:
  // Values above 1 are kept; the renderer clamps.
  const Color& color() const { return color_; }
  void SetColor(const Color& color);
  // Whether pointer rays hit it. A hit stops the ray even when nothing handles the event, and
  // fully transparent graphics are hit too.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }

  RectTransform* rectTransform() const;
  // The nearest canvas above.
  Canvas* canvas() const;

  // Multiplies the colour by `target`, reached over `duration` seconds (unscaled time unless told
  // otherwise); 0 switches at once.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true);
  Color fadeColor() const { return fade_.current; }

  // The canvas redraws this graphic / the layout around it runs again.
  void SetVerticesDirty();
  void SetLayoutDirty();

  // A ray at `canvasPoint` (canvas space) hits this graphic's rectangle and passes its own test.
  bool Raycast(Vec2 canvasPoint) const;

  // ---- engine internals ----
  // Appends this graphic's quads, with an outline when the object has one.
  void Draw(QuadSink& sink);
  // Advances the colour fade; false once it is over.
  bool AdvanceFade(float unscaledDelta, float scaledDelta);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Graphic() = default;
  // Settings only; a running fade is not copied.
  Graphic(const Graphic& other) : Component(), ICloneable(), color_(other.color_), raycastTarget_(other.raycastTarget_) {}
  virtual void Populate(QuadSink& sink) = 0;
  virtual bool IsRaycastLocationValid(Vec2 /*canvasPoint*/) const { return true; }
  // The colour with the running fade applied.
  Color drawColor() const { return color_ * fade_.current; }
  // Sets a field and redraws when it changed.
  template <class T>
  void SetVisual(T& field, const T& value) {
    if (field == value) return;
    field = value;
    SetVerticesDirty();
  }

 private:
  struct Fade {
    Color start, target, current;
    float duration = 0, elapsed = 0;
    bool unscaled = true;
    bool running = false;
  };
  Color color_;
  bool raycastTarget_ = true;
  Fade fade_;
};

// A sprite, or a solid colour without one.
class UiImage final : public Graphic, public GraphicLayoutElement {
 public:
  UiImage() = default;
  UiImage(const UiImage&) = default;
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<UiImage>(*this); }

  enum class Type { Simple, Sliced };

  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  Type type() const { return type_; }
  void SetType(Type type) { SetVisual(type_, type); }
  // Simple images keep the sprite's proportions, centred in the rectangle.
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool value) { SetVisual(preserveAspect_, value); }
  // Whether a sliced image draws its centre.
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool value) { SetVisual(fillCenter_, value); }

  // Layout: preferred size is the sprite's pixel size at the canvas's 100 reference pixels per
  // unit; nothing without a sprite.
  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void Populate(QuadSink& sink) override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
};

// A whole texture (or the part uvRect selects, in 0..1 with y up) stretched over the rectangle;
// white without a texture.
class RawImage final : public Graphic {
 public:
  RawImage() = default;
  RawImage(const RawImage&) = default;
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<RawImage>(*this); }

  const std::shared_ptr<const Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<const Texture2D> texture) { SetVisual(texture_, std::move(texture)); }
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect uv) { SetVisual(uvRect_, uv); }

 protected:
  void Populate(QuadSink& sink) override;

 private:
  std::shared_ptr<const Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

// Draws the graphic on its object four more times behind it, shifted by (±x, ±y) of effectDistance
// (canvas units), in effectColor with its alpha multiplied by the graphic's.
class Outline final : public Component, public ICloneable {
 public:
  Outline() = default;
  Outline(const Outline& other) : Component(), effectColor_(other.effectColor_), effectDistance_(other.effectDistance_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Outline>(*this); }

  Color effectColor() const { return effectColor_; }
  void SetEffectColor(const Color& c);
  Vec2 effectDistance() const { return effectDistance_; }
  void SetEffectDistance(Vec2 d);

  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed();
  Color effectColor_{0, 0, 0, 0.5f};
  Vec2 effectDistance_{1, -1};
};

// Clips the object's children (drawing and rays) to its rectangle. The graphic on the same object
// is drawn only with showMaskGraphic, but it takes rays either way.
class Mask final : public Component, public ICloneable {
 public:
  Mask() = default;
  Mask(const Mask& other) : Component(), showMaskGraphic_(other.showMaskGraphic_) {}
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Mask>(*this); }

  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool value);

  void Awake() override;
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed();
  bool showMaskGraphic_ = true;
};

// Clips the object's children (drawing and rays) to its rectangle; needs no graphic.
class RectMask2D final : public Component, public ICloneable {
 public:
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<RectMask2D>(); }
  void Awake() override;
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed();
};

}  // namespace eng
