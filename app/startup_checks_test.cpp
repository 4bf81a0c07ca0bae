/*
 * Runs MissingAssets on a small installation built in a scratch folder. Each failing test removes
 * one piece of it and checks that the message names what is gone.
 */
#include "app/startup_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testing/engine/scratch_dir_testing.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The two required files lie under different roots, so the complete case passes only if the search
// covers both.
class MissingAssetsTest : public ::testing::Test {
 protected:
  MissingAssetsTest() {
    fs::create_directories(dir_ / "assets" / "Localization" / "Kolvu");
    fs::create_directories(dir_ / "generated" / "fonts");
    std::ofstream(dir_ / "assets" / "Localization" / "Kolvu" / "en.json") << "{}";
    std::ofstream(dir_ / "generated" / "fonts" / "DejaVuSans.ttf") << "font";
    roots_ = {dir_ / "assets", dir_ / "generated"};
  }

  eng::testing::ScratchDir dir_;
  std::vector<fs::path> roots_;
};

TEST_F(MissingAssetsTest, ACompleteInstallationPasses) { EXPECT_EQ(MissingAssets(roots_), std::nullopt); }

TEST_F(MissingAssetsTest, AMissingFolderIsNamed) {
  // This removes en.json too, but folders are checked before files, so the message is about the
  // folder.
  fs::remove_all(dir_ / "assets");
  const auto message = MissingAssets(roots_);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find((dir_ / "assets").string() + " does not exist"), std::string::npos) << *message;
}

TEST_F(MissingAssetsTest, AMissingFileNamesTheFoldersLookedIn) {
  // The folder itself stays, which takes the check past the roots to the files.
  fs::remove(dir_ / "assets" / "Localization" / "Kolvu" / "en.json");
  const auto message = MissingAssets(roots_);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("Localization/Kolvu/en.json"), std::string::npos) << *message;
  EXPECT_NE(message->find((dir_ / "assets").string() + " or " + (dir_ / "generated").string()), std::string::npos)
      << *message;
}

}  // namespace
}  // namespace qm
