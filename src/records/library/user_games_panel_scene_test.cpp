// The library panel in the whole scene, opened by the menu over the play screen: how it opens and
// closes, a game saved from the board into a folder and loaded back onto it, the row menus, the
// dimmed field zone, a question asked while the panel is closed, and pictures of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/foundation/online_services.h"
#include "src/records/game_payload_file.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"
#include "src/records/user_games_qr_overlay.h"
#include "src/records/library/library_records_runtime.h"
#include "testing/records/library_scene_testing.h"
#include "src/records/library/user_games_drag_controller.h"
#include "src/records/library/user_games_tree_list_view.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "testing/screenshot_path.h"
#include "testing/shell/play_screen_driver_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;

class PanelSceneTest : public test_support::ShellSceneState, public testing::LibraryPanelInput {
 protected:
  PanelSceneTest() : ShellSceneState(true) {
    RecordsServices::Install(&records);
    BarsServices::Install(&bars);
    eng::Clipboard::SetText("");
    BindInput(&harness, &input);
  }
  ~PanelSceneTest() override {
    eng::Clipboard::SetText("");
    BarsServices::Install(nullptr);
    RecordsServices::Install(nullptr);
  }

  void Start() {
    disp = BuildShellScene();
    ASSERT_TRUE(driver.StepPastStartup(*disp));
  }
  // Through the upper menu's games button, in the dropdown of a portrait bar.
  void OpenLibrary() {
    auto* upper = disp->UpperMenuControllerGO->GetComponent<UpperMenuControllerScript>();
    ASSERT_NE(upper, nullptr);
    if (upper->PortraitModeActive()) {
      Tap(Centre(upper->PortraitToggle()->GetComponent<eng::Button>()));
      harness.StepFrames(2);
      ASSERT_TRUE(upper->PortraitDropdownOpen());
    }
    Tap(Centre(upper->ActionButton("GameManagerButton")->GetComponent<eng::Button>()));
    harness.StepFrames(2);
    panel = records.Panel();
    ASSERT_NE(panel, nullptr);
    BindPanel(panel);
  }
  bool Open() const { return RecordsServices::Current().IsPanelOpen(); }
  StringStore& Tree() const { return disp->MyUserConf->MyUserGames; }
  bool BoardTakesInput() const { return !disp->IsBlockingGameInputForOverlay(); }
  void Shot(const std::string& name, int width, int height) {
    harness.StepFrames(2);
    eng::HeadlessBackend backend({width, height, 0});
    ASSERT_TRUE(eng::WritePNG(backend.Capture(harness.engine().drawList()), qm::testing::ScreenshotPath(name)));
  }
  // Every cell's text, column by column.
  std::vector<std::string> Board() const {
    std::vector<std::string> cells;
    const auto* grid = disp->GameControllerSCR->PlayFieldScript()->HpArr();
    for (int x = 0; x < grid->GetColumnCount(); ++x)
      for (int y = 0; y < grid->GetRowCount(x); ++y) cells.push_back(driver.Cell(x, y)->Text());
    return cells;
  }
  GameEntry FirstPlayerCell() const {
    for (const GameEntry& e : *driver.CurrentGame().sol)
      if (driver.Cell(e[0], e[1])->MyState() != HexaState::Source) return e;
    return driver.CurrentGame().sol->front();
  }

  eng::InputSystem input{harness.engine()};
  test_support::PlayScreenDriver driver{harness, input};
  LibraryRecordsRuntime records;
  BarsRuntime bars;
  DispatcherScript* disp = nullptr;
  UserGamesTreePanelController* panel = nullptr;
};

TEST_F(PanelSceneTest, OpensOverThePlayScreenAndClosesByButtonAndEscape) {
  Start();
  ASSERT_TRUE(BoardTakesInput());
  OpenLibrary();
  EXPECT_TRUE(Open());
  EXPECT_FALSE(BoardTakesInput());
  EXPECT_EQ(panel->gameObject()->parent(), disp->gameObject());
  EXPECT_EQ(panel->gameObject()->name(), "UserGamesTreePanel");
  EXPECT_NE(panel->gameObject()->FindDescendant("VirtualScreenUserGamesContent"), nullptr);
  EXPECT_EQ(panel->MessageLabel()->text(), "");

  Tap(Centre(panel->CancelButton()));
  EXPECT_FALSE(Open());
  EXPECT_TRUE(BoardTakesInput());
  EXPECT_TRUE(disp->GameControllerGO->activeInHierarchy());

  // Escape closes the panel and nothing else; a second opening reuses the same panel.
  OpenLibrary();
  EXPECT_EQ(records.Panel(), panel);
  Press(KeyCode::Escape);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
  EXPECT_TRUE(disp->GameControllerGO->activeInHierarchy());
  EXPECT_TRUE(BoardTakesInput());

  // The menu's ways back to the game close it too.
  OpenLibrary();
  disp->MenuControllerSCR->NewGame();
  EXPECT_FALSE(Open());
}

TEST_F(PanelSceneTest, AGameSavedFromTheBoardIntoAFolderComesBackOntoTheBoard) {
  Start();
  const GameEntry cell = FirstPlayerCell();
  driver.Enter(cell[0], cell[1], cell[2]);
  const std::vector<std::string> board = Board();
  const Game played = driver.CurrentGame();
  OpenLibrary();

  // A folder from the root's menu.
  TapRow("Tavrimel");
  ASSERT_NE(OverlayChild("Ctx_CreateFolder"), nullptr);
  EXPECT_NE(OverlayChild("Ctx_CreateListFromFolder"), nullptr);
  TapOverlay("Ctx_CreateFolder");
  OverlayField("NameField")->SetText("mine");
  TapOverlay("Ok");
  ASSERT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/mine"));

  // The field dragged onto it saves with the progress kept.
  HoldAndDrag(Centre(panel->FieldDrop()), RowCentre("Tavrimel/mine"));
  ASSERT_NE(OverlayField("NameField"), nullptr);
  OverlayField("NameField")->SetText("half");
  ASSERT_NE(OverlayChild("SaveKindState"), nullptr);
  Tap(Centre(OverlayChild("SaveKindState")->FindChild("Toggle")->GetComponent<eng::Toggle>()));
  TapOverlay("Ok");
  ASSERT_TRUE(StringStoreOps::IsFile(Tree(), "Tavrimel/mine/half")) << panel->MessageLabel()->text();
  // The saved game shows in its folder; a row tap on it offers its actions.
  EXPECT_TRUE(panel->TreeView()->ExpandedFolders().contains("Tavrimel/mine"));
  TapRow("Tavrimel/mine/half");
  EXPECT_NE(OverlayChild("Ctx_Rename"), nullptr);
  EXPECT_NE(OverlayChild("Ctx_Delete"), nullptr);
  EXPECT_EQ(OverlayChild("Ctx_CreateFolder"), nullptr);
  TapOverlay("Cancel");
  Tap(Centre(panel->CancelButton()));

  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  ASSERT_NE(Board(), board);

  // Dragged onto the field, it loads with its progress; the panel closes onto the board.
  OpenLibrary();
  EXPECT_EQ(panel->TreeView()->SelectedPath(), "Tavrimel/mine/half");
  HoldAndDrag(RowCentre("Tavrimel/mine/half"), Centre(panel->FieldDrop()));
  ASSERT_NE(OverlayChild("SaveKindState"), nullptr);
  EXPECT_TRUE(OverlayChild("SaveKindState")->FindChild("Toggle")->GetComponent<eng::Toggle>()->isOn());
  TapOverlay("Ok");
  harness.StepFrames(3);
  EXPECT_FALSE(Open());
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_TRUE(disp->GameControllerGO->activeInHierarchy());
  EXPECT_EQ(driver.CurrentGame().s, played.s);
  EXPECT_EQ(Board(), board);
}

TEST_F(PanelSceneTest, TheFieldZoneIsDimmedWhileTheBoardCannotBeSaved) {
  Start();
  Tree().Save("Tavrimel/g", GameRecordIo::Serialize(driver.CurrentGame(), GameSaveKind::TaskOnly, std::nullopt,
                                                    std::nullopt, GameShareFormat::Classic));
  OpenLibrary();
  EXPECT_FLOAT_EQ(panel->FieldCanvasGroup()->alpha(), 1);
  Tap(Centre(panel->CancelButton()));
  // A board without a target and without values cannot be saved in player mode.
  driver.Logic().CurrentGame()->t.clear();
  OpenLibrary();
  EXPECT_FLOAT_EQ(panel->FieldCanvasGroup()->alpha(), UserGamesTreePanelController::DimmedFieldAlpha);
  HoldAndDrag(Centre(panel->FieldDrop()), RowCentre("Tavrimel"));
  EXPECT_FALSE(panel->ContextOverlay()->IsVisible());
  EXPECT_FALSE(panel->Drag()->IsTransferActive());
  EXPECT_FALSE(StringStoreOps::Exists(Tree(), "Tavrimel/20"));

  // A game loaded onto the board makes it savable again.
  HoldAndDrag(RowCentre("Tavrimel/g"), Centre(panel->FieldDrop()));
  TapOverlay("Ok");
  harness.StepFrames(3);
  ASSERT_FALSE(Open());
  OpenLibrary();
  EXPECT_FLOAT_EQ(panel->FieldCanvasGroup()->alpha(), 1);
}

TEST_F(PanelSceneTest, AQuestionWhileTheLibraryIsClosedShowsOnlyTheQuestion) {
  Start();
  int yes = 0;
  records.RequestConfirm(*disp, "Remove this game?", [&] { ++yes; });
  harness.StepFrames(2);
  panel = records.Panel();
  ASSERT_NE(panel, nullptr);
  BindPanel(panel);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(panel->gameObject()->activeInHierarchy());
  EXPECT_FALSE(panel->gameObject()->FindDescendant("UserGamesScroll")->activeSelf());
  ASSERT_TRUE(panel->ContextOverlay()->IsVisible());
  EXPECT_EQ(OverlayChild("ConfirmText")->GetComponent<eng::UiText>()->text(), "Remove this game?");
  Shot("library_confirm_closed_540x960.png", 540, 960);
  TapOverlay("No");
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
  EXPECT_TRUE(BoardTakesInput());

  records.RequestConfirm(*disp, "Remove this game?", [&] { ++yes; });
  harness.StepFrames(2);
  TapOverlay("Yes");
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(BoardTakesInput());
  // Opened afterwards, the whole panel is there again.
  OpenLibrary();
  EXPECT_TRUE(panel->gameObject()->FindDescendant("UserGamesScroll")->activeSelf());
  EXPECT_FALSE(panel->Drag()->Ghost()->gameObject()->activeSelf());
}

// Short links from a server: made at once, resolved only after some frames.
class SlowShortLinks final : public OnlineServices {
 public:
  eng::Routine GetUrlShort(std::string id, std::function<void(ApiResult, std::string)> onComplete) override {
    asked.push_back(id);
    for (int i = 0; i < AnswerFrames; ++i) co_await eng::NextFrame();
    ApiResult result;
    result.Success = true;
    result.StatusCode = 200;
    onComplete(result, target);
  }
  eng::Routine CreateUrlShort(std::string targetQuery, std::function<void(ApiResult, std::string)> onComplete) override {
    made.push_back(targetQuery);
    co_await eng::NextFrame();
    ApiResult result;
    result.Success = true;
    result.StatusCode = 201;
    onComplete(result, "Qr5hort1");
  }
  static constexpr int AnswerFrames = 20;
  std::string target;
  std::vector<std::string> made;
  std::vector<std::string> asked;
};

TEST_F(PanelSceneTest, TheClipboardIsReadAtTheDropOntoTheFieldOrIntoAFolder) {
  Start();
  Game other = driver.CurrentGame();
  other.t = {{4, 6, 9}};
  other.s = {{3, 5, 2}, {4, 5, 7}};
  other.sol.reset();
  const std::string otherText =
      GameRecordIo::Serialize(other, GameSaveKind::TaskOnly, std::nullopt, std::nullopt, GameShareFormat::Classic);
  OpenLibrary();

  // Into a folder: what the clipboard held at the drop is stored, whatever it holds at OK.
  eng::Clipboard::SetText(otherText);
  HoldAndDrag(Centre(panel->SharingDrop()), RowCentre("Tavrimel"));
  ASSERT_NE(OverlayField("NameField"), nullptr);
  OverlayField("NameField")->SetText("pasted");
  eng::Clipboard::SetText("changed meanwhile");
  TapOverlay("Ok");
  std::optional<Game> stored;
  std::string error;
  ASSERT_TRUE(GameRecordIo::TryDeserialize(Tree().Load("Tavrimel/pasted").value_or(""), stored, error)) << error;
  EXPECT_EQ(stored->s, other.s);

  // The stored game shared as a file: written to the shared-games folder, the record read back.
  HoldAndDrag(RowCentre("Tavrimel/pasted"), Centre(panel->SharingDrop()));
  TapOverlay("Ok");
  const std::filesystem::path file = GamePayloadFile::GetShareFolderPath() / "pasted.quelmira.json";
  EXPECT_EQ(panel->MessageLabel()->text(), HexLocalization::Format("msg.choose_app_share", {"filename", file.filename().string()}));
  std::ifstream in(file);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<Game> shared;
  ASSERT_TRUE(GameRecordIo::TryDeserialize(written, shared, error)) << error << " " << file;
  EXPECT_EQ(shared->s, other.s);

  // Something that is no record says so and changes nothing.
  eng::Clipboard::SetText("changed meanwhile");
  HoldAndDrag(Centre(panel->SharingDrop()), Centre(panel->FieldDrop()));
  EXPECT_TRUE(Open());
  EXPECT_NE(panel->MessageLabel()->text(), "");
  // A refused clipboard says it cannot be read.
  eng::Clipboard::SetMemoryReadRefused(true);
  HoldAndDrag(Centre(panel->SharingDrop()), Centre(panel->FieldDrop()));
  eng::Clipboard::SetMemoryReadRefused(false);
  EXPECT_EQ(panel->MessageLabel()->text(), HexLocalization::Get("io.clipboard_denied"));

  // Onto the field: the game is played and the panel closes.
  eng::Clipboard::SetText(otherText);
  HoldAndDrag(Centre(panel->SharingDrop()), Centre(panel->FieldDrop()));
  harness.StepFrames(3);
  EXPECT_FALSE(Open());
  EXPECT_EQ(driver.CurrentGame().s, other.s);
}

// A short link's game that arrives after the library was closed does not replace the game played.
TEST_F(PanelSceneTest, AShortLinkResolvedAfterTheLibraryClosedLeavesTheGameBeingPlayed) {
  SlowShortLinks online;
  OnlineServices::Install(&online);
  Start();
  Game linked = driver.CurrentGame();
  linked.t = {{4, 6, 9}};
  linked.s = {{3, 5, 2}, {4, 5, 7}};
  linked.sol.reset();
  const std::string link =
      GameRecordIo::Serialize(linked, GameSaveKind::TaskOnly, std::nullopt, std::nullopt, GameShareFormat::Base64Url);
  online.target = link.substr(link.find('?') + 1);
  const auto pasteShortLink = [&] {
    eng::Clipboard::SetText(GameShareCodec::BuildShortShareUrl("AbCd1234"));
    HoldAndDrag(Centre(panel->SharingDrop()), Centre(panel->FieldDrop()));
  };

  // Answered while the library is open: the linked game is played.
  OpenLibrary();
  pasteShortLink();
  harness.StepFrames(SlowShortLinks::AnswerFrames + 5);
  EXPECT_EQ(online.asked.size(), 1u);
  EXPECT_FALSE(Open());
  EXPECT_EQ(driver.CurrentGame().s, linked.s);

  // Closed before the answer: the board keeps its game.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  const std::vector<GameEntry> playing = driver.CurrentGame().s;
  ASSERT_NE(playing, linked.s);
  OpenLibrary();
  pasteShortLink();
  Press(KeyCode::Escape);
  ASSERT_FALSE(Open());
  harness.StepFrames(SlowShortLinks::AnswerFrames + 5);
  EXPECT_EQ(online.asked.size(), 2u);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_EQ(driver.CurrentGame().s, playing);
  OnlineServices::Install(nullptr);
}

// Pictures for review by eye: the panel over the board, a row's menu and a drag in progress.
class PanelScreenshots : public PanelSceneTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  std::string Name(const std::string& what) const {
    return "panel_" + what + "_" + std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second) + ".png";
  }
};

TEST_P(PanelScreenshots, PanelMenuQrAndDrag) {
  const auto [width, height] = GetParam();
  SlowShortLinks online;
  OnlineServices::Install(&online);
  harness.SetScreen(width, height, 160);
  Start();
  const std::string game = GameRecordIo::Serialize(driver.CurrentGame(), GameSaveKind::TaskOnly, std::nullopt,
                                                   std::nullopt, GameShareFormat::Classic);
  for (const char* folder : {"Tavrimel/Weekend", "Tavrimel/From friends", "Tavrimel/Archive"})
    StringStoreOps::CreateFolder(Tree(), folder);
  for (int i = 1; i <= 4; ++i) Tree().Save("Tavrimel/Weekend/Saturday " + std::to_string(i), game);
  for (int i = 1; i <= 3; ++i) Tree().Save("Tavrimel/2024010" + std::to_string(i) + "_093000", game);
  ASSERT_TRUE(disp->MyUserConf->SaveUserGames());
  OpenLibrary();
  Expand("Tavrimel/Weekend");
  Shot(Name("open"), width, height);

  // The board's QR code, made of a short link, over the panel; a tap closes it.
  HoldAndDrag(Centre(panel->FieldDrop()), Centre(panel->QrDrop()));
  TapOverlay("Ok");
  harness.StepFrames(4);
  ASSERT_NE(panel->QrOverlay(), nullptr);
  ASSERT_TRUE(panel->QrOverlay()->IsShown()) << panel->MessageLabel()->text();
  EXPECT_EQ(online.made.size(), 1u);
  EXPECT_EQ(panel->MessageLabel()->text(), HexLocalization::Get("msg.qr_copied_clipboard"));
  Shot(Name("qr"), width, height);
  Tap({width / 2.0f, height / 2.0f});
  EXPECT_FALSE(panel->QrOverlay()->IsShown());
  EXPECT_TRUE(Open());

  TapRow("Tavrimel/Weekend");
  ASSERT_TRUE(panel->ContextOverlay()->IsVisible());
  Shot(Name("menu"), width, height);
  TapOverlay("Cancel");

  // Held on a game and moved over a folder, not yet released.
  const eng::Vec2 from = RowCentre("Tavrimel/Weekend/Saturday 2");
  const eng::Vec2 to = RowCentre("Tavrimel/Archive");
  HoldAndMove(from, to);
  ASSERT_TRUE(panel->Drag()->IsTransferActive());
  Shot(Name("drag"), width, height);
  Release(to);
  EXPECT_TRUE(StringStoreOps::IsFile(Tree(), "Tavrimel/Archive/Saturday 2"));
  OnlineServices::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelScreenshots, ::testing::Values(std::pair{540, 960}, std::pair{1600, 900}),
                         testing::ScreenSizeName);

}  // namespace
}  // namespace qm
