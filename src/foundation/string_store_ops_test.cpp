/*
 * Exercises the path operations on small trees, each built inside the test that uses it, so the
 * tests share no state and can run in any order. Tables of cases cover the accepted and refused
 * inputs, and separate tests pin down child order, name clashes and the depth limit. Where a call
 * must leave the tree alone, several tests compare its JSON text before and after, which covers
 * names, kinds, contents and child order at once.
 */
#include "src/foundation/string_store_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Ops = StringStoreOps;

// A library with Tavrimel/{a/{x, inner/}, b, f (file)} and a top-level file "top".
StringStore Library() {
  // The order of these calls fixes the child order that later tests index into: Tavrimel is child
  // 0 of the root and "top" child 1; inside Tavrimel, "a" is 0, "b" is 1 and "f" is 2. Within "a",
  // "inner" comes before "x".
  StringStore store;
  Ops::EnsureProtectedRoot(store);
  Ops::CreateFolder(store, "Tavrimel/a/inner");
  store.Save("Tavrimel/a/x", "game x");
  Ops::CreateFolder(store, "Tavrimel/b");
  store.Save("Tavrimel/f", "game f");
  store.Save("top", "game top");
  return store;
}

// The prefix counts as level 1, so the loop starts at 2 and `depth` equals the number of segments
// for a one-segment prefix: FolderChain(3) is "Tavrimel/d2/d3".
std::string FolderChain(int depth, const std::string& prefix = "Tavrimel") {
  std::string path = prefix;
  for (int i = 2; i <= depth; ++i) path += "/d" + std::to_string(i);
  return path;
}

std::vector<std::string> Names(const std::vector<Ops::NodeInfo>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.Name);
  return names;
}

TEST(StringStoreOpsTest, ProtectedRootPaths) {
  struct Case {
    const char* path;
    bool protectedRoot;
  };
  // Extra slashes vanish when the path is split, so they do not lift the protection; a second
  // segment or a different case does make it another path.
  for (const Case& c : {Case{"Tavrimel", true}, Case{"/Tavrimel/", true}, Case{"//Tavrimel", true},
                        Case{"Tavrimel/import", false}, Case{"tavrimel", false}, Case{"TAVRIMEL", false},
                        Case{"", false}, Case{"/", false}}) {
    EXPECT_EQ(Ops::IsProtectedRoot(c.path), c.protectedRoot) << c.path;
  }
  EXPECT_EQ(Ops::GetImportFolderPath(), "Tavrimel/import");
}

TEST(StringStoreOpsTest, EnsureProtectedRootCreatesOnce) {
  StringStore store;
  EXPECT_TRUE(Ops::EnsureProtectedRoot(store));
  EXPECT_FALSE(Ops::EnsureProtectedRoot(store));
  EXPECT_EQ(store.Root.Children.size(), 1u);
  EXPECT_TRUE(Ops::IsFolder(store, "Tavrimel"));

  // The lookup finds an entry that is no folder, so the call goes on to CreateFolder, which throws
  // on the file.
  StringStore blocked;
  blocked.Save("Tavrimel", "a file");
  EXPECT_THROW(Ops::EnsureProtectedRoot(blocked), std::logic_error);
}

TEST(StringStoreOpsTest, KindTests) {
  const StringStore store = Library();
  struct Case {
    const char* path;
    bool exists, folder, file;
  };
  // "Tavrimel/a/x/below" leads through the file "x", which has no children, so the entry counts as
  // missing rather than as an error.
  for (const Case& c : {Case{"", true, true, false}, Case{"Tavrimel/a", true, true, false},
                        Case{"/Tavrimel//a/x/", true, false, true}, Case{"Tavrimel/missing", false, false, false},
                        Case{"Tavrimel/a/x/below", false, false, false}, Case{"tavrimel", false, false, false}}) {
    EXPECT_EQ(Ops::Exists(store, c.path), c.exists) << c.path;
    EXPECT_EQ(Ops::IsFolder(store, c.path), c.folder) << c.path;
    EXPECT_EQ(Ops::IsFile(store, c.path), c.file) << c.path;
  }
}

TEST(StringStoreOpsTest, CombinePath) {
  EXPECT_EQ(Ops::CombinePath("Tavrimel/", "x"), "Tavrimel/x");
  EXPECT_EQ(Ops::CombinePath("Tavrimel///", "x"), "Tavrimel/x");
  EXPECT_EQ(Ops::CombinePath("", "x"), "x");
  EXPECT_EQ(Ops::CombinePath("a/b", "x"), "a/b/x");
}

TEST(StringStoreOpsTest, CreateFolderMakesTheChainAndKeepsExistingOnes) {
  StringStore store;
  Ops::CreateFolder(store, "a/b/c");
  Ops::CreateFolder(store, "a/b/c");
  // "a" and "b" are found and reused, so only "d" is added, and the root still has a single child
  // at the end.
  Ops::CreateFolder(store, "/a//b/d/");
  EXPECT_TRUE(Ops::IsFolder(store, "a/b/c"));
  EXPECT_EQ(Names(Ops::List(store, "a/b")), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(store.Root.Children.size(), 1u);
}

TEST(StringStoreOpsTest, CreateFolderRefusals) {
  StringStore store;
  store.Save("a/b", "file");
  const std::string before = StringStoreJson::ToJson(store);

  struct Case {
    std::string path;
    std::string message;
    bool invalidArgument;
  };
  // Segments "x", "d2" to "d21" make 21 levels, one more than the limit.
  const std::string tooDeep = FolderChain(21, "x");
  for (const Case& c : {Case{"", "path is empty", true}, Case{"///", "path is empty", true},
                        Case{tooDeep, "Path exceeds maximum nesting depth of 20: " + tooDeep, false},
                        Case{"a/b/c", "Cannot create folder; a file already exists at: a/b", false},
                        Case{"/a//b", "Cannot create folder; a file already exists at: a/b", false}}) {
    // std::invalid_argument derives from std::logic_error, so its handler has to come first;
    // otherwise the general one would catch both and the kinds could not be told apart.
    try {
      Ops::CreateFolder(store, c.path);
      ADD_FAILURE() << "no failure for '" << c.path << "'";
    } catch (const std::invalid_argument& ex) {
      EXPECT_TRUE(c.invalidArgument) << c.path;
      EXPECT_EQ(std::string(ex.what()), c.message);
    } catch (const std::logic_error& ex) {
      EXPECT_FALSE(c.invalidArgument) << c.path;
      EXPECT_EQ(std::string(ex.what()), c.message);
    }
    // The exception must not leave any folder behind, not even the leading ones of the path that
    // is too deep.
    EXPECT_EQ(StringStoreJson::ToJson(store), before) << c.path;
  }
  Ops::CreateFolder(store, FolderChain(20, "x"));  // the limit itself is fine
}

TEST(StringStoreOpsTest, ListPutsFoldersFirstAndSortsIgnoringCase) {
  StringStore store;
  store.Save("L/b", "1");
  store.Save("L/A", "2");
  Ops::CreateFolder(store, "L/z");
  Ops::CreateFolder(store, "L/Y");
  store.Save("L/a", "3");  // equal to "A" ignoring case: keeps its place after it

  // The trailing slash checks that full paths come out as "L/Y" and not "L//Y". The folders z, Y
  // become Y, z, and the files b, A, a become A, a, b.
  const auto rows = Ops::List(store, "L/");
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Y", "z", "A", "a", "b"}));
  EXPECT_EQ(rows[0], Ops::NodeInfo("Y", true, "L/Y"));
  EXPECT_EQ(rows[2], Ops::NodeInfo("A", false, "L/A"));

  EXPECT_EQ(Names(Ops::List(store, "")), (std::vector<std::string>{"L"}));
  EXPECT_EQ(Ops::List(store, "")[0].FullPath, "L");
  EXPECT_TRUE(Ops::List(store, "L/b").empty());
  EXPECT_TRUE(Ops::List(store, "missing").empty());
}

TEST(StringStoreOpsTest, ListIgnoresCaseBeyondAscii) {
  StringStore store;
  // With case ignored the first letters are equal, so the second letter decides, and the entry
  // saved last is listed first.
  store.Save("L/äb", "1");
  store.Save("L/Äa", "2");
  EXPECT_EQ(Names(Ops::List(store, "L")), (std::vector<std::string>{"Äa", "äb"}));
}

TEST(StringStoreOpsTest, DeleteRemovesSubtreesButNeverTheProtectedRoot) {
  StringStore store = Library();
  EXPECT_FALSE(Ops::Delete(store, "Tavrimel"));
  EXPECT_FALSE(Ops::Delete(store, "/Tavrimel/"));
  // Neither "" nor "/" has a segment, so there is no parent to remove the root from.
  EXPECT_FALSE(Ops::Delete(store, ""));
  EXPECT_FALSE(Ops::Delete(store, "/"));
  EXPECT_FALSE(Ops::Delete(store, "Tavrimel/missing"));
  EXPECT_FALSE(Ops::Delete(store, "Tavrimel/f/x"));  // through a file
  EXPECT_TRUE(Ops::Delete(store, "Tavrimel/a"));
  EXPECT_FALSE(Ops::Exists(store, "Tavrimel/a/x"));
  EXPECT_TRUE(Ops::Delete(store, "top"));
  EXPECT_EQ(Names(Ops::List(store, "Tavrimel")), (std::vector<std::string>{"b", "f"}));
}

// Names must be unique across kinds, so "a" can take neither the folder name "b" nor the file name
// "f". Comparison is exact: "A" and " a " are new names and are accepted, with the blanks kept.
TEST(StringStoreOpsTest, RenameCases) {
  struct Case {
    const char* oldPath;
    const char* newName;
    bool result;
  };
  for (const Case& c : {Case{"Tavrimel", "Other", false}, Case{"Tavrimel/a", "a", true},
                        Case{"Tavrimel/a", "b", false}, Case{"Tavrimel/a", "f", false},
                        Case{"Tavrimel/a", "c/d", false}, Case{"Tavrimel/a", "", false},
                        Case{"", "x", false}, Case{"Tavrimel/missing", "x", false},
                        Case{"Tavrimel/a", "A", true}, Case{"Tavrimel/a", " a ", true}}) {
    // A fresh library for each case keeps one successful rename from affecting the next.
    StringStore store = Library();
    const std::string before = StringStoreJson::ToJson(store);
    EXPECT_EQ(Ops::Rename(store, c.oldPath, c.newName), c.result) << c.oldPath << " -> " << c.newName;
    const bool changed = StringStoreJson::ToJson(store) != before;
    // Renaming "a" to "a" succeeds without changing anything, so success alone does not imply a
    // different tree.
    EXPECT_EQ(changed, c.result && std::string(c.newName) != "a") << c.oldPath << " -> " << c.newName;
  }

  StringStore store = Library();
  ASSERT_TRUE(Ops::Rename(store, "Tavrimel/a", "renamed"));
  EXPECT_EQ(store.Root.Children[0]->Children[0]->Name, "renamed");  // keeps its place
  // Paths are not stored in the nodes, so the file below the folder is reached under the new name
  // without being touched.
  EXPECT_EQ(store.Load("Tavrimel/renamed/x"), "game x");
}

TEST(StringStoreOpsTest, MoveCases) {
  struct Case {
    const char* src;
    const char* dest;
    bool result;
    const char* movedTo;  // path of the entry afterwards, when it moved
  };
  for (const Case& c : {
           Case{"Tavrimel", "Tavrimel/b", false, nullptr},
           Case{"", "Tavrimel/b", false, nullptr},
           Case{"Tavrimel/missing", "Tavrimel/b", false, nullptr},
           Case{"Tavrimel/a", "Tavrimel/a", false, nullptr},        // into itself
           Case{"Tavrimel/a", "Tavrimel/a/inner", false, nullptr},  // into its own subfolder
           Case{"Tavrimel/a", "Tavrimel/f", false, nullptr},        // onto a file
           Case{"Tavrimel/a", "Tavrimel/nowhere", false, nullptr},
           Case{"Tavrimel/a", "Tavrimel", true, nullptr},           // its current parent: nothing changes
           Case{"Tavrimel/a/x", "Tavrimel/b", true, "Tavrimel/b/x"},
           Case{"Tavrimel/a", "Tavrimel/b", true, "Tavrimel/b/a"},
           Case{"Tavrimel/f", "", true, "f"},                       // to the top level, beside Tavrimel
           Case{"top", "Tavrimel", true, "Tavrimel/top"},
       }) {
    StringStore store = Library();
    const std::string before = StringStoreJson::ToJson(store);
    EXPECT_EQ(Ops::Move(store, c.src, c.dest), c.result) << c.src << " -> " << c.dest;
    // A null `movedTo` means the tree must be identical, which holds for the refusals and also for
    // the successful move into the current parent.
    if (c.movedTo) {
      EXPECT_TRUE(Ops::Exists(store, c.movedTo)) << c.movedTo;
      EXPECT_FALSE(Ops::Exists(store, c.src)) << c.src;
    } else {
      EXPECT_EQ(StringStoreJson::ToJson(store), before) << c.src << " -> " << c.dest;
    }
  }
}

TEST(StringStoreOpsTest, MoveAppendsLastAndRefusesNameClashes) {
  StringStore store = Library();
  store.Save("Tavrimel/b/x", "other x");
  EXPECT_FALSE(Ops::Move(store, "Tavrimel/a/x", "Tavrimel/b"));
  Ops::CreateFolder(store, "Tavrimel/b/f");
  EXPECT_FALSE(Ops::Move(store, "Tavrimel/f", "Tavrimel/b"));  // a folder of that name is a clash too

  ASSERT_TRUE(Ops::Move(store, "Tavrimel/a/inner", "Tavrimel/b"));
  // Child 1 of Tavrimel is still "b", because only "inner" has left "a" and "a" itself stays at
  // index 0.
  const auto& b = store.Root.Children[0]->Children[1]->Children;
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0]->Name, "x");
  EXPECT_EQ(b[1]->Name, "f");
  EXPECT_EQ(b[2]->Name, "inner");
}

TEST(StringStoreOpsTest, MoveIntoSiblingFolderAfterTheSource) {
  // The destination sits after the source in the same child list.
  StringStore store;
  store.Save("p/first", "1");
  Ops::CreateFolder(store, "p/second");
  // Taking "first" out shifts "second" from index 1 to 0, yet the entry must still arrive in
  // "second".
  ASSERT_TRUE(Ops::Move(store, "p/first", "p/second"));
  EXPECT_EQ(store.Load("p/second/first"), "1");
}

TEST(StringStoreOpsTest, MoveRespectsTheDepthLimit) {
  StringStore store;
  Ops::CreateFolder(store, FolderChain(20));
  store.Save("Tavrimel/file", "1");
  Ops::CreateFolder(store, "Tavrimel/holder");
  store.Save("Tavrimel/holder/inside", "2");

  // The depth of the destination plus the height of the moved subtree may reach 20. The file has
  // height 1, so 19 + 1 fits, while 20 + 1 in the next line does not.
  EXPECT_TRUE(Ops::Move(store, "Tavrimel/file", FolderChain(19)));
  EXPECT_FALSE(Ops::Move(store, FolderChain(19) + "/file", FolderChain(20)));
  // "holder" with its file has height 2: 19 + 2 = 21 is refused and 18 + 2 = 20 is accepted.
  EXPECT_FALSE(Ops::Move(store, "Tavrimel/holder", FolderChain(19)));
  EXPECT_TRUE(Ops::Move(store, "Tavrimel/holder", FolderChain(18)));
  EXPECT_EQ(store.Load(FolderChain(18) + "/holder/inside"), "2");
}

}  // namespace
}  // namespace qm
