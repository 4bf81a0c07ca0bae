/*
 * Checks which menu actions and save kinds are offered, then drives the overlay's forms as a user
 * would, by tapping children of the box and pressing keys. The scene tests share one pattern: show
 * a form, read its labels, fields and radios back from the built objects, then tap a button or
 * press Escape and look at what the callback received. Several pass a null callback because the
 * form is never confirmed. Showing a second form without hiding the first is deliberate, since the
 * box is reused in place.
 */
#include "src/records/library/user_games_context_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "testing/records/library_scene_testing.h"

namespace qm {
namespace {

using Item = UserGamesContextMenuItem;
using Kind = GameSaveKind;
using Rules = UserGamesContextMenuRules;

// The same path "Tavrimel" is asked about twice: as a folder it offers no Rename or Delete, as a
// file it offers both. Order matters too, because whole vectors are compared.
TEST(UserGamesContextMenuRulesTest, ActionsOfEachEntry) {
  EXPECT_EQ(Rules::ForPath("Tavrimel", true), (std::vector<Item>{Item::CreateFolder, Item::CreateListFromFolder}));
  EXPECT_EQ(Rules::ForPath("Tavrimel/a", true),
            (std::vector<Item>{Item::CreateFolder, Item::CreateListFromFolder, Item::Rename, Item::Delete}));
  EXPECT_EQ(Rules::ForPath("Tavrimel/a/x", false), (std::vector<Item>{Item::Rename, Item::Delete}));
  EXPECT_EQ(Rules::ForPath("Tavrimel", false), (std::vector<Item>{Item::Rename, Item::Delete}));
}

// A wanted kind that is offered stays as it is. Otherwise the other of solution and state is
// tried, and TaskOnly is the last resort, needing no flag.
TEST(UserGamesContextOverlayRulesTest, KindsFallBackToWhatTheScopeOffers) {
  using O = UserGamesContextOverlay;
  EXPECT_EQ(O::FallbackKind(Kind::WithSolution, false, true), Kind::WithState);
  EXPECT_EQ(O::FallbackKind(Kind::WithSolution, false, false), Kind::TaskOnly);
  EXPECT_EQ(O::FallbackKind(Kind::WithState, true, false), Kind::WithSolution);
  EXPECT_EQ(O::FallbackKind(Kind::WithState, true, true), Kind::WithState);
  EXPECT_EQ(O::FallbackKind(Kind::TaskOnly, false, false), Kind::TaskOnly);
}

// The constructor opens the scene, so each test starts with the library in place and no form
// requested yet.
class ContextFormsTest : public testing::LibrarySceneTest {
 protected:
  ContextFormsTest() { Open(); }
  // Gives null when the form has no such row. Checked() dereferences the result, so it needs a
  // form that built the three kind rows.
  eng::Toggle* Radio(const std::string& name) const {
    eng::GameObject* row = OverlayChild(name);
    return row ? row->FindChild("Toggle")->GetComponent<eng::Toggle>() : nullptr;
  }
  // Joins the names of the lit radios, so comparing with a single name also proves that the other
  // two are off.
  std::string Checked() const {
    std::string on;
    for (const char* name : {"SaveKindTask", "SaveKindSolution", "SaveKindState"})
      if (Radio(name)->isOn()) on += name;
    return on;
  }
  std::string Label(const std::string& name) const { return OverlayChild(name)->GetComponent<eng::UiText>()->text(); }
  // The argument order differs from the struct's: the two current-game availability flags come
  // last here but sit before showCurrent and defaultCurrent in the initializer.
  static SaveKindUiState State(bool solution, bool state, bool showCurrent = false, bool defaultCurrent = false,
                               bool solutionCurrent = false, bool stateCurrent = false) {
    return {true, true, true, true, true, solution, state, solutionCurrent, stateCurrent, showCurrent, defaultCurrent};
  }
};

// With state offered, a wanted solution becomes state; with neither offered it becomes the bare
// task.
TEST_F(ContextFormsTest, TheDefaultKindFallsBackAndUnofferedRowsAreGreyed) {
  overlay->ShowSaveForm("n", std::nullopt, std::nullopt, State(false, true), Kind::WithSolution, nullptr);
  EXPECT_EQ(Checked(), "SaveKindState");
  overlay->ShowSaveForm("n", std::nullopt, std::nullopt, State(false, false), Kind::WithSolution, nullptr);
  EXPECT_EQ(Checked(), "SaveKindTask");
  EXPECT_FALSE(Radio("SaveKindSolution")->IsInteractable());
  EXPECT_FALSE(Radio("SaveKindState")->IsInteractable());
  EXPECT_EQ(OverlayChild("SaveKindState")->FindChild("Label")->GetComponent<eng::UiText>()->color(),
            KolvuUiTheme::RadioOptionDisabled);
  // A greyed row cannot be chosen by a tap either.
  TapOverlay("SaveKindSolution");
  EXPECT_EQ(Checked(), "SaveKindTask");
  // State() leaves showCurrent false by default, so the option's section is not built at all.
  EXPECT_EQ(OverlayChild("CurrentGameOnlySection"), nullptr);
}

TEST_F(ContextFormsTest, TheCurrentGameOptionSwitchesScopeAndKeepsBothMessages) {
  std::string gotMsg;
  Kind gotKind = Kind::TaskOnly;
  bool gotCurrent = false;
  // The whole list offers a solution; the current game alone offers its state only.
  overlay->ShowSaveForm("n", "list text", "game text", State(true, false, true, false, false, true), Kind::WithSolution,
                        [&](const std::string&, const std::string& msg, Kind kind, bool current) {
                          gotMsg = msg;
                          gotKind = kind;
                          gotCurrent = current;
                        });
  EXPECT_EQ(Label("MsgLabel"), HexLocalization::Get("panel.list_message"));
  EXPECT_EQ(OverlayField("MsgField")->text(), "list text");
  EXPECT_EQ(Checked(), "SaveKindSolution");
  OverlayField("MsgField")->SetText("list edited");

  // The switch moves to the flags solution = false, state = true, so the chosen solution falls
  // back to state and its row is greyed.
  TapOverlay("SaveKindCurrentGameOnly");
  EXPECT_EQ(Label("MsgLabel"), HexLocalization::Get("panel.game_message_single"));
  EXPECT_EQ(OverlayField("MsgField")->text(), "game text");
  EXPECT_EQ(Checked(), "SaveKindState");
  EXPECT_FALSE(Radio("SaveKindSolution")->IsInteractable());

  // Switching back must bring up the edited list text, not the default the form was opened with.
  // State is not offered for the list, so the kind is the solution again.
  TapOverlay("SaveKindCurrentGameOnly");
  EXPECT_EQ(OverlayField("MsgField")->text(), "list edited");
  TapOverlay("Ok");
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_EQ(gotMsg, "list edited");
  EXPECT_EQ(gotKind, Kind::WithSolution);
  EXPECT_FALSE(gotCurrent);
}

// With useScopedLabels false the game text is edited even though a list text is passed and no
// current-game option is shown.
TEST_F(ContextFormsTest, StoredFileSharesAlwaysEditTheGameMessage) {
  overlay->ShowShareForm("list", "game", State(true, true), Kind::TaskOnly, nullptr, false);
  EXPECT_EQ(Label("MsgLabel"), HexLocalization::Get("panel.game_message"));
  EXPECT_EQ(OverlayField("MsgField")->text(), "game");
  h.StepFrames(2);
  EXPECT_TRUE(OverlayField("MsgField")->isFocused());
}

// 254 characters plus "a" reach MessageCharacterLimit, 255, so the "b" is dropped. Tab is needed
// first to move the focus to the message field.
TEST_F(ContextFormsTest, TheMessageFieldRefusesA256thCharacter) {
  overlay->ShowNameMsgPrompt("t", "n", std::string(254, 'm'), nullptr);
  h.StepFrames(2);
  Press(eng::KeyCode::Tab);
  ASSERT_TRUE(OverlayField("MsgField")->isFocused());
  input.script().Type("ab");
  h.StepFrames(6);
  EXPECT_EQ(OverlayField("MsgField")->text(), std::string(254, 'm') + "a");
}

// A bare question still gets at least three button heights, while twenty rows must not push the
// box past its cap. The 0.01 allows for float rounding.
TEST_F(ContextFormsTest, TheBoxStaysWithinItsBounds) {
  overlay->ShowConfirm("?", nullptr);
  EXPECT_GE(overlay->Box()->rect().height, 3 * metrics.ButtonHeight - 0.01f);
  std::vector<UserGamesContextMenuItem> many(20, Item::Rename);
  overlay->ShowActionMenu(many, nullptr);
  EXPECT_LE(overlay->Box()->rect().height, metrics.HeightLayoutUnits(70) + 0.01f);
}

// If the box hid after running the action, it would close the form that the action had just
// opened.
TEST_F(ContextFormsTest, YesHidesBeforeItsActionSoTheActionMayOpenAnotherForm) {
  bool cancelled = false;
  overlay->ShowConfirm("first", [&] { overlay->ShowNamePrompt("next", "v", nullptr); }, [&] { cancelled = true; });
  TapOverlay("Yes");
  EXPECT_TRUE(overlay->IsVisible());
  EXPECT_NE(OverlayField("NameField"), nullptr);
  EXPECT_FALSE(cancelled);
  // Escape hides the new form; the panel's scope has the keyboard again.
  Press(eng::KeyCode::Escape);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_EQ(KolvuDialogInputHub::instance()->scopeStack().back().get(), scope);

  // FAIL() in the Yes callback makes the test break if No or Escape ever runs it.
  overlay->ShowConfirm("second", [] { FAIL(); }, [&] { cancelled = true; });
  TapOverlay("No");
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(overlay->IsVisible());

  // Escape answers a question as No does, so a caller waiting for the answer always gets one.
  cancelled = false;
  overlay->ShowConfirm("third", [] { FAIL(); }, [&] { cancelled = true; });
  Press(eng::KeyCode::Escape);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(overlay->IsVisible());
}

// State is not offered, so the form starts on the solution. The optional stays empty unless Ok
// runs the callback, so the last check covers both the call and its value.
TEST_F(ContextFormsTest, ALoadFormReturnsTheChosenKind) {
  std::optional<Kind> got;
  overlay->ShowLoadForm(State(true, false), Kind::WithState, [&](Kind kind) { got = kind; });
  EXPECT_EQ(Checked(), "SaveKindSolution");
  TapOverlay("SaveKindTask");
  TapOverlay("Ok");
  EXPECT_EQ(got, Kind::TaskOnly);
}

}  // namespace
}  // namespace qm
