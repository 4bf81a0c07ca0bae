// The library's tree view, forms and hold-and-drag on one canvas, driven by injected touches and
// keys: what a press turns into, every planned transfer, the folder operations, saving, loading and
// uniting, and pictures of the tree and each form.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/records/user_games_qr_overlay.h"
#include "testing/records/library_scene_testing.h"

namespace qm {
namespace {

using Op = UserGamesTransferOp;
using eng::KeyCode;

class LibraryScene : public testing::LibrarySceneTest {
 protected:
  // Tavrimel/{a/{x, y}, b, g1, g2, list3}
  void Seed() {
    PutFolder("Tavrimel/a");
    PutFolder("Tavrimel/b");
    Put("Tavrimel/a/x", testing::LibraryTestGameText(1));
    Put("Tavrimel/a/y", testing::LibraryTestGameText(2));
    Put("Tavrimel/g1", testing::LibraryTestGameText(3));
    Put("Tavrimel/g2", testing::LibraryTestGameText(4));
    Put("Tavrimel/list3", testing::LibraryTestListText(3));
    ASSERT_TRUE(UserConf::Instance().SaveUserGames());
  }
  bool MenuShows(std::initializer_list<const char*> items) {
    if (!overlay->IsVisible()) return false;
    int buttons = 0;
    for (eng::GameObject* child : overlay->Box()->gameObject()->children()) buttons += child->name().starts_with("Ctx_");
    for (const char* item : items)
      if (!OverlayChild(std::string("Ctx_") + item)) return false;
    return buttons == static_cast<int>(items.size());
  }
  eng::Color RowColour(const std::string& path) {
    return view->RowObjectFor(path)->gameObject()->GetComponent<eng::UiImage>()->color();
  }
};

TEST_F(LibraryScene, TapsOpenTheRowsMenusAndZonesDoNothing) {
  Seed();
  Open();
  TapRow("Tavrimel");
  EXPECT_TRUE(MenuShows({"CreateFolder", "CreateListFromFolder"}));
  TapOverlay("Cancel");
  EXPECT_FALSE(overlay->IsVisible());

  TapRow("Tavrimel/a");
  EXPECT_TRUE(MenuShows({"CreateFolder", "CreateListFromFolder", "Rename", "Delete"}));
  // Escape closes the box and gives the keyboard back to the panel.
  Press(KeyCode::Escape);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_EQ(cancels, 0);

  TapRow("Tavrimel/g1");
  EXPECT_TRUE(MenuShows({"Rename", "Delete"}));
  EXPECT_EQ(presenter->SelectedFilePath, "Tavrimel/g1");
  EXPECT_EQ(view->SelectedPath(), "Tavrimel/g1");
  TapOverlay("Cancel");

  Tap(Centre(field));
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_TRUE(transfers.empty());
}

TEST_F(LibraryScene, AMovingPressScrollsAndAStillHoldArmsADrag) {
  for (int i = 0; i < 40; ++i) Put("Tavrimel/game" + std::to_string(100 + i), testing::LibraryTestGameText(i + 1));
  Open();
  eng::RectTransform* content = treeList.Content;
  // Moved 60 px within 0.2 s: the list follows the finger, no menu, no drag.
  int firstHidden = 1;
  while (view->RowObjectFor(view->Rows()[static_cast<size_t>(firstHidden)].Node.FullPath)) ++firstHidden;
  const eng::Vec2 from = RowCentre("Tavrimel/game105");
  eng::InputScript& s = input.script();
  s.TouchDown(1, from, s.frames());
  for (int i = 1; i <= 6; ++i) s.TouchMove(1, {from.x, from.y + 10.0f * static_cast<float>(i)}, s.frames());
  s.TouchUp(1, {from.x, from.y + 60}, s.frames());
  h.StepFrames(12);
  EXPECT_GT(content->anchoredPosition().y, 30);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_FALSE(drag->IsTransferActive());
  EXPECT_FALSE(drag->HasHold());
  // Rows came into view on pooled objects; far fewer exist than entries.
  EXPECT_NE(view->RowObjectFor(view->Rows()[static_cast<size_t>(firstHidden)].Node.FullPath), nullptr);
  EXPECT_LT(view->PooledRowCount(), 30);

  // Held still: armed, the row lit, the lists frozen, the ghost under the finger with its name.
  const std::string path = "Tavrimel/game108";
  const eng::Vec2 row = RowCentre(path);
  s.TouchDown(1, row, s.frames());
  for (int i = 0; i < 30; ++i) s.TouchMove(1, row, s.frames());
  h.StepFrames(s.frames());
  ASSERT_TRUE(drag->IsTransferActive());
  EXPECT_EQ(RowColour(path), KolvuUiTheme::DragArmedBackground);
  EXPECT_TRUE(drag->IsScrollFrozen());
  EXPECT_FALSE(treeList.ScrollRect->vertical);
  EXPECT_TRUE(drag->Ghost()->gameObject()->activeSelf());
  EXPECT_EQ(drag->GhostLabel()->text(), "game108");
  EXPECT_NEAR(drag->Ghost()->worldRect().center().x, row.x, 1);
  // Released on itself: nothing happens, and everything is as before.
  s.TouchUp(1, row, s.frames());
  h.StepFrames(4);
  EXPECT_FALSE(drag->IsTransferActive());
  EXPECT_FALSE(drag->Ghost()->gameObject()->activeSelf());
  EXPECT_TRUE(treeList.ScrollRect->vertical);
  EXPECT_TRUE(transfers.empty());
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_NE(RowColour(path), KolvuUiTheme::DragArmedBackground);
}

// Rows scrolled under a finger get other entries; each keeps its own entry's colour.
TEST_F(LibraryScene, ScrollingFromTheSelectedRowLeavesEveryRowItsColour) {
  for (int i = 0; i < 40; ++i) Put("Tavrimel/game" + std::to_string(100 + i), testing::LibraryTestGameText(i + 1));
  Open();
  TapRow("Tavrimel/game102");
  TapOverlay("Cancel");
  treeList.ScrollRect->inertia = false;  // the list stops where the finger leaves it
  const eng::Vec2 from = RowCentre("Tavrimel/game102");
  eng::InputScript& s = input.script();
  s.TouchDown(1, from, s.frames());
  for (int i = 1; i <= 10; ++i) s.TouchMove(1, {from.x, from.y + 40.0f * static_cast<float>(i)}, s.frames());
  s.TouchUp(1, {from.x, from.y + 400}, s.frames());
  h.StepFrames(s.frames() + 20);
  ASSERT_EQ(view->RowObjectFor("Tavrimel/game102"), nullptr);
  eng::Color selected = KolvuUiStyleProvider::Current().FieldBorder;
  selected.a = 0.65f;
  int checked = 0;
  for (const TreeFlatRow& row : view->Rows()) {
    if (!view->RowObjectFor(row.Node.FullPath)) continue;
    ++checked;
    EXPECT_EQ(RowColour(row.Node.FullPath),
              row.Node.FullPath == "Tavrimel/game102" ? selected : KolvuUiStyleProvider::Current().FieldBackground)
        << row.Node.FullPath;
  }
  EXPECT_GT(checked, 5);
}

TEST_F(LibraryScene, TheRootNeverArmsAndItsLongTapStillOpensTheMenu) {
  Seed();
  Open();
  const eng::Vec2 root = RowCentre("Tavrimel");
  eng::InputScript& s = input.script();
  s.TouchDown(1, root, s.frames());
  for (int i = 0; i < 45; ++i) s.TouchMove(1, root, s.frames());
  h.StepFrames(s.frames());
  EXPECT_FALSE(drag->IsTransferActive());
  s.TouchUp(1, {root.x + 20, root.y - 15}, s.frames());
  h.StepFrames(4);
  EXPECT_TRUE(MenuShows({"CreateFolder", "CreateListFromFolder"}));
}

// Movement that comes only with the lift counts against the tap distance, not the scroll slop.
TEST_F(LibraryScene, ALiftUpToFortyPixelsAwayIsStillATap) {
  Seed();
  Open();
  for (auto [dy, tap] : {std::pair{15.0f, true}, std::pair{16.0f, false}}) {
    const eng::Vec2 at = RowCentre("Tavrimel/g1");
    eng::InputScript& s = input.script();
    s.TouchDown(1, at, s.frames());
    for (int i = 0; i < 5; ++i) s.TouchMove(1, at, s.frames());
    s.TouchUp(1, {at.x + 25, at.y - dy}, s.frames());
    h.StepFrames(s.frames() + 3);
    EXPECT_EQ(overlay->IsVisible(), tap) << dy;
    overlay->Hide();
    view->ScrollToTop();
    h.StepFrames(2);
  }
}

TEST_F(LibraryScene, AFieldThatCannotBeSavedIsNotDragged) {
  Seed();
  Open();
  canSaveField = false;
  HoldAndDrag(Centre(field), RowCentre("Tavrimel/b"));
  EXPECT_TRUE(transfers.empty());
  EXPECT_FALSE(overlay->IsVisible());
  // The sharing zone can always be dragged.
  HoldAndDrag(Centre(sharing), RowCentre("Tavrimel/b"));
  ASSERT_EQ(transfers.size(), 1u);
}

// On the desktop the mouse is the finger: a held button arms, the release drops.
TEST_F(LibraryScene, TheMouseHoldsAndDragsToo) {
  Seed();
  Open();
  const eng::Vec2 from = RowCentre("Tavrimel/g1"), to = RowCentre("Tavrimel/b");
  eng::InputScript& s = input.script();
  const auto mouse = [&](eng::RawInputEvent::Type type, eng::Vec2 at) {
    eng::RawInputEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    s.At(s.frames(), e);
  };
  mouse(eng::RawInputEvent::Type::MouseMove, from);
  mouse(eng::RawInputEvent::Type::MouseDown, from);
  for (int i = 0; i < 32; ++i) mouse(eng::RawInputEvent::Type::MouseMove, from);
  for (int i = 1; i <= 6; ++i) {
    const float t = static_cast<float>(i) / 6;
    mouse(eng::RawInputEvent::Type::MouseMove, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  h.StepFrames(s.frames());
  EXPECT_TRUE(drag->IsTransferActive());
  mouse(eng::RawInputEvent::Type::MouseUp, to);
  h.StepFrames(s.frames() + 3);
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0].op, Op::MoveStoredItem);
  EXPECT_TRUE(StringStoreOps::IsFile(Tree(), "Tavrimel/b/g1"));
}

TEST_F(LibraryScene, ASecondFingerLiftingDoesNotEndTheHold) {
  Seed();
  Open();
  drag->OnHoldPressBegan(UserGamesTransferSourceKind::StorageFile, "Tavrimel/g1", nullptr, {10, 10}, true, nullptr);
  eng::InputScript& s = input.script();
  s.TouchDown(1, {10, 10}, s.frames());
  h.StepFrames(s.frames());
  drag->OnHoldPressEnded({10, 10});  // an up that arrives while the finger is still down
  h.StepFrames(2);
  EXPECT_TRUE(drag->HasHold());
  s.TouchUp(1, {10, 10}, s.frames());
  h.StepFrames(3);
  EXPECT_FALSE(drag->HasHold());
}

// Every (source, target) pair of the table, dropped for real; the sharing, QR and clipboard ones are
// recorded, the storage ones change the tree.
TEST_F(LibraryScene, EveryPlannedPairDoesItsTransfer) {
  Seed();
  Open();
  Expand("Tavrimel/a");
  const auto last = [&] { return transfers.empty() ? Op::None : transfers.back().op; };

  // The sharing and QR drops open the share form; the form is closed again before the next drag.
  const auto shareFormShown = [&] {
    const bool shown = overlay->IsVisible() && OverlayField("MsgField") && !OverlayField("NameField");
    overlay->Hide();
    return shown;
  };
  HoldAndDrag(Centre(field), Centre(sharing));
  EXPECT_EQ(last(), Op::ShareField);
  EXPECT_TRUE(shareFormShown());
  HoldAndDrag(Centre(field), Centre(qr));
  EXPECT_EQ(last(), Op::GenerateQrFromField);
  EXPECT_TRUE(shareFormShown());
  // An empty clipboard is read at the drop and says so.
  HoldAndDrag(Centre(sharing), RowCentre("Tavrimel/b"));
  EXPECT_EQ(last(), Op::PasteClipboardToFolder);
  EXPECT_EQ(transfers.back().folder, "Tavrimel/b");
  EXPECT_EQ(LastMessage(), HexLocalization::Get("clipboard.empty"));
  HoldAndDrag(Centre(sharing), Centre(field));
  EXPECT_EQ(last(), Op::PasteClipboardToField);
  EXPECT_FALSE(overlay->IsVisible());
  HoldAndDrag(RowCentre("Tavrimel/g1"), Centre(sharing));
  EXPECT_EQ(last(), Op::ShareStoredFile);
  EXPECT_EQ(transfers.back().file, "Tavrimel/g1");
  EXPECT_TRUE(shareFormShown());
  HoldAndDrag(RowCentre("Tavrimel/g1"), Centre(qr));
  EXPECT_EQ(last(), Op::GenerateQrFromStoredFile);
  EXPECT_TRUE(shareFormShown());

  // A pair without an operation says so and changes nothing.
  const size_t before = transfers.size();
  HoldAndDrag(Centre(field), Centre(field));
  EXPECT_EQ(transfers.size(), before);
  EXPECT_EQ(LastMessage(), HexLocalization::Get("msg.drop_invalid"));

  // The field onto a folder saves through the save form.
  HoldAndDrag(Centre(field), RowCentre("Tavrimel/b"));
  EXPECT_EQ(last(), Op::SaveFieldToFolder);
  ASSERT_TRUE(overlay->IsVisible());
  OverlayField("NameField")->SetText("saved");
  TapOverlay("Ok");
  EXPECT_EQ(saved, "Tavrimel/b/saved");
  EXPECT_TRUE(Tree().Load("Tavrimel/b/saved"));

  // A stored game onto the field loads it through the load form.
  HoldAndDrag(RowCentre("Tavrimel/g2"), Centre(field));
  EXPECT_EQ(last(), Op::LoadStoredFile);
  ASSERT_NE(OverlayChild("SaveKindTitle"), nullptr);
  TapOverlay("Ok");
  EXPECT_EQ(loadedGame, "Tavrimel/g2");

  // A stored game onto a folder moves it; a folder onto a folder too.
  HoldAndDrag(RowCentre("Tavrimel/g2"), RowCentre("Tavrimel/a"));
  EXPECT_EQ(last(), Op::MoveStoredItem);
  EXPECT_TRUE(StringStoreOps::IsFile(Tree(), "Tavrimel/a/g2"));
  HoldAndDrag(RowCentre("Tavrimel/b"), RowCentre("Tavrimel/a"));
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/a/b"));
  EXPECT_EQ(LastMessage(), HexLocalization::Format("msg.moved_to", {"path", "Tavrimel/a/b"}));

  // A stored game onto another unites them into a list under the target's name.
  HoldAndDrag(RowCentre("Tavrimel/g1"), RowCentre("Tavrimel/list3"));
  EXPECT_EQ(last(), Op::UniteIntoGameList);
  ASSERT_NE(OverlayField("NameField"), nullptr);
  EXPECT_EQ(OverlayField("NameField")->text(), "list3");
  TapOverlay("Ok");
  std::optional<GameList> list;
  std::string error;
  ASSERT_TRUE(GameList::TryParse(Tree().Load("Tavrimel/list3").value_or(""), list, error)) << error;
  EXPECT_EQ(list->Count(), 4);
  EXPECT_FALSE(StringStoreOps::Exists(Tree(), "Tavrimel/g1"));
}

TEST_F(LibraryScene, AFolderNeverGoesIntoItsOwnSubtree) {
  Seed();
  PutFolder("Tavrimel/a/inner");
  Open();
  Expand("Tavrimel/a");
  const eng::Vec2 from = RowCentre("Tavrimel/a");
  const eng::Vec2 to = RowCentre("Tavrimel/a/inner");
  eng::InputScript& s = input.script();
  s.TouchDown(1, from, s.frames());
  for (int i = 0; i < 32; ++i) s.TouchMove(1, from, s.frames());
  for (int i = 1; i <= 6; ++i) s.TouchMove(1, {from.x, from.y + (to.y - from.y) * static_cast<float>(i) / 6}, s.frames());
  h.StepFrames(s.frames());
  ASSERT_TRUE(drag->IsTransferActive());
  EXPECT_EQ(drag->HoveredDrop(), nullptr);  // the folder's own child is never lit
  s.TouchUp(1, to, s.frames());
  h.StepFrames(4);
  EXPECT_TRUE(transfers.empty());
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/a/inner"));
  EXPECT_TRUE(LastMessage().empty());
}

TEST_F(LibraryScene, FoldersAreCreatedRenamedAndDeletedWithConfirmation) {
  Seed();
  Open();
  // Created from the root's menu, the name typed on the keyboard into the focused field.
  TapRow("Tavrimel");
  TapOverlay("Ctx_CreateFolder");
  ASSERT_NE(OverlayField("NameField"), nullptr);
  h.StepFrames(2);
  EXPECT_TRUE(OverlayField("NameField")->isFocused());
  input.script().Type("new");
  h.StepFrames(6);
  Press(KeyCode::Tab);
  Press(KeyCode::Return);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/new"));
  EXPECT_EQ(LastMessage(), HexLocalization::Format("msg.created_folder", {"path", "Tavrimel/new"}));
  EXPECT_NE(view->RowObjectFor("Tavrimel/new"), nullptr);

  // Renamed; a name with '/' is refused by the tree's own rules.
  TapRow("Tavrimel/new");
  TapOverlay("Ctx_Rename");
  EXPECT_EQ(OverlayField("NameField")->text(), "new");
  OverlayField("NameField")->SetText("x/y");
  TapOverlay("Ok");
  EXPECT_EQ(LastMessage(), HexLocalization::Get("msg.names_no_slash"));
  // Return in the field confirms; the caret waits after the old name.
  TapRow("Tavrimel/new");
  TapOverlay("Ctx_Rename");
  h.StepFrames(2);
  input.script().Type("er");
  h.StepFrames(4);
  Press(KeyCode::Return);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/newer"));
  EXPECT_EQ(LastMessage(), HexLocalization::Format("msg.renamed_to", {"path", "Tavrimel/newer"}));
  TapRow("Tavrimel/newer");
  TapOverlay("Ctx_Rename");
  OverlayField("NameField")->SetText("renamed");
  TapOverlay("Ok");
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/renamed"));

  // Deleted only after Yes; No keeps it.
  TapRow("Tavrimel/a");
  TapOverlay("Ctx_Delete");
  ASSERT_NE(OverlayChild("ConfirmText"), nullptr);
  EXPECT_EQ(OverlayChild("ConfirmText")->GetComponent<eng::UiText>()->text(),
            HexLocalization::Get("msg.confirm_delete_folder"));
  TapOverlay("No");
  EXPECT_TRUE(StringStoreOps::IsFolder(Tree(), "Tavrimel/a"));
  TapRow("Tavrimel/a");
  TapOverlay("Ctx_Delete");
  TapOverlay("Yes");
  EXPECT_FALSE(StringStoreOps::Exists(Tree(), "Tavrimel/a"));
  EXPECT_EQ(LastMessage(), HexLocalization::Format("msg.deleted", {"path", "Tavrimel/a"}));
  EXPECT_EQ(view->RowObjectFor("Tavrimel/a"), nullptr);
  // Every change reached the stored tree.
  UserConf::ResetInstance();
  EXPECT_TRUE(StringStoreOps::IsFolder(UserConf::Instance().LoadUserGames(), "Tavrimel/renamed"));
}

TEST_F(LibraryScene, ArrowKeysMoveTheSelectionAndExpandFolders) {
  Seed();
  Open();
  ASSERT_EQ(view->Rows().size(), 6u);  // root, a, b, g1, g2, list3
  Press(KeyCode::UpArrow);
  EXPECT_FALSE(view->SelectedPath());
  Press(KeyCode::DownArrow);
  EXPECT_EQ(view->SelectedPath(), "Tavrimel/a");
  EXPECT_EQ(presenter->CurrentParentPath, "Tavrimel/a");
  Press(KeyCode::RightArrow);
  EXPECT_EQ(view->Rows().size(), 8u);
  Press(KeyCode::DownArrow);
  EXPECT_EQ(view->SelectedPath(), "Tavrimel/a/x");
  EXPECT_EQ(presenter->SelectedFilePath, "Tavrimel/a/x");
  eng::Color selected = KolvuUiStyleProvider::Current().FieldBorder;
  selected.a = 0.65f;
  EXPECT_EQ(RowColour("Tavrimel/a/x"), selected);
  Press(KeyCode::UpArrow);
  Press(KeyCode::LeftArrow);
  EXPECT_EQ(view->Rows().size(), 6u);
}

TEST_F(LibraryScene, AFolderBecomesAListThroughItsMenu) {
  Seed();
  Open();
  TapRow("Tavrimel/a");
  TapOverlay("Ctx_CreateListFromFolder");
  EXPECT_EQ(OverlayField("NameField")->text(), HexLocalization::Get("gamelist.default_name"));
  TapOverlay("Ok");
  std::optional<GameList> list;
  std::string error;
  ASSERT_TRUE(GameList::TryParse(Tree().Load("Tavrimel/a/New list").value_or(""), list, error)) << error;
  EXPECT_EQ(list->Count(), 2);
}

// A code made for the panel shows over it and goes with it; one that arrives after it closed is
// not kept for the next opening.
TEST_F(LibraryScene, TheQrOverlayLivesWithTheOpenPanel) {
  Open();
  const auto code = [] { return std::make_shared<eng::Texture2D>(8, 8); };
  panel->ShowQrOverlay(code(), "https://example.org/?s=Ab12");
  ASSERT_NE(panel->QrOverlay(), nullptr);
  EXPECT_TRUE(panel->QrOverlay()->IsShown());
  EXPECT_EQ(panel->QrOverlay()->RootObject()->parent(), root);
  panel->ClosePanel();
  EXPECT_FALSE(panel->QrOverlay()->IsShown());
  panel->ShowQrOverlay(code(), "https://example.org/?s=Late");
  Open();
  EXPECT_FALSE(panel->QrOverlay()->IsShown());
}

// A language or theme change while open relabels the panel, closes an open form and empties the
// message line.
TEST_F(LibraryScene, RelabellingClosesTheFormAndEmptiesTheMessage) {
  Seed();
  Open();
  HoldAndDrag(Centre(field), Centre(field));
  ASSERT_EQ(LastMessage(), HexLocalization::Get("msg.drop_invalid"));
  TapRow("Tavrimel/a");
  ASSERT_TRUE(overlay->IsVisible());
  HexLocalization::Initialize("de");
  panel->RefreshLocalizedUi();
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(panel->CancelButton()->GetComponentInChildren<eng::UiText>()->text(), HexLocalization::Get("panel.close"));
  HexLocalization::Initialize("en");
  // Closed, nothing is touched.
  panel->ClosePanel();
  const int closes = cancels;
  panel->RefreshLocalizedUi();
  EXPECT_FALSE(panel->IsPanelOpen());
  EXPECT_EQ(cancels, closes);
}

// Pictures for review by eye: the tree of a few dozen entries with folders open, and each form.
class LibraryScreenshots : public testing::LibrarySceneTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  LibraryScreenshots() : LibrarySceneTest(GetParam().first, GetParam().second) {}
  std::string Name(const std::string& what) const {
    return "library_" + what + "_" + std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second) + ".png";
  }
};

TEST_P(LibraryScreenshots, TreeAndForms) {
  for (const char* folder : {"Puzzles", "Puzzles/Easy", "Puzzles/Hard", "Shared", "Archive"}) {
    PutFolder(std::string("Tavrimel/") + folder);
  }
  for (int i = 1; i <= 8; ++i) Put("Tavrimel/Puzzles/Easy/Warm-up " + std::to_string(i), testing::LibraryTestGameText(i));
  for (int i = 1; i <= 6; ++i) Put("Tavrimel/Puzzles/Hard/Brain teaser " + std::to_string(i), testing::LibraryTestGameText(i));
  Put("Tavrimel/Puzzles/Weekend list", testing::LibraryTestListText(12));
  for (int i = 1; i <= 5; ++i) Put("Tavrimel/Shared/From a friend " + std::to_string(i), testing::LibraryTestGameText(i));
  for (int i = 1; i <= 9; ++i) Put("Tavrimel/20240" + std::to_string(i) + "01_120000", testing::LibraryTestGameText(i));
  Put("Tavrimel/Archive/Old list", testing::LibraryTestListText(30));
  ASSERT_TRUE(UserConf::Instance().SaveUserGames());
  Open();
  for (const char* path : {"Tavrimel/Puzzles", "Tavrimel/Puzzles/Easy", "Tavrimel/Puzzles/Hard", "Tavrimel/Shared"}) {
    view->selectedPath = path;
    RefreshTree();
    view->TryHandleDirectionalKey(KeyCode::RightArrow);
  }
  view->selectedPath = "Tavrimel/Puzzles/Easy/Warm-up 3";
  RefreshTree();
  EXPECT_GE(view->Rows().size(), 30u);
  Shot(Name("tree"));

  TapRow("Tavrimel/Puzzles");
  Shot(Name("menu"));
  TapOverlay("Ctx_Rename");
  Shot(Name("name_prompt"));
  overlay->ShowNameMsgPrompt(HexLocalization::Get("panel.unite_list"), "Weekend list", "Two days of puzzles", nullptr);
  Shot(Name("name_msg_prompt"));
  SaveKindUiState state{true, true, true, true, true, true, false, true, false, true, true};
  overlay->ShowSaveForm("20240101_120000", "Weekend list", "Warm-up 3", state, GameSaveKind::WithState, nullptr);
  Shot(Name("save_form"));
  overlay->ShowShareForm("Weekend list", "Warm-up 3", state, GameSaveKind::TaskOnly, nullptr, true);
  Shot(Name("share_form"));
  overlay->ShowLoadForm({true, true, true, true, true, true, false}, GameSaveKind::WithSolution, nullptr);
  Shot(Name("load_form"));
  overlay->ShowConfirm(HexLocalization::Format("msg.confirm_overwrite", {"name", "Weekend list", "path",
                                                                         "Tavrimel/Puzzles/Weekend list"}),
                       nullptr);
  Shot(Name("confirm"));
  overlay->Hide();

  // The ghost over a folder during a drag.
  const eng::Vec2 from = RowCentre("Tavrimel/Puzzles/Easy/Warm-up 3");
  const eng::Vec2 to = RowCentre("Tavrimel/Archive");
  HoldAndMove(from, to);
  ASSERT_NE(view->RowObjectFor("Tavrimel/Archive"), nullptr);
  EXPECT_EQ(drag->HoveredDrop(), view->RowObjectFor("Tavrimel/Archive")->gameObject()->GetComponent<UserGamesDropTarget>());
  Shot(Name("drag"));
  Release(to);
  EXPECT_TRUE(StringStoreOps::IsFile(Tree(), "Tavrimel/Archive/Warm-up 3"));
}

INSTANTIATE_TEST_SUITE_P(Screens, LibraryScreenshots, ::testing::Values(std::pair{540, 960}, std::pair{1600, 900}),
                         testing::ScreenSizeName);

}  // namespace
}  // namespace qm
