/*
 * Builds the two chapter buttons once, keeps them under one object and passes their clicks to the
 * tutorial session. EnsureOn finds or creates that object, binds it to the current session and
 * refreshes the labels, but does not show the buttons; SetPersistentVisible does that. The object
 * and its buttons are switched separately, and the persistent flag has to agree with the buttons
 * because it decides whether a change is needed.
 */
#include "src/tutorial/tutorial_edge_nav_controller.h"

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/bar_text_line.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/tutorial/tutorial_session_controller.h"

namespace qm {

TutorialEdgeNavController* TutorialEdgeNavController::EnsureOn(eng::RectTransform* parent,
                                                               TutorialSessionController* session, bool enableHover) {
  if (!parent || !session) return nullptr;
  // Hide switches the whole object off, so a search among active objects alone would miss it and
  // build a second pair of buttons on the next run.
  auto* nav = parent->gameObject()->GetComponentInChildren<TutorialEdgeNavController>(true);
  if (!nav) {
    eng::RectTransform* rect = eng::CreateUiObject(ObjectName, parent);
    PlaceStretched(rect, {0, 0}, {1, 1});
    nav = rect->gameObject()->AddComponent<TutorialEdgeNavController>();
  }
  // The click handlers read this member when clicked, so buttons kept from an earlier run reach
  // the new session without being connected again.
  nav->session = session;
  nav->Build();
  nav->SetHoverEnabled(enableHover);
  nav->ApplyLocalizedLabels();
  nav->gameObject()->SetActive(true);
  nav->gameObject()->SetAsLastSibling();
  return nav;
}

// Runs its body once; later calls return at the flag, which keeps repeated EnsureOn calls from
// adding buttons.
void TutorialEdgeNavController::Build() {
  if (built) return;
  built = true;
  eng::RectTransform* root = eng::RectTransform::Of(gameObject());
  const auto button = [&](const char* name, eng::Vec2 from, eng::Vec2 to, bool forwards, eng::UiText*& label) {
    eng::RectTransform* rect = eng::CreateUiObject(name, root);
    PlaceStretched(rect, from, to);
    auto* image = rect->gameObject()->AddComponent<eng::UiImage>();
    KolvuUgUiStyles::ApplySolidFill(image, {1, 1, 1, 1});
    auto* b = rect->gameObject()->AddComponent<eng::Button>();
    b->SetTargetGraphic(image);
    eng::ColorBlock colours = b->colors();
    colours.normalColor = KolvuUiTheme::TutorialNavButton;
    // Selected looks like normal, so a button that keeps the selection after a click does not
    // stand out.
    colours.selectedColor = KolvuUiTheme::TutorialNavButton;
    colours.highlightedColor = KolvuUiTheme::TutorialNavButtonHover;
    colours.pressedColor = KolvuUiTheme::TutorialNavButtonPressed;
    colours.disabledColor = KolvuUiTheme::TutorialNavButtonDisabled;
    b->SetColors(colours);
    // The button owns the subscription, so the connection lasts as long as the button does. The
    // direction is captured by value because the parameter is gone once the helper returns.
    b->OwnSubscription(b->onClick.Connect([this, forwards] {
      if (!session) return;
      if (forwards) {
        session->NextChapter();
      } else {
        session->PreviousChapter();
      }
    }));
    eng::RectTransform* labelRect = eng::CreateUiObject("Label", rect);
    PlaceStretched(labelRect, {0, 0}, {1, 1});
    label = labelRect->gameObject()->AddComponent<eng::UiText>();
    label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
    label->SetWordWrap(true);
    label->SetRichText(true);
    // The label covers the whole button and must not catch the pointer in its place.
    label->SetRaycastTarget(false);
    MobileUiFontScale::ApplyTmpLabel(label, 14, KolvuUiTheme::ButtonText);
    // Starts hidden to match persistentVisible, which is false at first, so the first request to
    // show counts as a change.
    rect->gameObject()->SetActive(false);
    return b;
  };
  // The corners are fractions of the parent, and the two buttons mirror each other: 0.02 to 0.18
  // on the left becomes 0.82 to 0.98 on the right.
  leftButton = button("BackwardsButton", {0.02f, 0.42f}, {0.18f, 0.58f}, false, leftLabel);
  rightButton = button("ForwardsButton", {0.82f, 0.42f}, {0.98f, 0.58f}, true, rightLabel);
  leftButtonGo = leftButton->gameObject();
  rightButtonGo = rightButton->gameObject();
}

void TutorialEdgeNavController::SetButtonsActive(bool active) {
  if (leftButtonGo) leftButtonGo->SetActive(active);
  if (rightButtonGo) rightButtonGo->SetActive(active);
}

void TutorialEdgeNavController::SetPersistentVisible(bool visible) {
  if (visible == persistentVisible) return;
  persistentVisible = visible;
  // Hide may have switched the object off, and active buttons below an inactive object would stay
  // invisible. Hiding through this method leaves the object itself on.
  if (visible) gameObject()->SetActive(true);
  SetButtonsActive(visible);
}

// Clears the flag too; otherwise the next SetPersistentVisible(true) would return early and show
// nothing. The buttons are switched off as well, so they do not reappear when EnsureOn activates
// the object.
void TutorialEdgeNavController::Hide() {
  persistentVisible = false;
  gameObject()->SetActive(false);
  SetButtonsActive(false);
}

void TutorialEdgeNavController::ApplyLocalizedLabels() {
  if (leftLabel) leftLabel->SetText(HexLocalization::Get("tutorial.backwards"));
  if (rightLabel) rightLabel->SetText(HexLocalization::Get("tutorial.forwards"));
}

}  // namespace qm
