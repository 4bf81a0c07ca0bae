/*
 * Exercises a tree of named folders and files that is addressed by slash-separated paths, written
 * as compact JSON and read back under limits on text size, bracket nesting, token count, tree
 * depth and node count. Loads go through Read, which also checks that success and error text
 * agree, so a case only compares one string. A refused read has to leave the old tree as it was,
 * while blank text changes nothing and an empty object empties the tree. Trees beyond the depth
 * limit are built directly on the nodes, because Save refuses such paths itself.
 */
#include "src/foundation/string_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "src/foundation/my_json_util.h"

namespace qm {
namespace {

// Nested(2) gives "[[]]": balanced arrays whose bracket nesting equals the depth, with nothing
// inside.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A chain of folders f1/f2/... of the given path depth under the root.
std::string FolderChainPath(int depth) {
  // A depth of 3 gives "f1/f2/f3", the same names AddFolderChain uses, so error messages can be
  // compared with this path.
  std::string path;
  for (int i = 1; i <= depth; ++i) path += (i > 1 ? "/f" : "f") + std::to_string(i);
  return path;
}

// Goes through AddChild instead of Save, so it can build a chain of 21 folders, which Save would
// refuse with an exception.
void AddFolderChain(StringStore& store, int depth) {
  StringStoreNode* node = &store.Root;
  for (int i = 1; i <= depth; ++i) node = &node->AddChild("f" + std::to_string(i), true);
}

// A store with `count` nodes in all, root included: count - 1 files under the root.
StringStore StoreWithNodes(int count) {
  StringStore store;
  // Starts at 1 because the root already counts as a node; a count of 10000 therefore gives files
  // n1 to n9999.
  for (int i = 1; i < count; ++i) store.Root.AddChild("n" + std::to_string(i), false).Content = "{}";
  return store;
}

// Returns the error text, empty on success. The expectation inside ties the two results together:
// a failure without a message, or a message on success, fails the calling test as well.
std::string Read(std::string_view json, StringStore& store) {
  std::string error;
  const bool ok = StringStoreJson::TryPopulateFromJson(json, store, error);
  EXPECT_EQ(ok, error.empty()) << error;
  return error;
}

TEST(StringStoreTest, SaveCreatesFoldersAndReplacesContentInPlace) {
  StringStore store;
  store.Save("Tavrimel/a/b", "one");
  store.Save("Tavrimel/a/c", "two");
  // Empty segments are dropped, so this names the same file as the first Save and replaces its
  // content without adding a child or changing the order.
  store.Save("/Tavrimel//a/b/", "three");

  ASSERT_EQ(store.Root.Children.size(), 1u);
  const StringStoreNode& tavrimel = *store.Root.Children[0];
  EXPECT_TRUE(tavrimel.IsFolder);
  const StringStoreNode& a = *tavrimel.Children.at(0);
  EXPECT_TRUE(a.IsFolder);
  ASSERT_EQ(a.Children.size(), 2u);
  EXPECT_EQ(a.Children[0]->Name, "b");
  EXPECT_FALSE(a.Children[0]->IsFolder);
  EXPECT_EQ(a.Children[0]->Content, "three");
  EXPECT_EQ(store.Load("Tavrimel/a/c"), "two");
}

TEST(StringStoreTest, SaveMatchesFoldersAmongFoldersAndFilesAmongFiles) {
  StringStore store;
  store.Save("x", "file x");
  store.Save("x/y", "inside folder x");
  // A file and a folder may share the name x here: saving "x/y" looks for a folder x, finds only
  // the file, and adds a folder beside it.
  ASSERT_EQ(store.Root.Children.size(), 2u);
  EXPECT_FALSE(store.Root.Children[0]->IsFolder);
  EXPECT_TRUE(store.Root.Children[1]->IsFolder);
  EXPECT_EQ(store.Root.Children[0]->Content, "file x");
}

TEST(StringStoreTest, LoadGivesContentOnlyForFiles) {
  StringStore store;
  store.Save("Tavrimel/a/b", "game");
  EXPECT_EQ(store.Load("Tavrimel/a/b"), "game");
  EXPECT_EQ(store.Load("Tavrimel/a"), std::nullopt);        // a folder
  EXPECT_EQ(store.Load("Tavrimel/a/b/c"), std::nullopt);    // through a file
  EXPECT_EQ(store.Load("Tavrimel/missing"), std::nullopt);
  EXPECT_EQ(store.Load(""), std::nullopt);
}

TEST(StringStoreTest, SaveRefusesPathsDeeperThanTwentySegments) {
  StringStore store;
  // The file's own segment counts, so this is 19 folders and one file, exactly at the limit.
  store.Save(FolderChainPath(20), "deep");
  EXPECT_EQ(store.Load(FolderChainPath(20)), "deep");

  StringStore other;
  const std::string tooDeep = FolderChainPath(21);
  try {
    other.Save(tooDeep, "x");
    FAIL() << "expected the depth failure";
  } catch (const std::logic_error& ex) {
    EXPECT_EQ(std::string(ex.what()), "Path exceeds maximum nesting depth of 20: " + tooDeep);
  }
  // The depth is checked before the first folder is created; otherwise a refused Save would leave
  // part of the chain behind.
  EXPECT_TRUE(other.Root.Children.empty());
}

TEST(StringStoreTest, PathDepthCountsNonEmptySegments) {
  EXPECT_EQ(StringStoreValidator::GetPathDepth(""), 0);
  EXPECT_EQ(StringStoreValidator::GetPathDepth("///"), 0);
  EXPECT_EQ(StringStoreValidator::GetPathDepth("/a//b/"), 2);
  EXPECT_EQ(StringStoreValidator::GetPathDepth("a"), 1);
}

TEST(StringStoreTest, SubtreeDepthAndMoveDepthCheck) {
  StringStoreNode file("f", false);
  EXPECT_EQ(StringStoreValidator::GetSubtreeDepth(file), 1);
  StringStoreNode folder("d", true);
  // AddChild returns the new child, so g lands inside e and the subtree d/e/g is 3 levels deep,
  // its top node included.
  folder.AddChild("e", true).AddChild("g", false);
  EXPECT_EQ(StringStoreValidator::GetSubtreeDepth(folder), 3);

  // The target's path depth and the subtree's depth add up: 17 + 3 = 20 still fits, 18 + 3 = 21
  // does not.
  EXPECT_FALSE(StringStoreValidator::WouldExceedDepthAfterMove(FolderChainPath(17), folder, 20));
  EXPECT_TRUE(StringStoreValidator::WouldExceedDepthAfterMove(FolderChainPath(18), folder, 20));
}

TEST(StringStoreJsonTest, WritesCompactFormInKeyOrder) {
  StringStore store;
  EXPECT_EQ(StringStoreJson::ToJson(store), R"({"Root":{"Name":"root","IsFolder":true,"Children":[]}})");

  store.Root.AddChild("Tavrimel", true);
  EXPECT_EQ(StringStoreJson::ToJson(store),
            R"({"Root":{"Name":"root","IsFolder":true,"Children":[{"Name":"Tavrimel","IsFolder":true,"Children":[]}]}})");

  StringStore withFile;
  withFile.Save("g", "{\"t\":\"ä\\n\"}\x01");
  // A default node has neither name nor content. Those two keys are then left out, while IsFolder
  // and Children are still written.
  withFile.Root.Children.push_back(std::make_unique<StringStoreNode>());
  EXPECT_EQ(StringStoreJson::ToJson(withFile),
            R"({"Root":{"Name":"root","IsFolder":true,"Children":[)"
            R"({"Name":"g","IsFolder":false,"Content":"{\"t\":\"ä\\n\"}\u0001","Children":[]},)"
            R"({"IsFolder":false,"Children":[]}]}})");
}

TEST(StringStoreJsonTest, RoundTripKeepsNamesKindsContentsAndOrder) {
  StringStore store;
  store.Save("Tavrimel/b/z", "{\"t\":[1,2]}");
  store.Save("Tavrimel/a", "plain \"quoted\" \\ text ж 😀");
  store.Save("Tavrimel/b/y", "");
  store.Root.Children[0]->AddChild("empty", true);

  StringStore copy;
  ASSERT_EQ(Read(StringStoreJson::ToJson(store), copy), "");
  EXPECT_EQ(StringStoreJson::ToJson(copy), StringStoreJson::ToJson(store));
  EXPECT_EQ(copy.Load("Tavrimel/a"), "plain \"quoted\" \\ text ж 😀");
  // An empty content is a value of its own and must not come back as a missing one, for which Load
  // gives nullopt.
  EXPECT_EQ(copy.Load("Tavrimel/b/y"), "");
  const auto& tavrimel = copy.Root.Children.at(0)->Children;
  // Children keep the order in which they were added: b came first with "b/z", and the later "b/y"
  // reused that folder.
  ASSERT_EQ(tavrimel.size(), 3u);
  EXPECT_EQ(tavrimel[0]->Name, "b");
  EXPECT_EQ(tavrimel[1]->Name, "a");
  EXPECT_EQ(tavrimel[2]->Name, "empty");
  EXPECT_TRUE(tavrimel[2]->IsFolder);
}

TEST(StringStoreJsonTest, EmptyAndBlankTextChangeNothing) {
  // Blank text counts as success and leaves the store alone, unlike "{}", which is a real document
  // without a root and clears the tree.
  for (const char* text : {"", "   ", "\n\t "}) {
    StringStore store;
    store.Save("keep", "me");
    EXPECT_EQ(Read(text, store), "") << "text: '" << text << "'";
    EXPECT_EQ(store.Load("keep"), "me");
  }
}

TEST(StringStoreJsonTest, EmptyObjectEmptiesTheLibrary) {
  StringStore store;
  store.Save("Tavrimel/x", "1");
  EXPECT_EQ(Read("{}", store), "");
  EXPECT_EQ(store.Root.Name, "root");
  EXPECT_TRUE(store.Root.IsFolder);
  EXPECT_TRUE(store.Root.Children.empty());
}

TEST(StringStoreJsonTest, ChildEntriesStartEmptyAndIgnoreUnknownKeysAndNulls) {
  StringStore store;
  // Keys match by exact case, so "name" is unknown and does not override "Name". The content of
  // unknown keys is not checked either: the number under "Extra" would be refused as a node's
  // name. Null fields keep their defaults and a null entry is dropped, which leaves 3 children out
  // of 4 entries.
  ASSERT_EQ(Read(R"({"Other":[{"x":1}],"Root":{"Children":[{"Name":"a","name":"B","Extra":{"Name":5}},)"
                 R"({"IsFolder":null,"Content":null,"Children":null},null,{"IsFolder":true}]}})",
                 store),
            "");
  EXPECT_EQ(store.Root.Name, "root");  // a root object without Name or IsFolder stays the root folder
  EXPECT_TRUE(store.Root.IsFolder);
  ASSERT_EQ(store.Root.Children.size(), 3u);
  EXPECT_EQ(store.Root.Children[0]->Name, "a");
  EXPECT_FALSE(store.Root.Children[0]->IsFolder);
  EXPECT_EQ(store.Root.Children[1]->Name, "unnamed");  // renamed, so a path reaches it
  EXPECT_EQ(store.Root.Children[1]->Content, std::nullopt);
  EXPECT_TRUE(store.Root.Children[2]->IsFolder);
}

// Names of a folder's children, in order.
std::vector<std::string> Names(const StringStoreNode& folder) {
  std::vector<std::string> names;
  for (const auto& child : folder.Children) names.push_back(child->Name.value_or("<none>"));
  return names;
}

TEST(StringStoreJsonTest, EntriesNoPathCanReachAreRenamedOnReading) {
  // The renaming rules: a missing or empty name becomes "unnamed", each slash becomes an
  // underscore, and a name already in use gets the next free number. In the second case the
  // repeated x becomes "x (3)", because a later sibling already holds "x (2)". Files and folders
  // share one set of names here, so a file x beside a folder x is renamed, although Save lets the
  // two stand together.
  const struct {
    const char* children;  // JSON of the root's children
    std::vector<std::string> names;
  } cases[] = {
      {R"({"Name":""},{"Name":"/"},{"Name":"a/b"},{})", {"unnamed", "_", "a_b", "unnamed (2)"}},
      {R"j({"Name":"x"},{"Name":"x"},{"Name":"x (2)"})j", {"x", "x (3)", "x (2)"}},
      {R"({"Name":"x","IsFolder":true},{"Name":"x"})", {"x", "x (2)"}},
      {R"({"Name":"a_b"},{"Name":"a/b"},{"Name":"/a/b/"})", {"a_b", "a_b (2)", "_a_b_"}},
      {R"({"Name":" "},{"Name":"X"},{"Name":"x"})", {" ", "X", "x"}},  // reachable as they are
  };
  for (const auto& c : cases) {
    StringStore store;
    eng::LogCapture log;
    eng::Log::SetQuiet(true);
    ASSERT_EQ(Read(std::string(R"({"Root":{"Name":"root","IsFolder":true,"Children":[)") + c.children + "]}}", store),
              "");
    eng::Log::SetQuiet(false);
    EXPECT_EQ(Names(store.Root), c.names) << c.children;
    // Only the last case keeps its names. The others expect one warning however many entries
    // change; the first case renames all four of its entries and still logs once.
    const bool renamed = Names(store.Root) != std::vector<std::string>{" ", "X", "x"};
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), renamed ? 1 : 0) << c.children;
    // Read back, the tree stays as it is.
    const std::string json = StringStoreJson::ToJson(store);
    StringStore again;
    ASSERT_EQ(Read(json, again), "");
    // Renaming must settle in one pass: the new names are reachable and unique, so a second read
    // finds nothing to change.
    EXPECT_EQ(StringStoreJson::ToJson(again), json);
  }
}

TEST(StringStoreJsonTest, RenamingWarnsOnceAndKeepsTheEntriesApart) {
  StringStore store;
  eng::LogCapture log;
  eng::Log::SetQuiet(true);
  // Three entries change: the empty folder name, the first "a/b" and its repeat. The warning gives
  // this total and describes just the first, with its parent's path.
  ASSERT_EQ(
      Read(R"({"Root":{"Children":[{"Name":"Tavrimel","IsFolder":true,"Children":[)"
           R"({"Name":"","IsFolder":true,"Children":[{"Name":"a/b","Content":"1"},{"Name":"a/b","Content":"2"}]},)"
           R"({"Name":"g","Content":"3"}]}]}})",
           store),
      "");
  eng::Log::SetQuiet(false);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                           "USER_GAMES: renamed 3 entries that no path could reach (empty, holding '/' or repeating a "
                           "sibling's name); first: '' in 'Tavrimel' is now 'unnamed'."));
  // Both contents are still reachable under separate paths, so renaming a duplicate neither merges
  // nor drops an entry.
  EXPECT_EQ(store.Load("Tavrimel/unnamed/a_b"), "1");
  EXPECT_EQ(store.Load("Tavrimel/unnamed/a_b (2)"), "2");
  EXPECT_EQ(store.Load("Tavrimel/g"), "3");
}

TEST(StringStoreJsonTest, TextsOverTheJsonSizeLimitAreRefusedUnread) {
  StringStore store;
  store.Save("Tavrimel/kept", "old");
  std::string json = R"({"Root":{"Children":[{"Name":"big","Content":")";
  // The closing text is 5 characters long, so filling up to the limit less the prefix and 4 makes
  // the whole exactly one byte too long.
  json += std::string(MyJsonUtil::MaxTextBytes - json.size() - 4, 'x') + "\"}]}}";
  ASSERT_EQ(json.size(), MyJsonUtil::MaxTextBytes + 1);
  EXPECT_EQ(Read(json, store), "USER_GAMES JSON of " + std::to_string(MyJsonUtil::MaxTextBytes + 1) +
                                   " bytes exceeds the limit of " + std::to_string(MyJsonUtil::MaxTextBytes) +
                                   " bytes.");
  EXPECT_EQ(store.Load("Tavrimel/kept"), "old");
}

// One refused text with its expected message. The message is matched in full unless it ends in the
// parser's own wording, where only the fixed beginning is compared.
struct Refusal {
  // Becomes part of the generated test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  std::string json;
  std::string error;  // exact message, or a prefix when `prefixOnly`
  bool prefixOnly = false;
};

class StringStoreJsonRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(StringStoreJsonRefusalTest, RefusesAndKeepsTheOldTree) {
  StringStore store;
  store.Save("Tavrimel/kept", "old");
  const std::string before = StringStoreJson::ToJson(store);
  // The store is filled beforehand so that a reader which changed the tree before finding the
  // error would be caught by the comparison of the JSON before and after.
  const std::string error = Read(GetParam().json, store);
  if (GetParam().prefixOnly) {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
  } else {
    EXPECT_EQ(error, GetParam().error);
  }
  EXPECT_EQ(StringStoreJson::ToJson(store), before);
}

// The cases follow the order of the checks: first character, bracket balance, parsing, then the
// type of each field. Positions count from the trimmed text, so the brace in "  {  " is at 0.
// Equal totals are not enough: "{}}{" has two of each but fails at index 2, where the closings
// overtake the openings. An unclosed text is reported at its final bracket, here index 21. Entry
// paths use zero-based indexes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringStoreJsonRefusalTest,
    testing::Values(
        Refusal{"Array", "[]", "USER_GAMES JSON is not a JSON object."},
        Refusal{"Text", "  null ", "USER_GAMES JSON is not a JSON object."},
        Refusal{"LoneBrace", "  {  ", "USER_GAMES JSON is not valid JSON: unbalanced brackets near position 0."},
        Refusal{"CloseBeforeOpen", "}{", "USER_GAMES JSON is not a JSON object."},
        Refusal{"CloseFirst", "{}}{", "USER_GAMES JSON is not valid JSON: unbalanced brackets near position 2."},
        Refusal{"UnclosedAtEnd", R"({"Root":{"Children":[})",
                "USER_GAMES JSON is not valid JSON: unbalanced brackets near position 21."},
        Refusal{"MixedKindsBalanceButDoNotParse", R"({"Root":{]})", "USER_GAMES JSON could not be parsed: ", true},
        Refusal{"TrailingText", R"({"Root":null} x)", "USER_GAMES JSON could not be parsed: ", true},
        Refusal{"NameNumber", R"({"Root":{"Children":[{"Name":5}]}})",
                "USER_GAMES JSON has an invalid entry: 'Name' must be a string near path 'Root.Children[0].Name'."},
        Refusal{"IsFolderText", R"({"Root":{"Children":[{},{"IsFolder":"yes"}]}})",
                "USER_GAMES JSON has an invalid entry: 'IsFolder' must be true or false near path "
                "'Root.Children[1].IsFolder'."},
        Refusal{"ContentObject", R"({"Root":{"Content":{}}})",
                "USER_GAMES JSON has an invalid entry: 'Content' must be a string near path 'Root.Content'."},
        Refusal{"ChildrenObject", R"({"Root":{"Children":{}}})",
                "USER_GAMES JSON has an invalid entry: 'Children' must be an array near path 'Root.Children'."},
        Refusal{"ChildText", R"({"Root":{"Children":["a"]}})",
                "USER_GAMES JSON has an invalid entry: 'Children[]' must be an object near path "
                "'Root.Children[0]'."},
        Refusal{"RootArray", R"({"Root":[]})",
                "USER_GAMES JSON has an invalid entry: 'Root' must be an object near path 'Root'."},
        Refusal{"BadUtf8", "{\"Root\":{\"Name\":\"\xff\"}}", "USER_GAMES JSON could not be parsed: ", true}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(StringStoreJsonTest, BracketsInsideStringsDoNotCount) {
  std::string error;
  // The escaped quote must not end the string; if it did, the brackets after it would be counted
  // and the text would seem unbalanced.
  EXPECT_TRUE(StringStoreJson::TryValidateJsonStructure(R"({"Name":"}}]] \" [[{"})", error)) << error;
  int32_t index = 0;
  // Only the outer brace counts, so the depth is 1. The index is -1 as long as no bracket goes
  // past the limit.
  EXPECT_EQ(StringStoreJson::MeasureMaxJsonBracketNestingDepth(R"({"a":"[[[\"{{{"})", index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(StringStoreJson::MeasureMaxJsonBracketNestingDepth("", index), 0);
}

TEST(StringStoreJsonTest, OpeningAndClosingKindsAreOnlyCounted) {
  std::string error;
  // One opening and one closing bracket satisfy this check. Matching their kinds is left to the
  // parser, which is what refuses the mixed case among the refusals above.
  EXPECT_TRUE(StringStoreJson::TryValidateJsonStructure("{]", error));
}

TEST(StringStoreJsonTest, NestingOfSeventySixPassesTheCheckAndSeventySevenFails) {
  int32_t index = 0;
  // The object's brace adds one level to the 75 arrays, which gives 76, the deepest nesting
  // allowed.
  EXPECT_EQ(StringStoreJson::MeasureMaxJsonBracketNestingDepth("{\"x\":" + Nested(75) + "}", index), 76);
  EXPECT_EQ(index, -1);
  StringStore store;
  EXPECT_EQ(Read("{\"x\":" + Nested(75) + "}", store), "");

  const std::string json = "{\"x\":" + Nested(76) + "}";
  EXPECT_EQ(StringStoreJson::MeasureMaxJsonBracketNestingDepth(json, index), 77);
  // The text before the arrays takes indexes 0 to 4 and its brace is the first opening bracket, so
  // the 77th is the 76th array bracket, at 5 + 75 = 80.
  EXPECT_EQ(index, 5 + 75);  // the 77th opening bracket
  // The excerpt starts 40 characters before the bracket and reaches the end of this short text.
  EXPECT_EQ(Read(json, store), "USER_GAMES JSON deserialize rejected bracket nesting depth 77 (limit 76) near char 80: '" +
                                   json.substr(40) + "'. JSON length=" + std::to_string(json.size()) +
                                   ". JSON preview: " + json);
}

TEST(StringStoreJsonTest, NestingMessageCutsLongTextsAndCountsUtf16Units) {
  // "ж" is one UTF-16 unit in two bytes; the index and the length count units.
  const std::string json = "{\"ж\":" + Nested(76) + ",\"pad\":\"" + std::string(300, 'p') + "\"}";
  StringStore store;
  const std::string error = Read(json, store);
  EXPECT_NE(error.find("near char 80: '"), std::string::npos) << error;
  EXPECT_NE(error.find("JSON length=" + std::to_string(json.size() - 1) + "."), std::string::npos);
  // The preview stops after 240 units, which here are 241 bytes because of the two-byte letter;
  // the dots mark the cut.
  const std::string preview = " JSON preview: " + json.substr(0, 241) + "...";
  EXPECT_EQ(error.substr(error.size() - preview.size()), preview);
}

TEST(StringStoreJsonTest, TreeDepthTwentyLoadsAndTwentyOneIsRefused) {
  StringStore ok;
  AddFolderChain(ok, 20);
  StringStore loaded;
  EXPECT_EQ(Read(StringStoreJson::ToJson(ok), loaded), "");

  StringStore deep;
  AddFolderChain(deep, 21);
  // The root is not counted, so the folder f21 is the first node at depth 21 and the message gives
  // its full path.
  EXPECT_EQ(Read(StringStoreJson::ToJson(deep), loaded),
            "USER_GAMES tree nesting depth 21 exceeds limit 20 at path '" + FolderChainPath(21) + "'.");
}

TEST(StringStoreJsonTest, EntriesWithoutANameCountForTheDepthUnderTheNameTheyGet) {
  // 20 levels as written, but the last one has no name, so it would add its level only once named.
  StringStore chain;
  AddFolderChain(chain, 20);
  std::string json = StringStoreJson::ToJson(chain);
  const std::string last = R"("Name":"f20",)";
  // The comma goes with the name, which keeps the JSON valid; Name is written first, so the comma
  // always follows it.
  json.replace(json.find(last), last.size(), "");
  StringStore loaded;
  eng::Log::SetQuiet(true);
  EXPECT_EQ(Read(json, loaded), "");
  eng::Log::SetQuiet(false);
  // One more level below it is one too many.
  const std::string leaf = R"("IsFolder":true,"Children":[]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]})";
  // The pattern is the innermost folder with all its closing brackets. If it were not found, the
  // replace below would throw instead of failing with a clear message.
  ASSERT_NE(json.find(leaf), std::string::npos);
  json.replace(json.find(leaf), leaf.size(),
               R"("IsFolder":true,"Children":[{}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]})");
  // The nameless folder and its new child have different parents, so both become plain "unnamed"
  // without a number, at depths 20 and 21.
  EXPECT_EQ(Read(json, loaded),
            "USER_GAMES tree nesting depth 21 exceeds limit 20 at path '" + FolderChainPath(19) + "/unnamed/unnamed'.");
}

TEST(StringStoreJsonTest, TenThousandNodesLoadAndOneMoreIsRefused) {
  StringStore loaded;
  EXPECT_EQ(Read(StringStoreJson::ToJson(StoreWithNodes(10000)), loaded), "");
  EXPECT_EQ(loaded.Root.Children.size(), 9999u);
  // The root is the first visit, so n9999 is the 10000th and n10000 is the one that exceeds the
  // limit.
  EXPECT_EQ(Read(StringStoreJson::ToJson(StoreWithNodes(10001)), loaded),
            "USER_GAMES tree walk exceeded visit limit 10000 at path 'n10000'.");
}

TEST(StringStoreJsonTest, TokenReadLimitStopsTheReader) {
  std::string json = "{\"pad\":[";
  for (int i = 0; i < 500000; ++i) json += i ? ",0" : "0";
  json += "]}";
  StringStore store;
  // The opening brace, the key and the opening bracket are 3 tokens, so element k is token k + 4.
  // Index 499997 is thus token 500001, the first past the limit.
  EXPECT_EQ(Read(json, store), "USER_GAMES JSON exceeded token read limit 500000 near path 'pad[499997]'.");
}

TEST(StringStoreValidatorTest, ReportCountsNodesFilesAndDepth) {
  StringStore store;
  store.Save("Tavrimel/a/b", "1");
  store.Save("Tavrimel/c", "2");
  const auto report = StringStoreValidator::Validate(store, 20);
  // The five nodes are the root, Tavrimel, a, b and c. The depth of 3 belongs to Tavrimel/a/b,
  // since the root stands at depth 0.
  EXPECT_EQ(report.NodeCount, 5);
  EXPECT_EQ(report.FileCount, 2);
  EXPECT_EQ(report.MaxDepth, 3);
  EXPECT_FALSE(report.ExceedsDepthLimit);
  EXPECT_FALSE(report.ExceedsVisitLimit);

  const auto shallow = StringStoreValidator::Validate(store, 2);
  EXPECT_TRUE(shallow.ExceedsDepthLimit);
  EXPECT_EQ(shallow.NodeCount, 5);  // the quiet walk goes on past a too-deep node
}

TEST(StringStoreValidatorTest, QuietWalkStopsEnteringNodesAtTheVisitLimit) {
  StringStore store = StoreWithNodes(10000);
  // Turns n9999, the 10000th and last node within the limit, into a folder, so that its child is
  // the first visit beyond it.
  store.Root.Children.back()->IsFolder = true;
  store.Root.Children.back()->AddChild("below", false);
  store.Root.AddChild("last", false);
  const auto report = StringStoreValidator::Validate(store, 20);
  EXPECT_TRUE(report.ExceedsVisitLimit);
  // "below" and "last" are the 10001st and 10002nd visits: counted, refused, never entered.
  EXPECT_EQ(report.NodeCount, 10002);
  // Of the 9999 files one became a folder, and the two refused nodes are not classified, which
  // leaves 9998.
  EXPECT_EQ(report.FileCount, 9998);
}

}  // namespace
}  // namespace qm
