/*
 * Turns UI graphics into screen-space quads and tells the canvas when they must be rebuilt.
 * Setters store a value and mark the drawing canvas dirty; when it draws, Draw lets Populate add
 * quads through QuadSink::Add, which applies alpha, flips y, snaps to pixels and clips, and then
 * Draw slips any outline copies in behind them. Populate works in canvas space with y up, while
 * the finished quads are in screen space with y down. Colour fades are registered with the UI
 * system and move on through AdvanceFade.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"

namespace eng {
namespace {

RectF Intersect(const RectF& a, const RectF& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::max(x0, std::min(a.x + a.w, b.x + b.w)), y1 = std::max(y0, std::min(a.y + a.h, b.y + b.h));
  return {x0, y0, x1 - x0, y1 - y0};
}

// `structure` is true when a graphic comes or goes or a mask changes, and false when only the look
// of existing quads does. Without a rect transform or a drawing canvas nothing is marked.
void MarkOwnCanvas(const Component& component, bool structure) {
  if (const RectTransform* rect = RectTransform::Of(component.gameObject())) {
    if (Canvas* canvas = rect->DrawCanvas()) canvas->MarkDirty(structure);
  }
}

}  // namespace

// ---- QuadSink ----

void QuadSink::Add(const std::shared_ptr<const Image>& image, RectF source, Rect canvasRect, Color tint,
                   const Rect* extraClip) {
  tint.a *= alpha_;
  // Written as !(x > 0) so that a NaN size is rejected along with zero and negative ones. An
  // invisible graphic therefore adds no quads, and Draw gives it no outline either.
  if (tint.a <= 0 || !(canvasRect.width > 0) || !(canvasRect.height > 0)) return;
  // Canvas y runs up and screen y down, so the top edge becomes the origin: y 100 with height 50
  // on a 1920-high screen lands at 1920 - 150 = 1770.
  auto toScreen = [&](const Rect& c) { return RectF{c.x, screenHeight_ - c.yMax(), c.width, c.height}; };
  // Edges on whole pixels: neighbouring quads (nine slices, rows) then share them exactly and the
  // rasteriser leaves no seam. Anything visible keeps at least one pixel.
  auto snap = [](float lo, float hi) {
    // A span of 10.2 to 10.4 rounds to 10 at both ends and is widened to 10..11.
    const float a = std::round(lo), b = std::max(std::round(hi), a + 1);
    return std::pair{a, b};
  };
  const RectF exact = toScreen(canvasRect);
  const auto [x0, x1] = snap(exact.x, exact.x + exact.w);
  const auto [y0, y1] = snap(exact.y, exact.y + exact.h);
  const RectF r{x0, y0, x1 - x0, y1 - y0};
  std::optional<RectF> clip;
  // The sink's own clip is already in screen pixels, while extraClip comes in canvas coordinates
  // and must be converted before the two are intersected.
  if (clip_) clip = *clip_;
  if (extraClip) {
    const RectF extra = toScreen(*extraClip);
    clip = clip ? Intersect(*clip, extra) : extra;
  }
  // Quads wholly outside are dropped here, and touching an edge counts as outside. One that is
  // partly inside keeps its full corners and source and carries the clip rectangle with it.
  if (clip && (r.x >= clip->x + clip->w || r.x + r.w <= clip->x || r.y >= clip->y + clip->h || r.y + r.h <= clip->y)) {
    return;
  }
  DrawQuad quad;
  quad.image = image;
  quad.source = source;
  quad.corners = {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x + r.w, r.y + r.h}, Vec2{r.x, r.y + r.h}};
  quad.tint = tint;
  if (clip) {
    quad.clip = true;
    quad.clipRect = *clip;
  }
  out_.push_back(std::move(quad));
}

// ---- Graphic ----

void Graphic::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const {
  const RectTransform* rect = rectTransform();
  return rect ? rect->canvas() : nullptr;
}

void Graphic::SetColor(const Color& color) { SetVisual(color_, color); }

void Graphic::SetVerticesDirty() { MarkOwnCanvas(*this, false); }

void Graphic::SetLayoutDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// Enabling changes which graphics the canvas draws as well as what the layout has to place, so
// both are marked; OnDisable mirrors this.
void Graphic::OnEnable() {
  MarkOwnCanvas(*this, true);
  SetLayoutDirty();
}

void Graphic::OnDisable() {
  MarkOwnCanvas(*this, true);
  SetLayoutDirty();
}

void Graphic::OnDestroy() {
  // StartFade handed this object to the UI system, so it has to be withdrawn before the object
  // goes.
  if (UiSystem* ui = UiSystem::Find()) ui->StopFade(this);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale) {
  // Asking again for the target of a running fade changes nothing: the fade keeps its elapsed time
  // and its first duration.
  if (fade_.target == target && (fade_.running || fade_.current == target)) return;
  // Starts from the colour shown now, so a fade that interrupts another does not jump.
  fade_.start = fade_.current;
  fade_.target = target;
  fade_.elapsed = 0;
  fade_.duration = duration;
  fade_.unscaled = ignoreTimeScale;
  // Applied at once. This also keeps a zero duration away from the division in AdvanceFade.
  if (duration <= 0) {
    fade_.running = false;
    fade_.current = target;
    if (UiSystem* ui = UiSystem::Find()) ui->StopFade(this);
    SetVerticesDirty();
    return;
  }
  fade_.running = true;
  UiSystem::Get().StartFade(this);
}

// Returns whether the fade has more to do; the step that reaches the end returns false.
bool Graphic::AdvanceFade(float unscaledDelta, float scaledDelta) {
  if (!fade_.running) return false;
  fade_.elapsed += fade_.unscaled ? unscaledDelta : scaledDelta;
  // Clamped so that a long frame cannot overshoot: with duration 0.2 and steps of 0.15, t is 0.75
  // and then 1.
  const float t = Clamp01(fade_.elapsed / fade_.duration);
  fade_.current = Lerp(fade_.start, fade_.target, t);
  SetVerticesDirty();
  fade_.running = t < 1;
  return fade_.running;
}

bool Graphic::Raycast(Vec2 canvasPoint) const {
  const RectTransform* rect = rectTransform();
  return rect && rect->worldRect().Contains(canvasPoint) && IsRaycastLocationValid(canvasPoint);
}

void Graphic::Draw(QuadSink& sink) {
  const size_t start = sink.count();
  Populate(sink);
  const Outline* outline = rectTransform()->parts().outline;
  if (!outline || !outline->isActiveAndEnabled() || sink.count() == start) return;
  std::vector<DrawQuad>& quads = sink.quads();
  // Copied out first, because the loop below writes over and may reallocate the part of the vector
  // they came from.
  const std::vector<DrawQuad> originals(quads.begin() + static_cast<std::ptrdiff_t>(start), quads.end());
  quads.resize(start);
  const Vec2 scale = rectTransform()->lossyScale();
  const Vec2 d{outline->effectDistance().x * scale.x, outline->effectDistance().y * scale.y};
  const Color effect = outline->effectColor();
  // Screen y runs down, canvas y up.
  for (const Vec2 shift : {Vec2{d.x, -d.y}, Vec2{d.x, d.y}, Vec2{-d.x, -d.y}, Vec2{-d.x, d.y}}) {
    for (DrawQuad copy : originals) {
      for (Vec2& corner : copy.corners) corner += shift;
      // The quad's alpha already includes its own colour and the sink's alpha, so the outline
      // fades with the graphic: 0.5 on 0.5 gives 0.25. The clip rectangle is not shifted, so masks
      // cut the outline at the same place.
      copy.tint = Color{effect.r, effect.g, effect.b, effect.a * copy.tint.a};
      quads.push_back(std::move(copy));
    }
  }
  // The originals go last so that they are drawn over their outline; each visible quad ends up as
  // five.
  quads.insert(quads.end(), originals.begin(), originals.end());
}

// ---- UiImage ----

void UiImage::SetSprite(std::shared_ptr<const Sprite> sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  SetVerticesDirty();
  SetLayoutDirty();
}

namespace {

// Canvas units per sprite pixel: canvases have 100 reference pixels per unit.
float UnitsPerPixel(const Sprite& sprite) { return 100 / sprite.pixelsPerUnit(); }

}  // namespace

// A sprite 50 px wide at 50 pixels per unit prefers 50 * 100 / 50 = 100 canvas units.
float UiImage::preferredWidth() const { return sprite_ ? sprite_->rect().w * UnitsPerPixel(*sprite_) : 0; }
float UiImage::preferredHeight() const { return sprite_ ? sprite_->rect().h * UnitsPerPixel(*sprite_) : 0; }

void UiImage::Populate(QuadSink& sink) {
  const RectTransform* rect = rectTransform();
  Rect area = rect->worldRect();
  if (!sprite_) {
    sink.Add(nullptr, {}, area, drawColor());
    return;
  }
  const std::shared_ptr<const Image> image = sprite_->texture()->image();
  const RectF source = sprite_->ImageSource();
  const SpriteBorder border = sprite_->border();
  // A sliced image without any border is drawn as one plain quad.
  const bool sliced = type_ == Type::Sliced && (border.left > 0 || border.right > 0 || border.top > 0 || border.bottom > 0);
  if (!sliced) {
    // The size checks keep both ratios below from dividing by zero.
    if (preserveAspect_ && source.w > 0 && source.h > 0 && area.width > 0 && area.height > 0) {
      const float spriteRatio = source.w / source.h;
      const Vec2 pivot = rect->pivot();
      // A 200x100 source in a 100x100 area has ratio 2 against 1, so the height becomes 50, and
      // the spare 50 is shared by the pivot: at 0.5 the image moves up 25.
      if (spriteRatio > area.width / area.height) {
        const float height = area.width / spriteRatio;
        area.y += (area.height - height) * pivot.y;
        area.height = height;
      } else {
        const float width = area.height * spriteRatio;
        area.x += (area.width - width) * pivot.x;
        area.width = width;
      }
    }
    sink.Add(image, source, area, drawColor());
    return;
  }
  // Nine slices. Borders shrink together when the rectangle is smaller than they are.
  const Vec2 scale = rect->lossyScale();
  const float unit = UnitsPerPixel(*sprite_);
  float left = border.left * unit * scale.x, right = border.right * unit * scale.x;
  float bottom = border.bottom * unit * scale.y, top = border.top * unit * scale.y;
  // Borders of 30 and 10 in a width of 20 shrink by 0.5 to 15 and 5. The middle column then has no
  // width and the sink drops it.
  if (left + right > area.width && left + right > 0) {
    const float k = area.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > area.height && bottom + top > 0) {
    const float k = area.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {area.xMin(), area.xMin() + left, area.xMax() - right, area.xMax()};
  // Listed from the top to match sy, which grows downwards in the image; that is why ys[row + 1]
  // is passed as the lower edge below.
  const float ys[4] = {area.yMax(), area.yMax() - top, area.yMin() + bottom, area.yMin()};  // top down
  // Source edges stay in image pixels and use the unscaled borders, so shrunken corners still show
  // the whole corner of the sprite.
  const float sx[4] = {source.x, source.x + border.left, source.x + source.w - border.right, source.x + source.w};
  const float sy[4] = {source.y, source.y + border.top, source.y + source.h - border.bottom, source.y + source.h};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !fillCenter_) continue;
      const RectF piece{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      sink.Add(image, piece, Rect::MinMax(xs[col], ys[row + 1], xs[col + 1], ys[row]), drawColor());
    }
  }
}

// ---- RawImage ----

void RawImage::Populate(QuadSink& sink) {
  const Rect area = rectTransform()->worldRect();
  if (!texture_) {
    sink.Add(nullptr, {}, area, drawColor());
    return;
  }
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  // uvRect counts y from the bottom and the image from the top. In a texture 256 high, y 0 with
  // height 0.25 selects rows 192 to 256.
  const RectF source{uvRect_.x * w, (1 - uvRect_.yMax()) * h, uvRect_.width * w, uvRect_.height * h};
  sink.Add(texture_->image(), source, area, drawColor());
}

// ---- Outline ----

void Outline::Changed() { MarkOwnCanvas(*this, false); }

void Outline::SetEffectColor(const Color& c) {
  effectColor_ = c;
  Changed();
}

void Outline::SetEffectDistance(Vec2 d) {
  effectDistance_ = d;
  Changed();
}

// ---- Mask, RectMask2D ----

void Mask::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }
// Marked as structural, unlike an outline change, which only touches vertices.
void Mask::Changed() { MarkOwnCanvas(*this, true); }

void Mask::SetShowMaskGraphic(bool value) {
  if (showMaskGraphic_ == value) return;
  showMaskGraphic_ = value;
  Changed();
}

void RectMask2D::Awake() { gameObject()->GetOrAddComponent<RectTransform>(); }
void RectMask2D::Changed() { MarkOwnCanvas(*this, true); }

}  // namespace eng
