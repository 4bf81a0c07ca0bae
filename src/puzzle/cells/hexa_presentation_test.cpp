// How cells look: colours by state drawn before the frame, visibility, overlays, bullseye, keypad
// icons and drawing orders.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/transform.h"
#include "engine/world/world_text.h"
#include "testing/puzzle/cell_field_testing.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "src/puzzle/cells/square_cell_template.h"

namespace qm {
namespace {

using S = HexaState;
constexpr eng::Color kBlack{0, 0, 0, 1};
constexpr eng::Color kWhite{1, 1, 1, 1};

class CellLook : public test_support::CellFieldTest {
 protected:
  using CellFieldTest::CellFieldTest;

  const HexaPresentation& Look(int x, int y) { return Cell(x, y).Presentation(); }
  // Uses at, so a state without colours fails the test, where the drawing code would quietly take
  // the default attributes.
  const HexaTextAttr& Attr(S state) { return settings().HexaTypesColors.at(state); }
  // Takes the visual state, which can differ from the rule state the cell was put in.
  void ExpectDrawnAs(int x, int y, S visual) {
    const HexaPresentation& look = Look(x, y);
    EXPECT_EQ(look.Background1()->color(), Attr(visual).Bg1Color);
    EXPECT_EQ(look.Background2()->color(), Attr(visual).Bg2Color);
    EXPECT_EQ(look.Label()->color(), Attr(visual).TextColor);
  }
};

TEST_F(CellLook, ColoursAndStyleFollowTheStateWhenTheFrameIsDrawn) {
  struct Row {
    S state;
    eng::FontStyle style;
  };
  // Two of the rows combine two styles, which shows that the flags add up instead of replacing one
  // another.
  const std::vector<Row> rows = {
      {S::None, eng::FontStyle::Normal},
      {S::SetAndGrounded, eng::FontStyle::Normal},
      {S::Source, eng::FontStyle::Bold | eng::FontStyle::Italic},
      {S::TargetMutable, eng::FontStyle::Bold},
      {S::Error, eng::FontStyle::Italic | eng::FontStyle::Strikethrough},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    // The same cell serves all rows, so each pass also shows that the style of the row before is
    // gone.
    Put(1, 1, "7", row.state);
    harness.Step();
    ExpectDrawnAs(1, 1, row.state);
    EXPECT_EQ(Look(1, 1).Label()->text(), "7");
    EXPECT_EQ(Look(1, 1).Label()->fontStyle(), row.style);
    EXPECT_TRUE(Look(1, 1).Label()->enabled());
  }
  // A state write only schedules the redraw.
  Put(1, 1, "8", S::Error);
  Put(1, 1, "9", S::Set);
  // The last frame drew the final row of the loop, an Error cell with text 7, so that is what must
  // still be visible. The 8 never reaches the screen: both writes end in one redraw, which finds
  // the 9.
  EXPECT_EQ(Look(1, 1).Background2()->color(), Attr(S::Error).Bg2Color);
  EXPECT_EQ(Look(1, 1).Label()->text(), "7");
  harness.Step();
  ExpectDrawnAs(1, 1, S::Set);
  EXPECT_EQ(Look(1, 1).Label()->text(), "9");
}

TEST_F(CellLook, LockedAndConflictCellsUseTheirColourState) {
  settings().BaselessCellTreatment = BaselessCellTreatment::Disable;
  settings().ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  Cell(0, 0).SetIsStrictConstructionLocked(true);
  Put(1, 0, "", S::Conflict);
  harness.Step();
  // Without highlighting, a locked cell and a conflict cell both look like a plain None cell.
  ExpectDrawnAs(0, 0, S::None);
  ExpectDrawnAs(1, 0, S::None);
  settings().HighlightDisabledCells = true;
  // Writing the setting changes no cell, so the redraws have to be requested by hand.
  Cell(0, 0).RefreshPresentation();
  Cell(1, 0).RefreshPresentation();
  harness.Step();
  ExpectDrawnAs(0, 0, S::Disabled);
  ExpectDrawnAs(1, 0, S::Conflict);
}

TEST_F(CellLook, VisibilityHidesTheWholeCellOnTheNextRedraw) {
  HexaScript& cell = Put(2, 2, "4", S::Error);
  harness.Step();
  cell.SetIsVisible(false);
  EXPECT_FALSE(cell.IsVisible());
  // The flag changes at once, while the object stays active until a redraw sees it.
  EXPECT_FALSE(Look(2, 2).Background2()->enabled());
  EXPECT_TRUE(cell.gameObject()->activeSelf());
  cell.RefreshPresentation();
  harness.Step();
  EXPECT_FALSE(cell.gameObject()->activeSelf());

  cell.SetIsVisible(true);
  // The move from Error to Set is a real change of state and queues the redraw that activates the
  // object again.
  cell.SetMyState(S::Set);
  harness.Step();
  EXPECT_TRUE(cell.gameObject()->activeSelf());
  ExpectDrawnAs(2, 2, S::Set);
}

TEST_F(CellLook, TemporaryColourOverlay) {
  HexaScript& cell = Put(3, 3, "5", S::SetAndGrounded);
  harness.Step();
  cell.SetTemporaryColor({1, 1, 0.5f, 1});  // light: black text
  EXPECT_EQ(Look(3, 3).Background2()->color(), (eng::Color{1, 1, 0.5f, 1}));
  EXPECT_EQ(Look(3, 3).Label()->color(), kBlack);
  // This second overlay replaces the first without saving colours again, which the reset further
  // down relies on.
  cell.SetTemporaryColor({0.2f, 0.2f, 0.6f, 1});  // dark: white text
  EXPECT_EQ(Look(3, 3).Label()->color(), kWhite);

  // The overlay survives redraws until it is reset.
  cell.SetMyState(S::Error);
  harness.Step();
  // The overlay covers the second background and the label only, so the first background follows
  // the new state.
  EXPECT_EQ(Look(3, 3).Background1()->color(), Attr(S::Error).Bg1Color);
  EXPECT_EQ(Look(3, 3).Background2()->color(), (eng::Color{0.2f, 0.2f, 0.6f, 1}));

  // Reset puts back the colours saved by the first call, and the redraw then follows the state.
  cell.ResetColor();
  EXPECT_FALSE(Look(3, 3).HasTemporaryColor());
  EXPECT_EQ(Look(3, 3).Background2()->color(), Attr(S::SetAndGrounded).Bg2Color);
  harness.Step();
  ExpectDrawnAs(3, 3, S::Error);
}

TEST_F(CellLook, BullseyeMarksTheTargetInPlayerMode) {
  HexaScript& cell = Put(2, 2, "", S::TargetMutable);
  harness.Step();
  // The pointer stays usable through the later steps because a bullseye that is no longer wanted
  // is disabled, not removed.
  const eng::SpriteRenderer* bullseye = Look(2, 2).TargetBullseye();
  ASSERT_NE(bullseye, nullptr);
  EXPECT_EQ(bullseye->gameObject()->name(), HexaScript::TargetBullseyeChildName);
  EXPECT_TRUE(bullseye->enabled());
  ASSERT_NE(bullseye->sprite(), nullptr);
  EXPECT_EQ(bullseye->sortingOrder(), PlayFieldPresentation::TargetBullseyeSortingOrder);
  EXPECT_EQ(bullseye->color(), PlayFieldPresentation::TargetBullseyeTint);
  const eng::Transform& t = eng::Transform::Of(*bullseye->gameObject());
  EXPECT_EQ(t.localPosition(), (eng::Vec3{0, 0, -3}));
  // The ring runs through the corners of the cell: lens scale over the cell's own scale.
  const eng::Vec3 cellScale = eng::Transform::Of(*cell.gameObject()).localScale();
  const float lens = FocusLensGeometry::ComputeFocusLensScale(
      1, cellScale, FocusLensGeometry::ResolveTargetRingStrokeRadius(bullseye->sprite().get()));
  // The parent's scale multiplies the child's, so the local scale has to be the lens scale divided
  // by the cell's own.
  EXPECT_FLOAT_EQ(t.localScale().x, lens / cellScale.x);
  EXPECT_FLOAT_EQ(t.localScale().y, lens / cellScale.y);

  cell.SetMyState(S::TargetAchieved);
  harness.Step();
  EXPECT_FALSE(bullseye->enabled());
  // The game mode is read when the cell is drawn, so it is set before the state change that queues
  // the redraw. In this mode even an open Target shows no bullseye.
  controller.gameMode = GameModeType::Hexcreator;
  cell.SetMyState(S::Target);
  harness.Step();
  EXPECT_FALSE(bullseye->enabled());
}

TEST_F(CellLook, FocusRaisesEveryLayer) {
  // A Target state makes the first frame create the bullseye, so that there is a fourth layer to
  // raise.
  HexaScript& cell = Put(1, 2, "", S::Target);
  harness.Step();
  cell.AdjustPresentationSortingOrder(100);
  EXPECT_EQ(Look(1, 2).Background1()->sortingOrder(), SquareCellTemplate::Background1SortingOrder + 100);
  EXPECT_EQ(Look(1, 2).Background2()->sortingOrder(), SquareCellTemplate::Background2SortingOrder + 100);
  EXPECT_EQ(Look(1, 2).Label()->sortingOrder(), SquareCellTemplate::TextSortingOrder + 100);
  // The bullseye's own order is 250, and the shift of 100 brings it to 350.
  EXPECT_EQ(Look(1, 2).TargetBullseye()->sortingOrder(), 350);
  cell.AdjustPresentationSortingOrder(-100);
  EXPECT_EQ(Look(1, 2).Label()->sortingOrder(), SquareCellTemplate::TextSortingOrder);
}

TEST_F(CellLook, LongNumbersShrinkToTheCell) {
  Put(0, 0, "7");
  Put(0, 1, "123456");
  harness.Step();
  EXPECT_FLOAT_EQ(Look(0, 0).Label()->fontSize(), SquareCellTemplate::TextFontSize);
  eng::WorldText* wide = Look(0, 1).Label();
  EXPECT_LT(wide->fontSize(), SquareCellTemplate::TextFontSize);
  // The width is measured at the shrunken size against the same 0.78 share of the box; the small
  // allowance absorbs rounding.
  EXPECT_LE(wide->block().PreferredWidth(), wide->rectSize().x * HexaPresentation::LabelFillFraction + 1e-3f);
}

// The same checks on a field of type ChooseField. Its cells have a grid but are not on the play
// field, which is what makes the view treat them as keys.
class KeypadLook : public CellLook {
 protected:
  KeypadLook() : CellLook(4, 2, FieldType::ChooseField) {}
};

TEST_F(KeypadLook, KeysShowTheirIconOrTheirText) {
  const std::shared_ptr<eng::Sprite> undo = eng::LoadSprite("ChoiceField/UNDO");
  ASSERT_NE(undo, nullptr);
  controller.icons["@UNDO"] = undo;
  HexaScript& undoKey = Put(0, 0, "", S::Choice);
  undoKey.Purpose = "@UNDO";
  HexaScript& digitKey = Put(1, 0, "3", S::Choice);
  // No icon is registered for this purpose, so the lookup yields nothing and the key falls back to
  // its text.
  digitKey.Purpose = "3";
  harness.Step();

  const eng::SpriteRenderer* icon = Look(0, 0).ChoiceIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->enabled());
  EXPECT_EQ(icon->sprite(), undo);
  EXPECT_FALSE(Look(0, 0).Label()->enabled());
  const eng::Transform& t = eng::Transform::Of(*icon->gameObject());
  const float side = std::max(undo->size().x, undo->size().y);
  EXPECT_FLOAT_EQ(t.localScale().x, HexaPresentation::ChoiceIconFillFraction / side);
  EXPECT_FLOAT_EQ(t.localPosition().z, HexaPresentation::ChoiceIconLocalZ);

  // The layer exists although it is disabled, because it is created before the icon lookup is
  // judged.
  ASSERT_NE(Look(1, 0).ChoiceIcon(), nullptr);
  EXPECT_FALSE(Look(1, 0).ChoiceIcon()->enabled());
  EXPECT_TRUE(Look(1, 0).Label()->enabled());
  ExpectDrawnAs(1, 0, S::Choice);

  // Keypad layers sit above the keypad background.
  EXPECT_EQ(Look(1, 0).Background1()->sortingOrder(), HexaPresentation::KeypadBg1SortingOrder);
  EXPECT_EQ(Look(1, 0).Background2()->sortingOrder(), HexaPresentation::KeypadBg2SortingOrder);
  EXPECT_EQ(Look(1, 0).Label()->sortingOrder(), HexaPresentation::KeypadTextSortingOrder);
  EXPECT_EQ(icon->sortingOrder(), HexaPresentation::KeypadIconSortingOrder);

  // Asked as a play-field cell the key drops its icon.
  undoKey.ApplyChoiceIconPresentation(true);
  // No step is needed here: this call draws the icon directly instead of queueing a redraw.
  EXPECT_FALSE(icon->enabled());
}

// The counterpart of the play-field test above: with highlighting off, keys still show the
// Disabled and Conflict colours.
TEST_F(KeypadLook, KeypadCellsAreDrawnInTheirOwnState) {
  settings().HighlightDisabledCells = false;
  Put(2, 1, "", S::Disabled);
  Put(3, 1, "", S::Conflict);
  harness.Step();
  ExpectDrawnAs(2, 1, S::Disabled);
  ExpectDrawnAs(3, 1, S::Conflict);
  EXPECT_TRUE(Cell(3, 1).IsReadOnly());
  // A bullseye layer is created only when one is to be shown, so a key that never needed it has
  // none.
  EXPECT_EQ(Look(2, 1).TargetBullseye(), nullptr);
}

}  // namespace
}  // namespace qm
