/*
 * Builds a full-screen panel with a logo once, then moves it by one vertical offset: 0 covers the
 * screen and TravelDistance puts it out of view. The routines run per frame on unscaled time and
 * share that offset and the object's active state. EnsureBuilt must run first, since without it
 * there is no panel to move.
 */
#include "src/foundation/ui/brand_curtain_overlay.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world/sprite.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {
namespace {

using kolvu_detail::Stretch;

// 0 at the start, 1 once `seconds` have passed; a duration of 0 or less is over at once.
double Progress(double start, double seconds) {
  // Also keeps the division below from dividing by zero.
  if (seconds <= 0) return 1;
  return std::clamp((eng::Time::unscaledTime() - start) / seconds, 0.0, 1.0);
}

}  // namespace

void BrandCurtainOverlay::EnsureBuilt(eng::RectTransform* parent) {
  if (built) return;
  if (parent) gameObject()->SetParent(parent->gameObject(), false);
  Stretch(gameObject()->GetOrAddComponent<eng::RectTransform>())->SetLocalScale({1, 1});
  canvas = KolvuUgUiDialogScaffold::EnsureOverlayCanvas(this, CurtainSortingOrder);
  canvas->SetOverrideSorting(true);
  // Needs a CanvasScaler on the object by this point; its reference height is the shortest travel.
  travelDistance = gameObject()->GetComponent<eng::CanvasScaler>()->referenceResolution().y;

  curtainRt = Stretch(eng::CreateUiObject("CurtainPanel", eng::RectTransform::Of(gameObject())));
  eng::RectTransform* background = Stretch(eng::CreateUiObject("CurtainBackground", curtainRt));
  auto* fill = background->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiTheme::BrandCurtainBackground);
  fill->SetRaycastTarget(true);

  eng::RectTransform* logo = eng::CreateUiObject("Logo", curtainRt);
  logo->SetAnchorMin({0.5f, 0.55f});
  logo->SetAnchorMax({0.5f, 0.55f});
  logo->SetPivot({0.5f, 0.5f});
  logo->SetSizeDelta({420, 420});
  auto* image = logo->gameObject()->AddComponent<eng::UiImage>();
  image->SetPreserveAspect(true);
  image->SetRaycastTarget(false);
  if (auto sprite = eng::LoadSprite(LogoResource)) {
    image->SetSprite(std::move(sprite));
  } else {
    // Without a logo the image turns fully transparent, leaving the plain background.
    image->SetColor({1, 1, 1, 0});
  }
  built = true;
  gameObject()->SetActive(false);
}

void BrandCurtainOverlay::ShowCovering() {
  if (!built) return;
  gameObject()->SetActive(true);
  SetPanelOffset(0);
}

float BrandCurtainOverlay::TravelDistance() const {
  // A hidden canvas is not measured; the height it had when last shown stands.
  if (canvas && gameObject()->activeInHierarchy()) {
    const float scale = canvas->scaleFactor();
    // Converts pixels to layout units: 2400 pixels at scale 2 are 1200 units.
    if (scale > 0) measuredHeight = canvas->pixelRect().h / scale;
  }
  return std::max(travelDistance, measuredHeight);
}

float BrandCurtainOverlay::PanelOffset() const { return curtainRt ? curtainRt->offsetMin().y : 0; }

void BrandCurtainOverlay::SetPanelOffset(float y) {
  if (!curtainRt) return;
  // Moving both offsets by the same amount shifts the stretched panel without resizing it.
  curtainRt->SetOffsetMin({0, y});
  curtainRt->SetOffsetMax({0, y});
}

eng::Routine BrandCurtainOverlay::HoldRoutine(double seconds) {
  ShowCovering();
  const double end = eng::Time::unscaledTime() + seconds;
  while (eng::Time::unscaledTime() < end) co_await eng::NextFrame();
}

eng::Routine BrandCurtainOverlay::RiseRoutine(double seconds) {
  ShowCovering();
  const double start = eng::Time::unscaledTime();
  while (Progress(start, seconds) < 1) {
    // The distance is read again each frame, so a resized canvas is followed; halfway through a
    // travel of 1080 the offset is 540.
    SetPanelOffset(TravelDistance() * static_cast<float>(Progress(start, seconds)));
    co_await eng::NextFrame();
  }
  // The loop ends without drawing progress 1, so the end position is set here, before hiding,
  // while the canvas can still be measured.
  SetPanelOffset(TravelDistance());
  if (built) gameObject()->SetActive(false);
}

eng::Routine BrandCurtainOverlay::FallRoutine(double seconds) {
  // Activated first, because TravelDistance only measures an active canvas.
  if (built) gameObject()->SetActive(true);
  SetPanelOffset(TravelDistance());
  const double start = eng::Time::unscaledTime();
  while (Progress(start, seconds) < 1) {
    SetPanelOffset(TravelDistance() * static_cast<float>(1 - Progress(start, seconds)));
    co_await eng::NextFrame();
  }
  SetPanelOffset(0);
}

// Only waits, leaving the panel where it is, whereas HoldRoutine first puts it over the screen.
eng::Routine BrandCurtainOverlay::HoldAfterFallRoutine(double seconds) {
  const double end = eng::Time::unscaledTime() + seconds;
  while (eng::Time::unscaledTime() < end) co_await eng::NextFrame();
}

}  // namespace qm
