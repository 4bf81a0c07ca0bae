/*
 * Runs the library presenter against the real UserConf, with its preferences in a temporary
 * directory, and compares three things: the messages shown, the tree in memory and the text in
 * storage. The fixture opens the presenter with hooks and callbacks that just record what they are
 * given, so a test calls an operation and then reads the fixture's fields. Starting records are
 * put into the tree directly, bypassing the presenter. UserConf and PlayerPrefs are shared by the
 * whole process, so the fixture sets them up before each of its tests and takes them down after.
 * The closing planner test needs none of this, as it works on path strings alone.
 */
#include "src/records/library/user_games_tree_presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/hex_localization.h"
#include "src/records/game_record_io.h"
#include "testing/foundation/online_services_testing.h"
#include "testing/foundation/temp_dir_testing.h"

namespace qm {
namespace {

using eng::PlayerPrefs;
using L = HexLocalization;

// `value` marks the game: it is written into every entry, so comparing `t` is enough to tell which
// game ended up where in a list.
Game SimpleGame(int32_t value, bool solved = false) {
  Game game;
  game.t.push_back({0, 0, value});
  game.s.push_back({1, 1, value});
  if (solved) game.sol = GameEntries{{0, 1, value}};
  return game;
}

// The save kind follows `solved`, so a solved game is stored together with its solution and an
// unsolved one as the bare task.
std::string GameText(int32_t value, bool solved = false) {
  return GameRecordIo::Serialize(SimpleGame(value, solved), solved ? GameSaveKind::WithSolution : GameSaveKind::TaskOnly,
                                 std::nullopt, std::nullopt, GameShareFormat::Classic);
}

// The games carry the values 1 to `count`: ListText(2) holds 1 and 2, so a game added at the end
// can be recognised by its value.
std::string ListText(int32_t count) {
  GameList list;
  for (int32_t i = 0; i < count; ++i) list.games.push_back(SimpleGame(i + 1));
  return list.ToJson();
}

class PresenterTest : public ::testing::Test {
 protected:
  // The order matters: the preferences must be open on the temporary file before UserConf is reset
  // and loaded, and the hooks are set before Open so that anything it reports is caught.
  PresenterTest() {
    PlayerPrefs::Open(dir_.path() / "prefs.sqlite");
    UserConf::ResetInstance();
    eng::Log::SetQuiet(true);
    conf().LoadUserGames();
    p_.SetUserConf(&conf());
    p_.ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
    p_.RequestTreeRefresh = [this] { ++refreshes_; };
    // The question is recorded like any other message and the action is kept. A test answers yes
    // by calling `yes_`, and no by leaving it uncalled.
    p_.RequestConfirm = [this](const std::string& text, std::function<void()> yes) {
      messages_.push_back(text);
      yes_ = std::move(yes);
    };
    // The provider reads `serialized_` at the moment it is called, so a test chooses what the next
    // save writes by assigning it; nullopt means there is nothing to save.
    p_.Open([this](const Game&, const std::string& path) { loadedGame_ = path; },
            [this](GameSaveKind, std::optional<std::string_view>, bool) { return serialized_; }, std::nullopt,
            "name", std::nullopt, [this](const std::string& path) { saved_ = path; }, nullptr, nullptr,
            [this](const GameList& list, const std::string& path) {
              loadedList_ = path;
              loadedListCount_ = list.Count();
            });
    // Whatever opening reported is dropped, so a test sees only the messages of its own calls.
    messages_.clear();
  }
  // Undoes the constructor in reverse: UserConf goes while the preferences are still open, and
  // they are closed before the member `dir_` is destroyed.
  ~PresenterTest() override {
    eng::Log::SetQuiet(false);
    UserConf::ResetInstance();
    PlayerPrefs::Close();
  }

  static UserConf& conf() { return UserConf::Instance(); }
  StringStore& tree() { return conf().MyUserGames; }
  // What the next start would read.
  static std::string Stored() { return PlayerPrefs::GetString(UserConf::USER_GAMES_KEY); }
  // Saves at once, so tree and storage agree before the operation under test. The assertion ends
  // only this helper when it fails; the calling test is marked failed but runs on.
  void Put(const std::string& path, const std::string& text) {
    tree().Save(path, text);
    ASSERT_TRUE(conf().SaveUserGames());
  }
  std::string LastMessage() const { return messages_.empty() ? std::string() : messages_.back(); }

  testing::TempDir dir_;
  testing::FakeOnlineServices online_;
  UserGamesTreePresenter p_;
  std::vector<std::string> messages_;
  int refreshes_ = 0;
  std::function<void()> yes_;
  std::optional<std::string> serialized_ = GameText(7);
  std::string saved_, loadedGame_, loadedList_;
  int32_t loadedListCount_ = 0;
};

// The action under test has already happened in the fixture's constructor, which is why only
// checks stand here.
TEST_F(PresenterTest, OpenCreatesAndStoresTheProtectedRoot) {
  EXPECT_TRUE(StringStoreOps::IsFolder(tree(), "Tavrimel"));
  EXPECT_EQ(Stored(), conf().GetUserGamesJson());
  EXPECT_EQ(p_.CurrentParentPath, "Tavrimel");
}

TEST_F(PresenterTest, TreeOperationsGiveTheirMessageAndPersistTheResult) {
  Put("Tavrimel/A/game", GameText(1));
  Put("Tavrimel/A/Sub/deep", GameText(2));
  Put("Tavrimel/B/other", GameText(3));
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
    std::vector<std::string> present, absent;
  };
  // The cases share one tree and depend on their order. Folder C made by the fourth is renamed and
  // moved later, and B/other becomes B/kept and then C/kept, so a case put in between must leave
  // those paths in place.
  const std::vector<Case> cases = {
      {"empty folder name", [&] { p_.CreateFolderAt("", "  "); }, L::Get("msg.type_folder_name"), {}, {}},
      {"folder name with slash", [&] { p_.CreateFolderAt("", "x/y"); }, L::Get("msg.folder_no_slash"), {}, {"Tavrimel/x"}},
      {"folder where a file is", [&] { p_.CreateFolderAt("Tavrimel/A", "game"); },
       L::Format("msg.node_exists", {"path", "Tavrimel/A/game"}), {}, {}},
      {"new folder, name trimmed", [&] { p_.CreateFolderAt("", " C "); },
       L::Format("msg.created_folder", {"path", "Tavrimel/C"}), {"Tavrimel/C"}, {}},
      {"rename the root", [&] { p_.RenamePath("Tavrimel", "X"); },
       L::Format("msg.protected_folder_no_rename", {"folder", "Tavrimel"}), {"Tavrimel"}, {"X"}},
      {"rename without target", [&] { p_.RenamePath("", "X"); }, L::Get("msg.nothing_selected_rename"), {}, {}},
      {"rename to own name", [&] { p_.RenamePath("Tavrimel/C", "C"); },
       L::Format("msg.renamed_to", {"path", "Tavrimel/C"}), {"Tavrimel/C"}, {}},
      {"rename onto a sibling", [&] { p_.RenamePath("Tavrimel/C", "B"); },
       L::Format("msg.could_not_rename", {"oldPath", "Tavrimel/C", "newName", "B"}), {"Tavrimel/C"}, {}},
      {"rename a file", [&] { p_.RenamePath("Tavrimel/B/other", "kept"); },
       L::Format("msg.renamed_to", {"path", "Tavrimel/B/kept"}), {"Tavrimel/B/kept"}, {"Tavrimel/B/other"}},
      {"move a folder into its subtree", [&] { p_.MovePathToFolder("Tavrimel/A", "Tavrimel/A/Sub"); },
       L::Format("msg.could_not_move", {"source", "Tavrimel/A", "dest", "Tavrimel/A/Sub"}), {"Tavrimel/A/Sub"}, {}},
      {"move onto a file", [&] { p_.MovePathToFolder("Tavrimel/C", "Tavrimel/A/game"); },
       L::Format("msg.could_not_move", {"source", "Tavrimel/C", "dest", "Tavrimel/A/game"}), {"Tavrimel/C"}, {}},
      {"move the root", [&] { p_.MovePathToFolder("Tavrimel", "Tavrimel/C"); },
       L::Format("msg.protected_folder_no_rename", {"folder", "Tavrimel"}), {}, {}},
      {"move without destination", [&] { p_.MovePathToFolder("Tavrimel/C", ""); }, L::Get("msg.select_file_move"), {}, {}},
      {"move a file", [&] { p_.MovePathToFolder("Tavrimel/B/kept", "Tavrimel/C"); },
       L::Format("msg.moved_to", {"path", "Tavrimel/C/kept"}), {"Tavrimel/C/kept"}, {"Tavrimel/B/kept"}},
      {"delete the root", [&] { p_.DeletePath("Tavrimel"); },
       L::Format("msg.protected_folder_no_delete", {"folder", "Tavrimel"}), {"Tavrimel"}, {}},
      {"delete nothing", [&] { p_.DeletePath(""); }, L::Get("msg.nothing_selected"), {}, {}},
      {"delete a missing entry", [&] { p_.DeletePath("Tavrimel/none"); },
       L::Format("msg.could_not_delete", {"path", "Tavrimel/none"}), {}, {}},
      {"delete a subtree", [&] { p_.DeletePath("Tavrimel/A"); }, L::Format("msg.deleted", {"path", "Tavrimel/A"}),
       {"Tavrimel"}, {"Tavrimel/A", "Tavrimel/A/Sub/deep"}},
  };
  for (const Case& c : cases) {
    messages_.clear();
    c.run();
    // The whole vector is compared, so an operation that shows no message, or a second one, fails
    // as surely as one with the wrong text.
    EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.what;
    for (const auto& path : c.present) EXPECT_TRUE(StringStoreOps::Exists(tree(), path)) << c.what << " " << path;
    for (const auto& path : c.absent) EXPECT_FALSE(StringStoreOps::Exists(tree(), path)) << c.what << " " << path;
    // Checked after refused operations too: a refusal must leave the stored text equal to the
    // tree, just as a change must reach it.
    EXPECT_EQ(Stored(), conf().GetUserGamesJson()) << c.what;
  }
  // The last case deleted Tavrimel/A, which leaves that folder's parent as the current one and no
  // file selected.
  EXPECT_EQ(p_.CurrentParentPath, "Tavrimel");
  EXPECT_FALSE(p_.SelectedFilePath);
}

TEST_F(PresenterTest, SelectionFollowsRenameAndMove) {
  Put("Tavrimel/F/g", GameText(1));
  // No file was selected before this, yet the renamed file is expected to be the selection
  // afterwards, under its new path.
  p_.RenamePath("Tavrimel/F/g", "h");
  EXPECT_EQ(p_.SelectedFilePath, "Tavrimel/F/h");
  EXPECT_EQ(p_.CurrentParentPath, "Tavrimel/F");
  p_.CreateFolderAt("Tavrimel", "G");
  p_.MovePathToFolder("Tavrimel/F", "Tavrimel/G");
  // Moving a folder ends with no file selected, and the current parent is the moved folder itself
  // in its new place, not the destination G.
  EXPECT_FALSE(p_.SelectedFilePath);
  EXPECT_EQ(p_.CurrentParentPath, "Tavrimel/G/F");
  EXPECT_EQ(L::Format("msg.moved_to", {"path", "Tavrimel/G/F"}), LastMessage());
}

TEST_F(PresenterTest, ADeepFolderIsRefusedWithTheStoreText) {
  std::string parent = "Tavrimel";
  // The root and 19 further levels make 20 segments, so adding "last" makes 21, one more than the
  // limit.
  for (int i = 0; i < 19; ++i) parent += "/d";
  p_.CreateFolderAt(parent, "last");
  // The reason from the store is looked for inside the message, since the shown text may hold more
  // than that reason.
  EXPECT_NE(LastMessage().find("Path exceeds maximum nesting depth of 20"), std::string::npos) << LastMessage();
  // The missing ancestors must not be left behind either when the last level is refused.
  EXPECT_FALSE(StringStoreOps::Exists(tree(), parent));
}

TEST_F(PresenterTest, AChangeTheStoreCannotKeepIsUndone) {
  // Root and the protected folder count; fill the tree up to the entry limit.
  std::string json = R"({"Root":{"Name":"root","IsFolder":true,"Children":[{"Name":"Tavrimel","IsFolder":true,"Children":[)";
  for (int i = 0; i < StringStoreLimits::MaxTreeVisitCount - 2; ++i)
    json += std::string(i ? "," : "") + R"({"Name":"g)" + std::to_string(i) + R"(","IsFolder":false,"Content":"x"})";
  json += "]}]}}";
  std::string error;
  // Loading and saving must both succeed with the tree exactly full; otherwise the refusals below
  // would not show that one entry more is the cause.
  ASSERT_TRUE(StringStoreJson::TryPopulateFromJson(json, tree(), error)) << error;
  ASSERT_TRUE(conf().SaveUserGames());
  const std::string before = conf().GetUserGamesJson();
  refreshes_ = 0;
  // `serialized_` still holds a game here, so the save fails for lack of room and not because
  // there is nothing to save.
  for (const auto& run : std::vector<std::function<void()>>{
           [&] { p_.CreateFolderAt("", "one-too-many"); },
           [&] { p_.SaveToFolder("", "one-too-many", std::nullopt, GameSaveKind::TaskOnly, false); },
       }) {
    messages_.clear();
    run();
    EXPECT_EQ(messages_, std::vector<std::string>{L::Get("msg.library_not_saved")});
    EXPECT_EQ(conf().GetUserGamesJson(), before);
    EXPECT_EQ(Stored(), before);
  }
  // A change that was undone must neither ask for a redraw nor tell the caller that something was
  // saved.
  EXPECT_EQ(refreshes_, 0);
  EXPECT_TRUE(saved_.empty());
  // The tree has to remain usable after the undo: a deletion takes it below the limit, so it can
  // be stored again.
  p_.DeletePath("Tavrimel/g0");
  EXPECT_EQ(LastMessage(), L::Format("msg.deleted", {"path", "Tavrimel/g0"}));
}

TEST_F(PresenterTest, SavingWritesNewRecordsAndAsksBeforeReplacing) {
  // An empty folder path stands for the protected root and the name is trimmed, which gives
  // Tavrimel/first.
  p_.SaveToFolder("", " first ", "hello", GameSaveKind::TaskOnly, false);
  EXPECT_EQ(saved_, "Tavrimel/first");
  EXPECT_EQ(tree().Load("Tavrimel/first"), GameText(7));
  EXPECT_EQ(Stored(), conf().GetUserGamesJson());
  // A save under a free name is announced through the saved callback alone, without a message.
  EXPECT_TRUE(messages_.empty());

  serialized_ = GameText(8);
  saved_.clear();
  // The name is taken by a file, so nothing may be written until the question is answered: game 7
  // stays in place until `yes_` runs.
  p_.SaveToFolder("Tavrimel", "first", std::nullopt, GameSaveKind::TaskOnly, false);
  ASSERT_TRUE(yes_);
  EXPECT_EQ(LastMessage(), L::Format("msg.confirm_overwrite", {"name", "first", "path", "Tavrimel/first"}));
  EXPECT_EQ(tree().Load("Tavrimel/first"), GameText(7));
  serialized_ = GameText(9);  // the text made before the question is the one stored
  yes_();
  EXPECT_EQ(tree().Load("Tavrimel/first"), GameText(8));
  EXPECT_EQ(saved_, "Tavrimel/first");

  p_.CreateFolderAt("", "box");
  // A folder in the way is refused outright, with no offer to replace it, as that would cost its
  // whole contents.
  p_.SaveToFolder("", "box", std::nullopt, GameSaveKind::TaskOnly, false);
  EXPECT_EQ(LastMessage(), L::Format("msg.folder_name_exists", {"name", "box"}));

  struct Empty {
    GameSaveKind kind;
    const char* key;
  };
  // With nothing to write, the message depends on the kind asked for, so the player learns which
  // part is lacking.
  serialized_ = std::nullopt;
  for (const Empty& e : {Empty{GameSaveKind::WithState, "msg.no_state_to_save"},
                         Empty{GameSaveKind::WithSolution, "msg.no_solution_to_save"},
                         Empty{GameSaveKind::TaskOnly, "msg.nothing_to_save_empty"}}) {
    p_.SaveToFolder("", "empty", std::nullopt, e.kind, false);
    EXPECT_EQ(LastMessage(), L::Get(e.key));
  }
  // `serialized_` is still empty, yet the complaint is about the slash: the name is judged before
  // the lack of content is reported.
  p_.SaveToFolder("", "a/b", std::nullopt, GameSaveKind::TaskOnly, false);
  EXPECT_EQ(LastMessage(), L::Get("msg.names_no_slash"));
  EXPECT_FALSE(StringStoreOps::Exists(tree(), "Tavrimel/empty"));
}

TEST_F(PresenterTest, LoadingCallsTheCallbackOfWhatTheRecordHolds) {
  Put("Tavrimel/list", ListText(3));
  Put("Tavrimel/game", GameText(4));
  Put("Tavrimel/bad", "not a record");
  // Both loads pass the same kind; the stored text decides whether the list callback or the game
  // callback runs.
  p_.LoadFromStorage("Tavrimel/list", GameSaveKind::TaskOnly);
  EXPECT_EQ(loadedList_, "Tavrimel/list");
  EXPECT_EQ(loadedListCount_, 3);
  EXPECT_TRUE(loadedGame_.empty());
  p_.LoadFromStorage("Tavrimel/game", GameSaveKind::TaskOnly);
  EXPECT_EQ(loadedGame_, "Tavrimel/game");
  p_.LoadFromStorage("Tavrimel/bad", GameSaveKind::TaskOnly);
  // `rfind` from position 0 tests for a beginning: the message formatted with an empty detail is
  // the fixed part, and the parser's own words may follow it.
  EXPECT_EQ(LastMessage().rfind(L::Format("msg.cannot_parse_game", {"detail", ""}), 0), 0u) << LastMessage();
  // An empty path means that nothing was picked, while a path without a record gives a different
  // message below.
  p_.LoadFromStorage("", GameSaveKind::TaskOnly);
  EXPECT_EQ(LastMessage(), L::Get("msg.pick_game_load"));
  p_.LoadFromStorage("Tavrimel/none", GameSaveKind::TaskOnly);
  EXPECT_EQ(LastMessage(), L::Get("msg.no_content"));
}

TEST_F(PresenterTest, AListFromAFolderTakesItsSingleGamesInNameOrder) {
  // Names g100 to g129 have equal length, so name order is also number order; with g1 to g30, g10
  // would come before g2.
  for (int i = 0; i < 30; ++i) tree().Save("Tavrimel/F/g" + std::to_string(100 + i), GameText(i + 1));
  // These three must be passed over without stopping the operation: a list, a game in a subfolder
  // and a text that cannot be read.
  tree().Save("Tavrimel/F/a-list", ListText(2));
  tree().Save("Tavrimel/F/Sub/inner", GameText(50));
  tree().Save("Tavrimel/F/unreadable", "??");
  ASSERT_TRUE(conf().SaveUserGames());
  p_.CreateListFromFolder("Tavrimel/F", "All");
  std::optional<GameList> list;
  std::string error;
  ASSERT_TRUE(p_.TryLoadStoredList("Tavrimel/F/All", list, error)) << error;
  EXPECT_EQ(list->Count(), 30);
  EXPECT_EQ(list->msg, "All");
  EXPECT_EQ(list->games.front().t, SimpleGame(1).t);
  EXPECT_EQ(Stored(), conf().GetUserGamesJson());

  // This is the 31st single game, one above the limit of 30. The list "All" made above lies in the
  // same folder but does not count, being a list.
  Put("Tavrimel/F/g999", GameText(31));
  messages_.clear();
  p_.CreateListFromFolder("Tavrimel/F", "More");
  EXPECT_EQ(messages_, std::vector<std::string>{L::Get("gamelist.too_many")});
  // The folder does not exist, which is reported the same way as one without games.
  p_.CreateListFromFolder("Tavrimel/empty", "None");
  EXPECT_EQ(LastMessage(), L::Get("gamelist.folder_no_games"));
}

TEST_F(PresenterTest, UnitingReplacesTheTargetOrAsksFirst) {
  Put("Tavrimel/src", GameText(1));
  Put("Tavrimel/dst", ListText(2));
  Put("Tavrimel/taken", GameText(3));
  // The chosen name belongs to a third file, so the union must wait for an answer and the source
  // has to survive until then.
  p_.UniteStoredLeaves("Tavrimel/src", "Tavrimel/dst", "taken", "joined");
  ASSERT_TRUE(yes_);
  EXPECT_TRUE(StringStoreOps::Exists(tree(), "Tavrimel/src"));
  // Drops the unanswered question, which amounts to a no, and lets the check after the next call
  // show that no new one was asked.
  yes_ = nullptr;

  // The target's own name means replacing the target, which needs no question. The source is gone
  // afterwards because its game now lives in the list.
  p_.UniteStoredLeaves("Tavrimel/src", "Tavrimel/dst", "dst", "joined");
  EXPECT_FALSE(yes_);
  EXPECT_FALSE(StringStoreOps::Exists(tree(), "Tavrimel/src"));
  std::optional<GameList> list;
  std::string error;
  ASSERT_TRUE(p_.TryLoadStoredList("Tavrimel/dst", list, error));
  EXPECT_EQ(list->Count(), 3);
  // The source's game goes after those of the target: values 1 and 2 are followed by 1, three
  // games in all.
  EXPECT_EQ(list->games.back().t, SimpleGame(1).t);
  EXPECT_EQ(LastMessage(), L::Format("msg.imported", {"path", "Tavrimel/dst"}));
  EXPECT_EQ(Stored(), conf().GetUserGamesJson());

  // 29 games and the 3 already in dst make 32, above the limit of 30, so neither record may change
  // and the source stays.
  Put("Tavrimel/big", ListText(29));
  const std::string before = conf().GetUserGamesJson();
  p_.UniteStoredLeaves("Tavrimel/big", "Tavrimel/dst", "dst", std::nullopt);
  EXPECT_EQ(LastMessage(), L::Format("gamelist.unite_too_many", {"max", "30"}));
  EXPECT_EQ(conf().GetUserGamesJson(), before);
}

TEST_F(PresenterTest, SelectingAStoredFileOffersWhatItHolds) {
  Put("Tavrimel/solved", GameText(1, true));
  p_.SelectedSaveKind = GameSaveKind::WithState;
  const StringStoreOps::NodeInfo file("solved", false, "Tavrimel/solved");
  p_.OnTreeNodeSelected(&file);
  EXPECT_EQ(p_.SelectedFilePath, "Tavrimel/solved");
  // Selecting a folder must not drop the file chosen before it.
  const StringStoreOps::NodeInfo folder("Tavrimel", true, "Tavrimel");
  p_.OnTreeNodeSelected(&folder);
  EXPECT_EQ(p_.SelectedFilePath, "Tavrimel/solved");
  const SaveKindUiState state = p_.GetSaveKindUiStateForStoredFile("Tavrimel/solved");
  EXPECT_TRUE(state.CanSelectSolution);
  EXPECT_FALSE(state.CanSelectState);
  // The solved file is still selected here, so this shows that the answer comes from the path
  // passed in and not from the selection.
  EXPECT_FALSE(p_.GetSaveKindUiStateForStoredFile("").CanSelectSolution);
}

TEST(TransferPlannerTest, StorageMovesRefuseNoOpsAndCycles) {
  struct Case {
    const char *source, *dest;
    bool folder, valid;
  };
  // Moving T/a to T changes nothing, and moving it into itself or T/a/b would make a cycle. T/ab
  // merely begins with the same letters and is a valid target, so the comparison has to respect
  // whole path segments.
  for (const Case& c : {Case{"T/a", "T/b", false, true}, Case{"T/a", "T", false, false}, Case{"T/a", "T/a", true, false},
                        Case{"T/a", "T/a/b", true, false}, Case{"T/a", "T/ab", true, true}, Case{"", "T", false, false},
                        Case{"T/a", "", false, false}})
    EXPECT_EQ(UserGamesTransferPlanner::IsValidStorageMove(c.source, c.dest, c.folder), c.valid)
        << c.source << " -> " << c.dest;
}

}  // namespace
}  // namespace qm
