// The target bar in the whole scene: its zones and tooltips, the target chip over a played game,
// and the creator widgets editing the game being made and the working list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/world_renderer.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/bars/target_info_bar_layout.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/number_set_configurator_presenter.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"
#include "testing/screenshot_path.h"
#include "testing/bars/bars_scene_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

// Starts the shell scene and offers the steps the tests share: entering a mode and playing a fixed
// game up to a given target.
class TargetBarSceneTest : public test_support::BarsSceneFixture {
 public:
  // Written before StartScene, so that the scene already finds the first-run language key set.
  TargetBarSceneTest() { eng::PlayerPrefs::SetInt(FirstRunLanguageService::SelectedKey, 1); }

  TargetInfoBarController* Start() {
    StartScene();
    // A few frames let the scene build its bars before the controller is asked for.
    harness.StepFrames(3);
    return TargetInfoBarController::EnsureOn(disp);
  }
  GameLogic& Logic() const { return *disp->GameControllerSCR->MyGameLogic(); }

  void EnterMode(GameModeType mode) {
    disp->SetMainStateGameMode(MainStateType::NewGame, mode);
    // The change of mode takes several frames, so the helper waits for the state instead of
    // counting. A failed ASSERT here leaves just this helper; the calling test goes on.
    ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
    harness.StepFrames(3);
  }

  // A game with value-only targets 3, 5, 7, 9 and 11 played from the target at `index`.
  void PlayFiveTargets(int index) {
    // Each call sets a fresh game, so the index counts from the first target and calls do not add
    // up.
    Logic().SetGame(std::make_shared<Game>(Game::FromJson(R"({"tm":2,"t":[[3],[5],[7],[9],[11]],"s":[[0,0,1],[1,0,2]]})")));
    HexaScript* cell = disp->GameControllerSCR->PlayFieldScript()->HpArr()->GetObj(2, 2).get();
    // One promotion per step: index 2 passes the targets 3 and 5 and leaves 7 as the current one.
    // The same cell serves for each step.
    for (int i = 0; i < index; ++i) Logic().PromoteCurrentTargetAndAdvance(cell);
    harness.StepFrames(2);
  }
};

// Asks for the state in the hierarchy, so an active object under a hidden parent counts as hidden,
// as does a null one.
bool Shown(const eng::GameObject* object) { return object && object->activeInHierarchy(); }

TEST_F(TargetBarSceneTest, ZonesShowTheCodesAndTheirTooltipsTakeTurns) {
  TargetInfoBarController* bar = Start();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->gameObject()->name(), "TargetInfoBar");
  ASSERT_TRUE(Shown(bar->PlayerRoot()));
  EXPECT_FALSE(Shown(bar->EditorRoot()));
  // Read from the settings, so that the test does not depend on a particular starting level.
  const int level = disp->MyUserConf->MyGameSettings->CurrentGameLevel;
  EXPECT_EQ(bar->LevelLabel()->text(), "L" + std::to_string(level));
  EXPECT_EQ(bar->AllowedNumbersLabel()->text(), "Z");
  EXPECT_EQ(bar->RepresentationLabel()->text(), "10");

  // One tooltip at a time; a second tap on the same zone closes it.
  bar->OnLevelClicked();
  ASSERT_TRUE(Shown(bar->LevelTooltip()));
  EXPECT_EQ(bar->LevelTooltip()->Find("Label")->GetComponent<eng::UiText>()->text(),
            TargetInfoBarController::FormatLevelTooltip(level));
  bar->OnAllowedNumbersClicked();
  // Opening another zone's tooltip has to close the first one without a tap of its own.
  EXPECT_FALSE(Shown(bar->LevelTooltip()));
  ASSERT_TRUE(Shown(bar->AllowedNumbersTooltip()));
  EXPECT_EQ(bar->AllowedNumbersTooltip()->Find("Label")->GetComponent<eng::UiText>()->text(),
            TargetInfoBarController::FormatAllowedNumbersTooltip("Z"));
  bar->OnAllowedNumbersClicked();
  EXPECT_FALSE(Shown(bar->AllowedNumbersTooltip()));
  bar->OnRepresentationClicked();
  ASSERT_TRUE(Shown(bar->RepresentationTooltip()));
  EXPECT_EQ(bar->RepresentationTooltip()->Find("Label")->GetComponent<eng::UiText>()->text(),
            HexLocalization::Format("game.representation_tooltip",
                                    {"name", HexLocalization::Get("settings.number_representation.10")}));
  // A short text still gets the least width.
  const float appWidth = eng::RectTransform::Of(bar->gameObject())->rect().width;
  // The least width is 160 unless the app is so narrow that the tooltip's own maximum is smaller;
  // half a unit is left for rounding.
  EXPECT_GE(eng::RectTransform::Of(bar->RepresentationTooltip())->rect().width,
            std::min(160.0f, GameMessageBarTextFit::RepresentationTooltipMaxWidth(appWidth)) - 0.5f);

  // It hides itself after four seconds.
  harness.StepFrames(3 * 60);
  EXPECT_TRUE(Shown(bar->RepresentationTooltip()));
  harness.StepFrames(70);
  EXPECT_FALSE(Shown(bar->RepresentationTooltip()));

  // Under a finite number set the representation is a dash and its zone does nothing.
  AllowedNumbers::SetActive("z_7");
  bar->RefreshAllowedNumbersWidget();
  bar->RefreshRepresentationWidget();
  EXPECT_EQ(bar->AllowedNumbersLabel()->text(), "Z7");
  // The bytes are the UTF-8 form of an em dash.
  EXPECT_EQ(bar->RepresentationLabel()->text(), "\xE2\x80\x94");
  bar->OnRepresentationClicked();
  EXPECT_FALSE(Shown(bar->RepresentationTooltip()));
}

TEST_F(TargetBarSceneTest, TooltipsFitTheScreenInEveryLanguage) {
  TargetInfoBarController* bar = Start();
  ASSERT_TRUE(bar);
  for (const std::string_view language : GameSettings::SupportedLanguageCodes) {
    disp->ApplyLanguage(language, false);
    harness.StepFrames(2);
    // Asked for again after each change of language instead of keeping the old pointer.
    bar = TargetInfoBarController::EnsureOn(disp);
    const eng::Rect screen = eng::RectTransform::Of(bar->gameObject())->worldRect();
    for (int which = 0; which < 3; ++which) {
      // The tooltip is fetched before the tap, so it has to exist while it is still hidden.
      eng::GameObject* tip = which == 0 ? bar->LevelTooltip() : which == 1 ? bar->AllowedNumbersTooltip()
                                                                           : bar->RepresentationTooltip();
      if (which == 0) bar->OnLevelClicked();
      if (which == 1) bar->OnAllowedNumbersClicked();
      if (which == 2) bar->OnRepresentationClicked();
      harness.StepFrames(1);
      ASSERT_TRUE(Shown(tip)) << language << " " << which;
      const eng::Rect box = eng::RectTransform::Of(tip)->worldRect();
      // Both edges are compared in world space, with half a unit of tolerance for rounding.
      EXPECT_GE(box.x, screen.x - 0.5f) << language << " " << which;
      EXPECT_LE(box.x + box.width, screen.x + screen.width + 0.5f) << language << " " << which;
      auto* label = tip->Find("Label")->GetComponent<eng::UiText>();
      // The text's wanted height must fit the label's box; otherwise a longer translation would
      // run out of the tooltip.
      EXPECT_LE(label->preferredHeight(), label->rectTransform()->rect().height + 1) << language << " " << which;
    }
    if (language == "de") {
      // The loop ended with the representation tooltip open, so this tap opens the allowed numbers
      // tooltip and does not close it.
      bar->OnAllowedNumbersClicked();
      harness.StepFrames(1);
      Screenshot("target_bar_tooltip_de_540.png", 540, 960);
    }
  }
}

TEST_F(TargetBarSceneTest, TheChipFollowsTheTargetPlayedAndItsNeighbours) {
  TargetInfoBarController* bar = Start();
  ASSERT_TRUE(bar);
  struct Case {
    int index;
    const char* left;
    const char* current;
    const char* right;
  };
  // The rows walk through all five targets. Dots appear on a side when more targets follow beyond
  // the neighbour, a blank when the neighbour is the first or last one.
  for (const Case& c : {Case{0, "", "3", "5..."}, Case{1, "3 ", "5", "7..."}, Case{2, "...5", "7", "9..."},
                        Case{3, "...7", "9", " 11"}, Case{4, "...9", "11", ""}}) {
    PlayFiveTargets(c.index);
    ASSERT_TRUE(Shown(bar->TargetChip()->gameObject())) << c.index;
    EXPECT_EQ(bar->TargetChipValue()->text(), c.current) << c.index;
    // A side without a neighbour is switched off, not just emptied, so its text is compared only
    // when one is expected.
    EXPECT_EQ(bar->TargetChipLeft()->gameObject()->activeSelf(), *c.left != 0) << c.index;
    if (*c.left) {
      EXPECT_EQ(bar->TargetChipLeft()->text(), c.left) << c.index;
    }
    EXPECT_EQ(bar->TargetChipRight()->gameObject()->activeSelf(), *c.right != 0) << c.index;
    if (*c.right) {
      EXPECT_EQ(bar->TargetChipRight()->text(), c.right) << c.index;
    }
    // Centred in the bar, never wider than 37 % of it.
    const eng::Rect barBox = eng::RectTransform::Of(bar->gameObject())->worldRect();
    const eng::Rect chip = bar->TargetChip()->worldRect();
    // The centre is compared to within one unit, the width with half a unit over the cap of 37
    // percent.
    EXPECT_NEAR(chip.x + chip.width / 2, barBox.x + barBox.width / 2, 1.0f);
    EXPECT_LE(chip.width, 0.37f * barBox.width + 0.5f);
  }
  // Two characters widen the ring's slot past a square.
  const eng::Rect slot = bar->TargetChipSlot()->rect();
  // The last row left "11" in the chip, whose two characters give 2 * 0.62 = 1.24.
  EXPECT_NEAR(slot.width / slot.height, 1.24f, 0.02f);
  Screenshot("target_bar_chip_540.png", 540, 960);

  // Hidden while creating.
  EnterMode(GameModeType::Hexcreator);
  // The player's side of the bar, chip included, gives way to the editor's side.
  EXPECT_FALSE(Shown(bar->TargetChip()->gameObject()));
  EXPECT_FALSE(Shown(bar->PlayerRoot()));
  EXPECT_TRUE(Shown(bar->EditorRoot()));
}

// One long path in which each step builds on the one before: the three targets typed in early are
// what the list checks look for at the end.
TEST_F(TargetBarSceneTest, CreatorWidgetsEditTheGameAndTheWorkingList) {
  TargetInfoBarController* bar = Start();
  ASSERT_TRUE(bar);
  EnterMode(GameModeType::Hexcreator);
  ASSERT_TRUE(Shown(bar->EditorRoot()));

  // Targeting mode: value only opens the values input, whose numbers become the targets.
  eng::Dropdown* mode = bar->TargetingModeDropdown();
  ASSERT_EQ(mode->options().size(), 3u);
  EXPECT_FALSE(Shown(bar->CreatorTargetValuesZone()));
  // Option 2 is value only; option 0, used below, hides the values input again.
  mode->SetValue(2);
  harness.StepFrames(1);
  EXPECT_EQ(Logic().CreatorTargetingMode(), TargetingMode::ValueOnly);
  ASSERT_TRUE(Shown(bar->CreatorTargetValuesZone()));
  // Mixed separators on purpose: a comma with a blank and a blank alone both part two numbers.
  bar->CreatorTargetValuesInput()->SetText("4, 9 12");
  // Used just for the checks right below. Later steps switch games and therefore ask Logic()
  // again.
  const Game& game = *Logic().CurrentGame();
  ASSERT_EQ(game.TargetCount(), 3);
  EXPECT_EQ(game.getTargetValue(0), 4);
  EXPECT_EQ(game.getTargetValue(2), 12);
  EXPECT_EQ(mode->captionText()->text(), CreatorTargeting::LabelOf(TargetingMode::ValueOnly));
  mode->SetValue(0);
  harness.StepFrames(1);
  EXPECT_FALSE(Shown(bar->CreatorTargetValuesZone()));
  // The mode is chosen and the numbers typed in once more, because the working list steps below
  // need a game with three targets.
  mode->SetValue(2);
  bar->CreatorTargetValuesInput()->SetText("4,9,12");
  harness.StepFrames(1);

  // Representation: the codes that can show the field, and the choice applied to the game.
  eng::Dropdown* repr = bar->RepresentationDropdown();
  const std::vector<std::string>& codes = bar->RepresentationDropdownCodes();
  ASSERT_GT(codes.size(), 1u);
  EXPECT_EQ(repr->options().size(), codes.size());
  // The position is looked up, not assumed, since the offered codes depend on what can show the
  // field. Options and codes share one order, so the index found serves as the option to choose.
  const auto hex = std::find(codes.begin(), codes.end(), "16");
  ASSERT_NE(hex, codes.end());
  repr->SetValue(static_cast<int>(hex - codes.begin()));
  harness.StepFrames(1);
  EXPECT_EQ(NumberRepresentation::Active().Code(), "16");
  EXPECT_EQ(Logic().CurrentGame()->RepresentationCode(), "16");
  EXPECT_EQ(repr->captionText()->text(), "16");

  // Number set: the dialog's choice reaches the game; a finite set leaves only decimal, fixed.
  bar->AllowedNumbersEditorButton()->onClick.Emit();
  ASSERT_TRUE(bar->NumberSetDialog() && bar->NumberSetDialog()->IsShown());
  // The button is checked just for opening the dialog; the choice itself is then made through the
  // game controller.
  bar->NumberSetDialog()->Hide();
  ASSERT_TRUE(disp->GameControllerSCR->ApplyAllowedNumbers("N"));
  harness.StepFrames(1);
  EXPECT_EQ(bar->AllowedNumbersEditorLabel()->text(), "N");
  EXPECT_EQ(Logic().CurrentGame()->AllowedNumbersCode(), "N");

  // The working list: "1" and the add option; adding keeps the board and opens an empty game.
  eng::Dropdown* list = bar->GameListDropdown();
  // One game plus the add option, which stands last in the list.
  ASSERT_EQ(list->options().size(), 2u);
  EXPECT_EQ(list->options()[0].text, "1");
  EXPECT_EQ(list->options()[1].text, HexLocalization::Get("gamelist.add_game"));
  list->SetValue(1);
  ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
  harness.StepFrames(3);
  ASSERT_EQ(disp->GameListWorking.Count(), 2);
  // The index counts from 0 and the captions from 1, so the second game is shown as "2".
  EXPECT_EQ(disp->GameListWorking.SelectedIndex, 1);
  // The first game must keep its three targets in the list while the new, empty one is on the
  // board.
  EXPECT_EQ(disp->GameListWorking.List.games[0].TargetCount(), 3);
  // Two games and the add option, which has moved from index 1 to index 2.
  EXPECT_EQ(list->options().size(), 3u);
  EXPECT_EQ(list->captionText()->text(), "2");

  // An empty game cannot be followed by another: the hint says why and nothing changes.
  list->SetValue(2);
  harness.StepFrames(1);
  ASSERT_TRUE(Shown(bar->GameListHint()));
  EXPECT_EQ(bar->GameListHintLabel()->text(), HexLocalization::Get("gamelist.append_needs_target"));
  EXPECT_EQ(disp->GameListWorking.Count(), 2);
  // 140 frames are a little over two seconds at 60 a second, by which time the hint must be gone.
  harness.StepFrames(140);
  EXPECT_FALSE(Shown(bar->GameListHint()));

  // Back to the first game: it comes back onto the field with its targets.
  list->SetValue(0);
  ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
  harness.StepFrames(3);
  EXPECT_EQ(Logic().CurrentGame()->TargetCount(), 3);
  // The second number typed in above, 9, shows that the values came back and not only their count.
  EXPECT_EQ(Logic().CurrentGame()->getTargetValue(1), 9);
  Screenshot("target_bar_creator_540.png", 540, 960);

  // Removing asks first; the second tap removes the selected game.
  bar->GameListRemoveButton()->onClick.Emit();
  EXPECT_EQ(disp->GameListWorking.Count(), 2);
  EXPECT_EQ(bar->GameListHintLabel()->text(), HexLocalization::Format("gamelist.confirm_remove_game", {"seq", "1"}));
  bar->GameListRemoveButton()->onClick.Emit();
  ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
  harness.StepFrames(3);
  EXPECT_EQ(disp->GameListWorking.Count(), 1);
  // The game with three targets was removed, so the empty one remains and is now on the field.
  EXPECT_EQ(Logic().CurrentGame()->TargetCount(), 0);

  harness.SetScreen(1600, 900, 160);
  // Gives the layout time to settle at the new size before the picture is taken.
  harness.StepFrames(30);
  Screenshot("target_bar_creator_1600.png", 1600, 900);
}

TEST_F(TargetBarSceneTest, AGameMadeInTheCreatorPlaysBackWithItsTargets) {
  TargetInfoBarController* bar = Start();
  ASSERT_TRUE(bar);
  EnterMode(GameModeType::Hexcreator);
  bar->TargetingModeDropdown()->SetValue(2);
  bar->CreatorTargetValuesInput()->SetText("6,8");
  // Brings the game up to date with the play field before it is copied.
  Logic().SyncGameFromPlayField();
  // A copy, so that leaving the creator cannot change what is played back.
  Game made = *Logic().CurrentGame();
  ASSERT_EQ(made.TargetCount(), 2);

  // Has to be set before the mode is entered, for the new game to start from this preset.
  disp->PendingPresetGame = made;
  EnterMode(GameModeType::Vezuzazuv);
  ASSERT_TRUE(Shown(bar->TargetChip()->gameObject()));
  EXPECT_EQ(bar->TargetChipValue()->text(), "6");
  // 8 is the last target, so it carries a blank and no dots.
  EXPECT_EQ(bar->TargetChipRight()->text(), " 8");
  Screenshot("target_bar_player_540.png", 540, 960);
  harness.SetScreen(1600, 900, 160);
  harness.StepFrames(30);
  Screenshot("target_bar_player_1600.png", 1600, 900);
}

}  // namespace
}  // namespace qm
