/*
 * Draws a frame around a control while it is the event system's selected object. Ensure adds the
 * component; Start or the first selection, whichever comes earlier, builds the frame, and the
 * select and deselect events then show and hide it. OnEnable compares with the current selection
 * again, as that may have changed while the control was disabled.
 */
#include "src/foundation/ui/kolvu_selectable_focus_ring.h"

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {
namespace {

struct Edge {
  const char* name;
  eng::Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
};

constexpr float W = KolvuSelectableFocusRing::BorderWidth;
// Each strip is anchored along one side of the ring and reaches W inwards: Top spans the full
// width from y = -3 to 0 below the upper edge.
constexpr Edge kEdges[] = {
    {"Top", {0, 1}, {1, 1}, {0, -W}, {0, 0}},
    {"Bottom", {0, 0}, {1, 0}, {0, 0}, {0, W}},
    {"Left", {0, 0}, {0, 1}, {0, 0}, {W, 0}},
    {"Right", {1, 0}, {1, 1}, {-W, 0}, {0, 0}},
};

void Place(eng::RectTransform* r, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 offsetMin, eng::Vec2 offsetMax) {
  r->SetAnchorMin(anchorMin);
  r->SetAnchorMax(anchorMax);
  r->SetOffsetMin(offsetMin);
  r->SetOffsetMax(offsetMax);
}

bool IsSelected(const eng::GameObject* object) {
  const eng::EventSystem* system = eng::EventSystem::current();
  return system && system->currentSelectedGameObject() == object;
}

}  // namespace

void KolvuSelectableFocusRing::Ensure(eng::Selectable* control) {
  if (!control) return;
  KolvuUgUiStyles::SuppressKeyboardSelectionTint(control);
  control->gameObject()->GetOrAddComponent<KolvuSelectableFocusRing>();
}

// A ring that already exists is recoloured in place, hidden strips included; otherwise Build picks
// up the stored colour later.
void KolvuSelectableFocusRing::Ensure(eng::Selectable* control, eng::Color ringColor) {
  Ensure(control);
  if (!control) return;
  auto* ring = control->GetComponent<KolvuSelectableFocusRing>();
  ring->ringColor_ = ringColor;
  if (eng::GameObject* root = ring->ringRoot_.get()) {
    for (auto* image : root->GetComponentsInChildren<eng::UiImage>(true)) image->SetColor(ringColor);
  }
}

void KolvuSelectableFocusRing::Build() {
  // Both Start and OnSelect call this, so a second call must not add another frame.
  if (ringRoot_) return;
  eng::RectTransform* ring = eng::CreateUiObject("FocusRing", gameObject());
  // The ring extends W beyond the control on every side, so the strips lie outside it: a 100 x 40
  // control gets a 106 x 46 ring.
  Place(ring, {0, 0}, {1, 1}, {-W, -W}, {W, W});
  for (const Edge& e : kEdges) {
    eng::RectTransform* edge = eng::CreateUiObject(e.name, ring);
    Place(edge, e.anchorMin, e.anchorMax, e.offsetMin, e.offsetMax);
    auto* image = edge->gameObject()->AddComponent<eng::UiImage>();
    KolvuUgUiStyles::ApplySolidFill(image, ringColor_);
    image->SetRaycastTarget(false);
  }
  ring->gameObject()->SetAsLastSibling();
  ringRoot_ = ring->gameObject();
}

void KolvuSelectableFocusRing::Start() {
  Build();
  Show(IsSelected(gameObject()));
}

void KolvuSelectableFocusRing::OnEnable() {
  KolvuUgUiStyles::SuppressKeyboardSelectionTint(GetComponent<eng::Selectable>());
  Show(IsSelected(gameObject()));
}

void KolvuSelectableFocusRing::OnSelect(eng::BaseEventData&) {
  Build();
  Show(true);
}

void KolvuSelectableFocusRing::OnDeselect(eng::BaseEventData&) { Show(false); }

// Does nothing while there is no ring. Moving it to the end again keeps it drawn above siblings
// added since it was built.
void KolvuSelectableFocusRing::Show(bool visible) {
  if (eng::GameObject* ring = ringRoot_.get()) {
    ring->SetAsLastSibling();
    ring->SetActive(visible);
  }
}

}  // namespace qm
