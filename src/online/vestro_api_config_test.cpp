/*
 * Checks how the configuration class turns text into the base URL and the timeout in force. The
 * values are static and so shared by the whole process, which is why the fixture resets them
 * before and after each test. One test feeds text straight to ApplyText, the other two go through
 * LoadFromResources, with and without a copy in the data folder.
 */
#include "src/online/vestro_api_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/application.h"
#include "testing/engine/scratch_dir_testing.h"

namespace qm {
namespace {

class VestroAPIConfigTest : public ::testing::Test {
 protected:
  // The data path points at a scratch folder, so a vestro_api.txt on the developer's machine can't
  // change the results.
  VestroAPIConfigTest() {
    VestroAPIConfig::Reset();
    eng::Application::SetPersistentDataPath(dir.path());
  }
  ~VestroAPIConfigTest() override {
    VestroAPIConfig::Reset();
    eng::Application::Reset();
  }
  eng::testing::ScratchDir dir;
};

TEST_F(VestroAPIConfigTest, LinesSetTheValuesInForce) {
  struct Case {
    std::string text;
    std::string baseUrl;
    int timeout;
  };
  const std::string def(VestroAPIConfig::DefaultBaseUrl);
  // Bad values leave the earlier ones in force: "///" is empty once its slashes are trimmed, and
  // 99999999999 doesn't fit an int. For a repeated key the last line wins, so 5 then 9 gives 9.
  const std::vector<Case> cases = {
      {"", def, 30},
      {"API_BASE_URL=https://h.example/api/v1///\r\n", "https://h.example/api/v1", 30},
      {"  API_BASE_URL = https://h.example/x \nREQUEST_TIMEOUT_SECONDS= 7", "https://h.example/x", 7},
      {"# API_BASE_URL=https://no.example\nAPI_BASE_URL=\n=x\nnoequals\n", def, 30},
      {"API_BASE_URL=///", def, 30},
      {"REQUEST_TIMEOUT_SECONDS=0", def, 30},
      {"REQUEST_TIMEOUT_SECONDS=-3", def, 30},
      {"REQUEST_TIMEOUT_SECONDS=ten", def, 30},
      {"REQUEST_TIMEOUT_SECONDS=99999999999", def, 30},
      {"REQUEST_TIMEOUT_SECONDS=5\nREQUEST_TIMEOUT_SECONDS=9\nOTHER=1", def, 9},
  };
  for (const Case& c : cases) {
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText(c.text);
    EXPECT_EQ(VestroAPIConfig::BaseUrl(), c.baseUrl) << c.text;
    EXPECT_EQ(VestroAPIConfig::TimeoutSeconds(), c.timeout) << c.text;
  }
}

TEST_F(VestroAPIConfigTest, ShippedResourceNamesTheDefaultServer) {
  VestroAPIConfig::LoadFromResources();
  EXPECT_EQ(VestroAPIConfig::BaseUrl(), VestroAPIConfig::DefaultBaseUrl);
  EXPECT_EQ(VestroAPIConfig::TimeoutSeconds(), VestroAPIConfig::DefaultTimeoutSeconds);
}

TEST_F(VestroAPIConfigTest, DataFolderCopyOverridesTheResource) {
  // As scripts/play writes it.
  std::ofstream(dir / "vestro_api.txt") << "# Written by scripts/play\nAPI_BASE_URL=http://127.0.0.1:4567/api/v1\n";
  VestroAPIConfig::LoadFromResources();
  EXPECT_EQ(VestroAPIConfig::BaseUrl(), "http://127.0.0.1:4567/api/v1");
}

}  // namespace
}  // namespace qm
