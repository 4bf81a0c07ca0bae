#include "src/records/library/user_games_tree_list_view.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui_text.h"
#include "testing/records/library_scene_testing.h"

namespace qm {
namespace {

using K = UserGamesEntryKind;
using D = UserGamesEntryDisplay;
using eng::KeyCode;

TEST(UserGamesEntryDisplayTest, LabelsCountListGamesOnly) {
  const std::string list12 = testing::LibraryTestListText(12);
  struct Case {
    bool folder;
    std::optional<std::string> raw;
    K kind;
    std::string label;
  } cases[] = {
      {false, list12, K::GameList, "[12] name"},
      {false, "  " + list12, K::GameList, "[12] name"},
      {false, R"({"games":[]})", K::GameList, "name"},
      {false, "[broken", K::GameList, "name"},
      {false, testing::LibraryTestGameText(3), K::Game, "name"},
      {false, "", K::Game, "name"},
      {false, std::nullopt, K::Game, "name"},
      {true, std::nullopt, K::Folder, "name"},
  };
  for (const Case& c : cases) {
    const K kind = D::Classify(c.folder, c.raw);
    EXPECT_EQ(kind, c.kind) << c.raw.value_or("<none>");
    const int32_t count = kind == K::GameList ? D::TryCountGamesInList(*c.raw) : 0;
    EXPECT_EQ(D::FormatRowLabel("name", kind, count), c.label) << c.raw.value_or("<none>");
  }
}

TEST(UserGamesTreeFlatRowsTest, FlattensExpandedFoldersInDisplayOrder) {
  StringStore store;
  EXPECT_TRUE(UserGamesTreeFlatRows::Build(nullptr, nullptr).empty());
  const auto empty = UserGamesTreeFlatRows::Build(&store, nullptr);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Node.FullPath, "Tavrimel");
  EXPECT_FALSE(empty[0].CanExpand);

  store.Save("Tavrimel/zeta", "1");
  store.Save("Tavrimel/Beta/inner", "2");
  store.Save("Tavrimel/alpha", "3");
  StringStoreOps::CreateFolder(store, "Tavrimel/empty");
  UserGamesTreeFlatRows::ExpandedSet expanded{"Tavrimel"};
  std::vector<std::string> got;
  for (const TreeFlatRow& row : UserGamesTreeFlatRows::Build(&store, &expanded))
    got.push_back(std::string(row.Depth, ' ') + row.Node.Name + (row.CanExpand ? (row.IsExpanded ? "-" : "+") : ""));
  EXPECT_EQ(got, (std::vector<std::string>{"Tavrimel-", " Beta+", " empty", " alpha", " zeta"}));
  expanded.insert("Tavrimel/Beta");
  EXPECT_EQ(UserGamesTreeFlatRows::Build(&store, &expanded).size(), 6u);
  EXPECT_EQ(UserGamesTreeFlatRows::Build(&store, nullptr).size(), 6u);
}

// The view lists children exactly as the store does, also for names outside ASCII and names that
// differ only in case.
TEST(UserGamesTreeFlatRowsTest, OrderMatchesTheStoreListing) {
  StringStore store;
  for (const char* name : {"b", "Zeta", "\u00e4rger", "B", "a_", "\u00c4rger", "A", "_x", "\u00e9t\u00e9", "zeta", "a[", "[a"}) {
    store.Save(std::string("Tavrimel/") + name, "1");
  }
  StringStoreOps::CreateFolder(store, "Tavrimel/\u00f6l");
  StringStoreOps::CreateFolder(store, "Tavrimel/Ol");
  std::vector<std::string> listed, shown;
  for (const auto& node : StringStoreOps::List(store, "Tavrimel")) listed.push_back(node.FullPath);
  for (const TreeFlatRow& row : UserGamesTreeFlatRows::Build(&store, nullptr))
    if (row.Depth == 1) shown.push_back(row.Node.FullPath);
  EXPECT_EQ(shown, listed);
}

class TreeListViewTest : public testing::LibrarySceneTest {};

TEST_F(TreeListViewTest, RowsAreLaidOutByKindAndDepth) {
  PutFolder("Tavrimel/f");
  PutFolder("Tavrimel/empty");
  Put("Tavrimel/f/g", testing::LibraryTestGameText(1));
  Put("Tavrimel/file", testing::LibraryTestGameText(2));
  Open();
  // The empty store's root alone has no button; here the root has one, "−" while expanded.
  auto expandText = [&](const std::string& path) -> std::string {
    eng::GameObject* expand = view->RowObjectFor(path)->gameObject()->FindChild("Expand");
    if (!expand || !expand->activeSelf()) return "";
    return expand->FindChild("Text")->GetComponent<eng::UiText>()->text();
  };
  EXPECT_EQ(expandText("Tavrimel"), "\u2212");
  EXPECT_EQ(expandText("Tavrimel/f"), "+");
  EXPECT_EQ(expandText("Tavrimel/empty"), "");

  // Folders: one font size more, two units taller, bold; files at the same depth plain.
  const float r = metrics.TreeRowHeight, f = metrics.TreeFontSize;
  const int folder = 2, file = 3;
  EXPECT_EQ(view->Rows()[folder].Node.Name, "f");
  EXPECT_EQ(view->Rows()[file].Node.Name, "file");
  EXPECT_FLOAT_EQ(view->RowHeight(folder), std::max(r + 2, (f + 1) * 1.35f + 8));
  EXPECT_FLOAT_EQ(view->RowHeight(file), std::max(r, f * 1.35f + 8));
  auto* folderLabel = view->RowObjectFor("Tavrimel/f")->gameObject()->FindChild("Label")->GetComponent<eng::UiText>();
  auto* fileLabel = view->RowObjectFor("Tavrimel/file")->gameObject()->FindChild("Label")->GetComponent<eng::UiText>();
  EXPECT_EQ(folderLabel->fontStyle(), eng::FontStyle::Bold);
  EXPECT_EQ(fileLabel->fontStyle(), eng::FontStyle::Normal);
  EXPECT_FLOAT_EQ(folderLabel->fontSize(), f + 1);
  EXPECT_FLOAT_EQ(fileLabel->fontSize(), f);
  // Every label keeps room for a button, so an empty folder lines up with one that has children.
  EXPECT_FLOAT_EQ(folderLabel->rectTransform()->offsetMin().x, 16 + 8 + view->RowHeight(folder));
  eng::RectTransform* fileRow = view->RowObjectFor("Tavrimel/file");
  EXPECT_NEAR(view->RowTop(file), 12 + view->RowHeight(0) + 2 * view->RowHeight(folder) + 3 * 2, 1e-3);
  EXPECT_NEAR(-fileRow->anchoredPosition().y, view->RowTop(file), 1e-3);
  EXPECT_NEAR(view->ContentHeight(), view->RowTop(file) + view->RowHeight(file) + 12, 1e-3);
}

TEST_F(TreeListViewTest, AnEmptyStoreShowsTheRootAlone) {
  Open();
  ASSERT_EQ(view->Rows().size(), 1u);
  EXPECT_FALSE(view->RowObjectFor("Tavrimel")->gameObject()->FindChild("Expand")->activeSelf());
  // Right on an unselected tree: the root is expanded already.
  EXPECT_FALSE(view->TryHandleDirectionalKey(KeyCode::RightArrow));
}

// The largest tree the store allows stays cheap: a screen of row objects, whatever the entry count,
// and an expand splices rows without touching the others' objects.
TEST_F(TreeListViewTest, AFullTreeBuildsOnlyTheRowsInView) {
  for (int folder = 0; folder < 10; ++folder) {
    for (int i = 0; i < 990; ++i) {
      Put("Tavrimel/f" + std::to_string(folder) + "/g" + std::to_string(i), "x");
    }
  }
  Open();
  EXPECT_EQ(view->Rows().size(), 11u);
  for (int folder = 0; folder < 10; ++folder) {
    view->selectedPath = "Tavrimel/f" + std::to_string(folder);
    view->TryHandleDirectionalKey(KeyCode::RightArrow);
  }
  EXPECT_EQ(view->Rows().size(), 11u + 9900u);
  const int pooled = view->PooledRowCount();
  EXPECT_LT(pooled, 40);
  // Far down the list, rows of the middle are shown on the same objects.
  treeList.Content->SetAnchoredPosition({0, view->RowTop(5000)});
  h.StepFrames(2);
  EXPECT_NE(view->RowObjectFor(view->Rows()[5001].Node.FullPath), nullptr);
  EXPECT_LT(view->PooledRowCount(), pooled + 8);
  // A refresh keeps the place.
  RefreshTree();
  EXPECT_NE(view->RowObjectFor(view->Rows()[5001].Node.FullPath), nullptr);
  // The arrow keys keep the selection in view.
  view->selectedPath = view->Rows()[5001].Node.FullPath;
  for (int i = 0; i < 30; ++i) view->TryHandleDirectionalKey(KeyCode::DownArrow);
  EXPECT_EQ(view->SelectedPath(), view->Rows()[5031].Node.FullPath);
  EXPECT_NE(view->RowObjectFor(*view->SelectedPath()), nullptr);
}

}  // namespace
}  // namespace qm
