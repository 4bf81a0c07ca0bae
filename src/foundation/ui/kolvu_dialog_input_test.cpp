/*
 * Drives the dialog input through whole engine frames: scripted keys and wheel turns go into the
 * input system, the harness steps, and the tests read the selection, clicks and scroll positions
 * that result. Dialogs are built with the real scaffold, so its registration of controls and
 * scroll views is tested along with the hub and the scope. Some tests call a scope's methods
 * directly, which needs no activation; those that press keys activate the scope first and step
 * frames so that the first control gets its focus.
 */
#include "src/foundation/ui/kolvu_dialog_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "src/foundation/ui/kolvu_selectable_focus_ring.h"
#include "src/foundation/ui/kolvu_tmp_input_caret_overlay.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "testing/harness.h"

namespace qm {
namespace {

using eng::KeyCode;
using S = KolvuUgUiDialogScaffold;

eng::GameObject* Selected() { return eng::EventSystem::current()->currentSelectedGameObject(); }

// A dialog: a canvas with a panel, a scroll area, and `buttons` buttons that count their clicks.
struct Dialog {
  eng::RectTransform* panel = nullptr;
  KolvuDialogInputScope* scope = nullptr;
  S::ScrollAreaResult area;
  std::vector<eng::Button*> buttons;
  std::vector<int> clicks;

  // The click lambdas hold this and an index, so a Dialog must stay where it was built: a copy's
  // buttons would still count into the original. The counters are sized before the first button
  // exists.
  Dialog(const std::string& name, int count, const DialogLayoutMetrics& m) : clicks(static_cast<size_t>(count)) {
    eng::RectTransform* root = eng::CreateUiObject(name, static_cast<eng::GameObject*>(nullptr));
    S::EnsureOverlayCanvas(root, 100);
    panel = S::CreatePanelRoot(root, "Panel");
    scope = S::EnsureInputScope(panel);
    area = S::CreateScrollArea(panel, m, "Scroll", false, scope);
    for (int i = 0; i < count; ++i) {
      buttons.push_back(S::CreateActionButton(area.Content, "B" + std::to_string(i), [this, i] { ++clicks[static_cast<size_t>(i)]; },
                                              m, scope));
    }
  }
};

class DialogInputTest : public ::testing::Test {
 protected:
  DialogInputTest() : h({.width = 540, .height = 960, .dpi = 320}) {}
  void Press(KeyCode key) {
    input.script().Press(key);
    h.StepFrames(2);
  }
  // Sends one edge of a key and not a full press, at the script's current frame.
  void Hold(KeyCode key, bool down) {
    eng::RawInputEvent e;
    e.type = down ? eng::RawInputEvent::Type::KeyDown : eng::RawInputEvent::Type::KeyUp;
    e.key = key;
    input.script().At(input.script().frames(), e);
  }

  qm::testing::Harness h;
  // Declared after h because it is built from the harness's engine; members are constructed in
  // order of declaration.
  eng::InputSystem input{h.engine()};
  DialogLayoutMetrics m = DialogLayoutMetrics::Compute(100);
};

// Opens its dialog when Return comes, before the hub looks at the same key.
class Opener final : public eng::Component {
 public:
  KolvuDialogInputScope* scope = nullptr;
  void Update() override {
    if (scope && eng::Input::GetKeyDown(KeyCode::Return)) scope->Activate();
  }
};

TEST_F(DialogInputTest, ReturnThatOpensADialogDoesNotSubmitItsFirstControl) {
  auto* opener = eng::GameObject::Create("Opener")->AddComponent<Opener>();
  Dialog d("D", 2, m);
  opener->scope = d.scope;
  h.Step();
  input.script().Press(KeyCode::Return);
  // In this one frame the opener activates the scope and the hub may see the same Return. The
  // scope ignores submit keys in its activation frame, and no control is focused yet.
  h.Step();
  EXPECT_TRUE(d.scope->IsActive());
  EXPECT_EQ(d.clicks[0], 0);
  EXPECT_EQ(Selected(), nullptr);
  h.Step();
  EXPECT_EQ(Selected(), d.buttons[0]->gameObject());
  EXPECT_TRUE(d.buttons[0]->GetComponent<KolvuSelectableFocusRing>()->ringRoot()->activeSelf());
  // The frame of activation is past, so this Return does reach the focused button.
  Press(KeyCode::Return);
  EXPECT_EQ(d.clicks[0], 1);
}

TEST_F(DialogInputTest, TabSkipsUnusableControlsAndWraps) {
  Dialog d("D", 4, m);
  d.buttons[1]->SetInteractable(false);
  d.buttons[3]->gameObject()->SetActive(false);
  // Nothing focused: Tab takes the first usable control, Shift+Tab the last.
  d.scope->MoveFocus(false);
  EXPECT_EQ(d.scope->FocusedSelectable(), d.buttons[0]);
  d.scope->MoveFocus(false);
  EXPECT_EQ(d.scope->FocusedSelectable(), d.buttons[2]);
  // From 2 the walk passes the inactive 3 and wraps to 0.
  d.scope->MoveFocus(false);
  EXPECT_EQ(d.scope->FocusedSelectable(), d.buttons[0]);
  eng::EventSystem::current()->SetSelectedGameObject(nullptr);
  Dialog e("E", 3, m);
  e.scope->MoveFocus(true);
  EXPECT_EQ(e.scope->FocusedSelectable(), e.buttons[2]);
  // No usable control: nothing is selected.
  Dialog f("F", 1, m);
  f.buttons[0]->SetInteractable(false);
  // Both ways of choosing a focus have to give up here: FocusFirst finds no target, and MoveFocus
  // ends after its one step.
  f.scope->FocusFirst();
  f.scope->MoveFocus(false);
  EXPECT_EQ(f.scope->FocusedSelectable(), nullptr);
}

TEST_F(DialogInputTest, EscapeWithoutCancelActionDoesNothingAndHidesTabThatFrame) {
  Dialog d("D", 3, m);
  d.scope->Activate();
  h.StepFrames(2);
  ASSERT_EQ(Selected(), d.buttons[0]->gameObject());
  eng::RawInputEvent e;
  e.type = eng::RawInputEvent::Type::KeyDown;
  // Both keys go down in the same frame. The hub handles Escape first and returns, so Tab must not
  // move the focus although there is no cancel action.
  for (KeyCode key : {KeyCode::Escape, KeyCode::Tab}) {
    e.key = key;
    input.script().At(0, e);
  }
  h.StepFrames(3);
  EXPECT_EQ(Selected(), d.buttons[0]->gameObject());
  EXPECT_TRUE(d.scope->IsActive());
  int cancels = 0;
  d.scope->SetCancelAction([&] { ++cancels; });
  // Escape was only pressed above, never released; without this the next press would not be a
  // fresh key down.
  Hold(KeyCode::Escape, false);
  h.Step();
  Press(KeyCode::Escape);
  EXPECT_EQ(cancels, 1);
}

TEST_F(DialogInputTest, ArrowsGoToTheHandlerFirstThenScroll) {
  Dialog d("D", 20, m);
  d.scope->Activate();
  h.StepFrames(2);
  eng::ScrollRect* scroll = d.area.ScrollRect;
  const float overflow = d.area.Content->rect().height - d.area.ScrollRoot->rect().height;
  // Leaves room for the 50-unit step below, which would otherwise be clamped at the bottom.
  ASSERT_GT(overflow, 100);
  std::vector<KeyCode> seen;
  bool handled = true;
  d.scope->SetDirectionalKeyHandler([&](KeyCode key) {
    seen.push_back(key);
    return handled;
  });
  // The handler takes both keys, so the view must stay at the top.
  Press(KeyCode::DownArrow);
  Press(KeyCode::LeftArrow);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);
  EXPECT_EQ(seen, (std::vector<KeyCode>{KeyCode::DownArrow, KeyCode::LeftArrow}));
  handled = false;
  Press(KeyCode::DownArrow);
  // An arrow is a delta of one, so the step is the sensitivity over the overflow. The 50 is the
  // scroll area's own sensitivity, as the fallback would give 40.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 50 / overflow, 1e-4);
  Press(KeyCode::UpArrow);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);
}

TEST_F(DialogInputTest, MovingTheFocusScrollsTheControlIntoView) {
  Dialog d("D", 20, m);
  d.scope->Activate();
  h.StepFrames(2);
  // Just far enough: the content's padding (the spacing) stays outside the view.
  const float overflow = d.area.Content->rect().height - d.area.ScrollRoot->rect().height;
  // The position is a share of the overflow, so the padding is divided by it: 20 units of padding
  // with an overflow of 400 would give 0.05.
  const float padding = static_cast<float>(KolvuUiTheme::RoundHalfEven(m.Spacing)) / overflow;
  d.scope->MoveFocus(true);  // from the first button back to the last one, at the bottom
  EXPECT_EQ(d.scope->FocusedSelectable(), d.buttons[19]);
  // The button's bottom edge stops level with the view's, leaving the padding below it hidden, so
  // the position ends just above 0.
  EXPECT_NEAR(d.area.ScrollRect->verticalNormalizedPosition(), padding, 1e-3);
  d.scope->MoveFocus(false);  // and round to the first one, at the top
  EXPECT_NEAR(d.area.ScrollRect->verticalNormalizedPosition(), 1 - padding, 1e-3);
  d.scope->MoveFocus(false);  // the second one is in view already
  EXPECT_NEAR(d.area.ScrollRect->verticalNormalizedPosition(), 1 - padding, 1e-3);
}

TEST_F(DialogInputTest, WheelFallsThroughAListThatFits) {
  Dialog d("D", 1, m);
  // Two inset lists: the first under the pointer holds one row (fits), the second overflows.
  auto small = S::CreateInsetScrollList(d.area.Content, "Small", m, d.scope);
  S::SetInsetScrollListHeight(small, 300);
  auto big = S::CreateInsetScrollList(d.area.Content, "Big", m, d.scope);
  S::SetInsetScrollListHeight(big, 300);
  auto row = [&](eng::RectTransform* content) {
    eng::RectTransform* r = eng::CreateUiObject("Row", content);
    r->gameObject()->AddComponent<eng::LayoutElement>()->SetPreferredHeight(100);
  };
  row(small.Content);
  // Ten rows of 100 need at least 1000 units in a view of 300, while the single row above fits.
  for (int i = 0; i < 10; ++i) row(big.Content);
  for (auto* content : {small.Content, big.Content}) {
    // Without the fitter the content's height would not follow its rows, and that height is what
    // decides whether a list can scroll.
    content->gameObject()->AddComponent<eng::ContentSizeFitter>()->SetVerticalFit(eng::ContentSizeFitter::FitMode::PreferredSize);
  }
  d.scope->Activate();
  h.StepFrames(2);
  input.script().MoveMouse(small.Root->worldRect().center());
  input.script().Scroll({0, -1});
  h.StepFrames(2);
  // The list under the pointer fits, the focused button lies in the area, which fits too; the
  // first registered view that can scroll is the big list.
  EXPECT_EQ(small.Content->anchoredPosition().y, 0);
  EXPECT_LT(big.ScrollRect->verticalNormalizedPosition(), 1);
  // A zero delta is refused before the pointer is looked at.
  EXPECT_FALSE(d.scope->TryScrollUnderPointer(0));
}

TEST_F(DialogInputTest, ReturnOnATextInputStartsEditingOnlyWhenNotEditing) {
  Dialog d("D", 1, m);
  eng::InputField* field = S::CreateTextFieldRow(d.area.Content, "NameRow", m, d.scope);
  d.scope->SetFirstFocus(field);
  d.scope->Activate();
  h.StepFrames(2);
  ASSERT_EQ(Selected(), field->gameObject());
  // Selecting a field starts its editing, so it is stopped here to get a field that is selected
  // but not being edited.
  field->DeactivateInputField();
  EXPECT_TRUE(d.scope->TrySubmitFocused());
  EXPECT_TRUE(field->isFocused());
  // Now the field is being edited, and Return is left to it.
  EXPECT_FALSE(d.scope->TrySubmitFocused());
}

TEST_F(DialogInputTest, ClosingTheLowerOfTwoDialogsKeepsTheUpperOnesKeys) {
  Dialog lower("Lower", 2, m), upper("Upper", 3, m);
  lower.scope->Activate();
  h.StepFrames(2);
  upper.scope->Activate();
  h.StepFrames(2);
  Press(KeyCode::Tab);
  ASSERT_EQ(upper.scope->FocusedSelectable(), upper.buttons[1]);
  ASSERT_EQ(KolvuDialogInputHub::instance()->scopeStack().size(), 2u);
  lower.scope->Deactivate();
  EXPECT_EQ(KolvuDialogInputHub::instance()->scopeStack().size(), 1u);
  // Closing the lower dialog clears the shared selection, although it belonged to the upper one,
  // and the focus ring goes with it.
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(upper.buttons[1]->GetComponent<KolvuSelectableFocusRing>()->ringRoot()->activeSelf());
  // Nothing is selected, so the scope falls back on its remembered control, button 1. The Tab
  // after it starts from there too and selects button 2.
  Press(KeyCode::Return);
  EXPECT_EQ(upper.clicks[1], 1);
  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), upper.buttons[2]->gameObject());
  EXPECT_EQ(lower.clicks[0] + lower.clicks[1], 0);
  // Hiding the upper dialog takes its scope off too.
  upper.panel->gameObject()->SetActive(false);
  // No frame is stepped in between: disabling the object deactivates the scope, which leaves the
  // stack at once.
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
}

TEST_F(DialogInputTest, CaretIsThreeWideAndBlinksOnRealTime) {
  Dialog d("D", 0, m);
  eng::InputField* field = S::CreateTextFieldRow(d.area.Content, "NameRow", m, d.scope);
  d.scope->Activate();
  h.StepFrames(2);
  ASSERT_TRUE(field->isFocused());
  auto* caret = field->GetComponent<KolvuTmpInputCaretOverlay>();
  // With scaled time stopped, the caret can only blink if it counts unscaled time.
  eng::Time::SetTimeScale(0);
  std::vector<bool> shown;
  // Samples fall about 0.25 s apart, so 0.25 shows the caret, 0.5 and 0.75 hide it, 1.0 and 1.25
  // show it, and 1.5 hides it again.
  for (int i = 0; i < 6; ++i) {
    h.Step(0.25);
    shown.push_back(caret->caretGraphic()->enabled());
  }
  eng::Time::SetTimeScale(1);
  EXPECT_EQ(caret->caretRect()->sizeDelta().x, 3);
  EXPECT_GE(caret->caretRect()->sizeDelta().y, 12);
  // Visible for 0.5 s, hidden for 0.5 s (the first sample is the selection frame's 0.25 s).
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false}));
  // The field's own caret stays invisible (in the toolkit's white); the overlay is the one caret.
  EXPECT_FALSE(field->drawCaret);
  EXPECT_EQ(field->caretColor, (eng::Color{1, 1, 1, 1}));
  field->DeactivateInputField();
  h.Step();
  // The overlay follows the field's editing state, so the caret goes once editing stops, whatever
  // the blink phase.
  EXPECT_FALSE(caret->caretGraphic()->enabled());
}

}  // namespace
}  // namespace qm
