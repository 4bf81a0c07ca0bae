/*
 * Tests resource lookup and text loading over two scratch roots, then the default roots of the
 * build. The fixture fills the roots with files that differ in folder, extension and root, and
 * places one file beside them that no name may reach. Since the root list is global, the fixture
 * saves and restores it around each test.
 */
#include "engine/platform/resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Resources::Roots();
    Write(first_ / "Localization/Kolvu/en.json", "{\"a\":\"b\"}");
    Write(first_ / "Shared.txt", "first");
    Write(second_ / "Shared.txt", "second");
    Write(second_ / "Media/notes.bytes", "raw");
    Write(second_ / "plain", "no extension");
    Write(dir_ / "outside.txt", "secret");
    // A folder with a matching name and extension: looking up "Folder" must give none, since only
    // regular files count.
    fs::create_directories(first_ / "Folder.json");
    Resources::SetRoots({first_, second_});
  }
  void TearDown() override { Resources::SetRoots(saved_); }

  // The temporary stream closes at the end of its statement, so the file is complete when Write
  // returns.
  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Declared before the two roots, whose initialisers use it; members are built in this order.
  testing::ScratchDir dir_;
  fs::path first_ = dir_ / "a";
  fs::path second_ = dir_ / "b";
  std::vector<fs::path> saved_;
};

TEST_F(ResourcesTest, FindsByPathWithoutExtensionOverTheRoots) {
  EXPECT_EQ(Resources::Find("Localization/Kolvu/en", {".json"}), first_ / "Localization/Kolvu/en.json");
  // "Shared.txt" exists in both roots, and the one listed first wins.
  EXPECT_EQ(Resources::Find("Shared", {".json", ".txt"}), first_ / "Shared.txt");
  EXPECT_EQ(Resources::Find("Media/notes", {".txt", ".bytes"}), second_ / "Media/notes.bytes");
  EXPECT_EQ(Resources::Find("plain", {""}), second_ / "plain");
}

TEST_F(ResourcesTest, MissingOrEscapingIsNone) {
  // "Media/../Shared" would stay inside the root and is refused all the same, because of its ".."
  // part.
  for (const char* path : {"Localization/Kolvu/xx", "Folder", "", "../outside", "a/../../outside", "Media/../Shared",
                           "/etc/passwd"}) {
    EXPECT_FALSE(Resources::Find(path, {"", ".json", ".txt"})) << path;
    EXPECT_FALSE(Resources::LoadText(path)) << path;
  }
  // An absolute path to a real file under a root is refused too.
  EXPECT_FALSE(Resources::Find((first_ / "Shared").string(), {".txt"}));
}

TEST_F(ResourcesTest, LoadsTextAssets) {
  EXPECT_EQ(Resources::LoadText("Localization/Kolvu/en"), "{\"a\":\"b\"}");
  EXPECT_EQ(Resources::LoadText("Shared"), "first");
  EXPECT_EQ(Resources::LoadText("Media/notes"), "raw");
  EXPECT_EQ(Resources::LoadText("plain"), "no extension");
}

TEST(ResourceRoots, DefaultRootsHoldTheAssetsAndTheCopiedFonts) {
  // Relies on TearDown having put the default roots back if fixture tests ran earlier in this
  // process.
  ASSERT_EQ(Resources::Roots().size(), 2u);
  EXPECT_EQ(Resources::Roots()[0], fs::path(QM_ASSETS_DIR));
  EXPECT_EQ(Resources::Roots()[1], fs::path(QM_GEN_ASSETS_DIR));
  EXPECT_TRUE(Resources::Find("fonts/DejaVuSans", {".ttf"}));
  EXPECT_TRUE(Resources::Find("fonts/DejaVuSans-Bold", {".ttf"}));
}

}  // namespace
}  // namespace eng
