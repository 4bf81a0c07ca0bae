// The dialog toolkit end to end: a dialog built only with the builders, used from the keyboard,
// the mouse and the wheel, and photographed at two screen sizes in two styles.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_selectable_focus_ring.h"
#include "src/foundation/ui/kolvu_tmp_input_caret_overlay.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "testing/harness.h"

namespace qm {
namespace {

using eng::KeyCode;
using S = KolvuUgUiDialogScaffold;

// The wheel test asserts that this text overflows its body by more than 50 units on both screens,
// so shortening it can fail that check before any scrolling is tested.
constexpr const char* kBodyText =
    "Every three neighbouring cells on a line form an equation. Fill the empty cells so that each "
    "triple holds, and build a chain from the sources to the target. Vertical and horizontal lines "
    "add up; the diagonals multiply. Long texts like this one scroll inside the body with the wheel, "
    "the arrow keys or a drag, while the buttons below stay where they are.";

// Build hands `this` to the slider, button and cancel callbacks, so the struct must stay at one
// address and outlive the events delivered to `root`.
struct TestDialog {
  eng::GameObject* root = nullptr;
  KolvuDialogInputScope* scope = nullptr;
  S::ScrollAreaResult area;
  eng::UiText* body = nullptr;
  S::RadioRowResult easy, hard, sound;
  eng::Slider* slider = nullptr;
  eng::UiText* sliderValue = nullptr;
  eng::Dropdown* dropdown = nullptr;
  eng::InputField* integer = nullptr;
  eng::InputField* name = nullptr;
  eng::Button* ok = nullptr;
  eng::Button* cancel = nullptr;
  int okClicks = 0;
  int cancels = 0;

  // Creation order matters: the keyboard test walks the controls with Tab in the order they are
  // built here. A control added in between shifts the later steps of that test.
  void Build() {
    const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(100);
    root = eng::GameObject::Create("TestDialog");
    root->AddComponent<eng::RectTransform>();
    eng::Canvas* canvas = S::EnsureOverlayCanvas(root->GetComponent<eng::RectTransform>(), 100);
    eng::RectTransform* panel = S::CreatePanelRoot(canvas->rectTransform(), "Panel");
    scope = S::EnsureInputScope(panel);
    area = S::CreateScrollArea(panel, m, "Scroll", true, scope);
    VirtualScreenUiLayout::ApplyHorizontalBounds(area.ScrollRoot, 0, 1, 100);
    eng::RectTransform* c = area.Content;
    S::CreateTitle(c, "Title", "Game options", m);
    body = KolvuOverlayWidgets::CreateScrollableBody(c, m.HeightLayoutUnits(12), 0, m, scope);
    body->SetText(kBodyText);
    // Easy and Hard share this group, so switching one on switches the other off. The sound row
    // gets no group and toggles independently.
    auto* group = c->gameObject()->AddComponent<eng::ToggleGroup>();
    easy = S::CreateRadioRow(c, "LevelEasy", "Easy", group, m, scope);
    hard = S::CreateRadioRow(c, "LevelHard", "Hard", group, m, scope);
    easy.Toggle->SetIsOn(true);
    sound = S::CreateRadioRow(c, "Sound", "Sound effects", nullptr, m, scope);
    auto [sliderLabel, s, value] = S::CreatePercentSlider(c, "Music", m, nullptr, scope);
    sliderLabel->SetText("Music volume");
    slider = s;
    sliderValue = value;
    // Connected before the value is set, so the change made by SetValue(60) can already reach the
    // label as "60 %". The cast drops fractions: 59.9 would read "59 %".
    slider->OwnSubscription(slider->onValueChanged.Connect(
        [this](float v) { sliderValue->SetText(std::to_string(static_cast<int>(v)) + " %"); }));
    slider->SetValue(60);
    eng::RectTransform* templ = nullptr;
    dropdown = S::CreateDropdown(c, "Representation", m, nullptr, templ, scope);
    dropdown->AddOptions({"Decimal", "Binary", "Hexadecimal", "Base 4"});
    S::ApplyDropdownLayout(dropdown, templ, 4, m);
    dropdown->RefreshShownValue();
    auto [sizeLabel, sizeInput] = S::CreateIntegerField(c, "BoardSize", m, nullptr, scope);
    sizeLabel->SetText("Board size");
    integer = sizeInput;
    integer->SetText("7");
    S::CreateLabel(c, "NameLabel", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft)->SetText("Player name");
    name = S::CreateTextFieldRow(c, "NameRow", m, scope);
    ok = S::CreateActionButton(c, "OK", [this] { ++okClicks; }, m, scope);
    // This button closes the dialog without counting, while the scope's cancel action below does
    // count. `cancels == 1` after Escape therefore shows that the key went through the scope.
    cancel = S::CreateActionButton(c, "Cancel", "Cancel", [this] { root->SetActive(false); }, m, scope);
    scope->SetCancelAction([this] {
      ++cancels;
      root->SetActive(false);
    });
    // Has to follow SetText, because it sizes the content to the wrapped text. It also scrolls to
    // the top, the position the wheel test starts from.
    KolvuOverlayWidgets::RefreshScrollableBody(body, true);
    // Comes last, when every control has been handed to the scope and the cancel action is set.
    scope->Activate();
  }
};

// The result is passed straight to the scripted pointer, so it relies on world coordinates of the
// overlay canvas being the pointer's coordinates.
eng::Vec2 Centre(const eng::Component* c) { return c->GetComponent<eng::RectTransform>()->worldRect().center(); }

// Returns null without an event system, so a comparison fails as an ordinary expectation instead
// of dereferencing null.
eng::GameObject* Selected() {
  eng::EventSystem* system = eng::EventSystem::current();
  return system ? system->currentSelectedGameObject() : nullptr;
}

// False in three cases: the control has no ring component, the frame has not been built yet, or it
// is built but hidden.
bool RingShown(const eng::Component* control) {
  auto* ring = control->GetComponent<KolvuSelectableFocusRing>();
  return ring && ring->ringRoot() && ring->ringRoot()->activeSelf();
}

struct Screen {
  int width, height;
  float dpi;
};

// A phone at 320 dpi and a desktop window at 160 dpi.
class DialogToolkitTest : public ::testing::TestWithParam<Screen> {
 protected:
  // Harness and backend get the same size and dpi, so the draw list is captured at the size it was
  // laid out for.
  DialogToolkitTest()
      : h({.width = GetParam().width, .height = GetParam().height, .dpi = GetParam().dpi}),
        backend({.width = GetParam().width, .height = GetParam().height, .dpi = GetParam().dpi}) {}
  // The current style is shared state outside the fixture, so it is put back after a test that
  // switched to "dark".
  ~DialogToolkitTest() override { KolvuUiStyleProvider::ApplyStyleCode("classic"); }

  // Steps one frame first so that the draw list holds the latest changes, which also moves time on
  // for the test. It writes a picture and compares nothing; the tag "dark_focus" on the phone
  // gives kolvu_dialog_540x960_dark_focus.png.
  void Shot(const std::string& tag) {
    h.Step();
    eng::Image image = backend.Capture(h.engine().drawList());
    const auto dir = std::filesystem::path(QM_GEN_ASSETS_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    eng::WritePNG(image, dir / ("kolvu_dialog_" + std::to_string(GetParam().width) + "x" +
                                std::to_string(GetParam().height) + "_" + tag + ".png"));
  }
  void Press(KeyCode key, int frames = 2) {
    input.script().Press(key);
    h.StepFrames(frames);
  }

  qm::testing::Harness h;
  eng::HeadlessBackend backend;
  // Constructed from `h.engine()`, so it must stay declared below `h`: members are initialised in
  // declaration order.
  eng::InputSystem input{h.engine()};
  TestDialog d;
};

// One continuous walk through the dialog: each step starts from the focus the previous one left,
// so a single wrong Tab makes the later checks fail too.
TEST_P(DialogToolkitTest, WorksFromTheKeyboardAlone) {
  d.Build();
  h.StepFrames(2);
  ASSERT_TRUE(KolvuDialogInputHub::HasActiveScope());
  // The first control gets the focus ring from the frame after activation.
  EXPECT_EQ(Selected(), d.easy.Toggle->gameObject());
  EXPECT_TRUE(RingShown(d.easy.Toggle));

  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), d.hard.Toggle->gameObject());
  EXPECT_FALSE(RingShown(d.easy.Toggle));
  EXPECT_TRUE(RingShown(d.hard.Toggle));
  Press(KeyCode::Return);
  EXPECT_TRUE(d.hard.Toggle->isOn());
  EXPECT_FALSE(d.easy.Toggle->isOn());

  Press(KeyCode::Tab);
  Press(KeyCode::Return);
  EXPECT_TRUE(d.sound.Toggle->isOn());

  Press(KeyCode::Tab);  // slider
  EXPECT_EQ(Selected(), d.slider->gameObject());
  Press(KeyCode::Tab);  // dropdown
  Press(KeyCode::Return);
  EXPECT_TRUE(d.dropdown->IsExpanded());
  Shot("classic_dropdown");
  // Closed by a direct call, so the next Tab is pressed with the list already folded.
  d.dropdown->Hide();

  Press(KeyCode::Tab);  // integer field: selecting starts editing
  EXPECT_EQ(Selected(), d.integer->gameObject());
  Press(KeyCode::Tab);
  ASSERT_EQ(Selected(), d.name->gameObject());
  ASSERT_TRUE(d.name->isFocused());
  input.script().Type("Ada");
  h.StepFrames(8);
  EXPECT_EQ(d.name->text(), "Ada");
  auto* caret = d.name->GetComponent<KolvuTmpInputCaretOverlay>();
  ASSERT_NE(caret, nullptr);
  // Typing restarts the blink, so the caret is expected in its first, visible phase. Stepping many
  // more frames before this check could catch it in the hidden one.
  EXPECT_TRUE(caret->caretGraphic()->enabled());
  EXPECT_GT(caret->caretRect()->anchoredPosition().x, 6);
  // The width is the larger of MinWidth and the DPI scale, and it has to come to 3 at 320 dpi as
  // well as at 160.
  EXPECT_EQ(caret->caretRect()->sizeDelta().x, 3);
  Shot(KolvuUiStyleProvider::CurrentStyleCode() + "_typing");

  // Return while editing is the field's own; the next Tab moves on to OK, whose Return clicks.
  Press(KeyCode::Return);
  EXPECT_EQ(d.okClicks, 0);
  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), d.ok->gameObject());
  Press(KeyCode::Return);
  EXPECT_EQ(d.okClicks, 1);

  // Shift+Tab goes back.
  eng::RawInputEvent shift;
  shift.type = eng::RawInputEvent::Type::KeyDown;
  shift.key = KeyCode::LeftShift;
  // Scheduled at the current end of the script, so shift is held when the Tab below arrives and
  // stays down until the KeyUp event.
  input.script().At(input.script().frames(), shift);
  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), d.name->gameObject());
  // Without this release the Escape that follows would arrive with shift still held.
  shift.type = eng::RawInputEvent::Type::KeyUp;
  input.script().At(input.script().frames(), shift);
  h.Step();

  // The name field is selected again, and Escape must still reach the cancel action exactly once.
  // Hiding `root` also has to leave the hub without an active scope.
  Press(KeyCode::Escape, 3);
  EXPECT_EQ(d.cancels, 1);
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
}

TEST_P(DialogToolkitTest, WorksWithTheMouseAndTheWheel) {
  d.Build();
  h.StepFrames(2);
  input.script().Tap(Centre(d.ok));
  h.StepFrames(3);
  EXPECT_EQ(d.okClicks, 1);

  // The body's text overflows; one wheel step over it moves it by 50 units, once.
  eng::ScrollRect* bodyScroll = d.body->GetComponentInParent<eng::ScrollRect>();
  ASSERT_NE(bodyScroll, nullptr);
  const float overflow = bodyScroll->content()->rect().height - bodyScroll->viewport()->rect().height;
  ASSERT_GT(overflow, 50);
  EXPECT_NEAR(bodyScroll->verticalNormalizedPosition(), 1, 1e-4);
  // Two parents above the text is the viewport. The content is taller than that, so its centre
  // could lie outside the visible part.
  input.script().MoveMouse(Centre(d.body->rectTransform()->parentRect()->parentRect()));
  input.script().Scroll({0, -1});
  h.StepFrames(2);
  // Position 1 is the top and 0 the bottom, so 50 units are 50 / overflow of the range. With an
  // overflow of 200 one step ends at 0.75, and a step applied twice would end at 0.5.
  EXPECT_NEAR(bodyScroll->verticalNormalizedPosition(), 1 - 50 / overflow, 1e-3);
  // The event system sends no scroll events of its own while the dialog is open, and the last
  // check wants them back after closing.
  EXPECT_FALSE(eng::EventSystem::current()->sendScrollEvents);

  input.script().Tap(Centre(d.name));
  input.script().Type("Bo");
  h.StepFrames(6);
  EXPECT_EQ(d.name->text(), "Bo");
  EXPECT_TRUE(RingShown(d.name));

  input.script().Tap(Centre(d.cancel));
  h.StepFrames(3);
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
  EXPECT_TRUE(eng::EventSystem::current()->sendScrollEvents);
}

TEST_P(DialogToolkitTest, Screenshots) {
  for (const char* style : {"classic", "dark"}) {
    // Applied before Build because the builders copy palette colours into the graphics they
    // create, so each style needs a new dialog.
    KolvuUiStyleProvider::ApplyStyleCode(style);
    TestDialog dialog;
    dialog.Build();
    h.StepFrames(2);
    // Three Tabs take the focus from the first radio row past Hard and Sound to the slider, where
    // the picture shows the ring.
    Press(KeyCode::Tab, 2);
    Press(KeyCode::Tab, 2);
    Press(KeyCode::Tab, 2);
    Shot(std::string(style) + "_focus");
    // Destroyed while `dialog` still exists, since the callbacks under this root point to it.
    eng::Destroy(dialog.root);
    h.Step();
  }
}

// The size becomes the test's name suffix, such as 540x960. Dpi is not part of it, so two entries
// of equal size would clash in name and overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Screens, DialogToolkitTest, ::testing::Values(Screen{540, 960, 320}, Screen{1600, 900, 160}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
}  // namespace qm
