// With a certificate and key the server speaks HTTPS only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <httplib.h>

#include "server/game_server.h"
#include "testing/server/test_server.h"

namespace qm::server {
namespace {

namespace fs = std::filesystem;

// A stop right after the start used to be lost when the listening loop had not begun yet, and
// the stop then waited for ever.
TEST(ServerLifecycle, AStopRightAfterTheStartEnds) {
  // The process id keeps runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("qm_server_stop_" + std::to_string(::getpid()));
  ServerConfig config;
  config.dataDir = dir / "data";
  config.contentDir = QM_SERVER_CONTENT_DIR;
  config.passwordCost = PasswordCost::Minimum();
  config.log = [](std::string_view) {};
  // The race depends on timing, so one round could pass by luck. Later rounds reopen the data
  // directory of the earlier ones.
  for (int i = 0; i < 20; ++i) {
    GameServer server(config);
    ASSERT_TRUE(server.Start());
    server.Stop();
  }
  fs::remove_all(dir);
}

TEST(Tls, ServesHttpsWithTheGivenCertificate) {
  const fs::path dir = fs::temp_directory_path() / ("qm_server_tls_" + std::to_string(::getpid()));
  // The directory must exist before the certificate and key are written into it.
  fs::create_directories(dir);
  testing::WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
  ServerConfig config;
  config.dataDir = dir / "data";
  config.contentDir = QM_SERVER_CONTENT_DIR;
  config.tlsCertFile = (dir / "cert.pem").string();
  config.tlsKeyFile = (dir / "key.pem").string();
  config.passwordCost = PasswordCost::Minimum();
  config.log = [](std::string_view) {};
  {
    // The inner block destroys this server before the same data directory is used again and then
    // removed.
    GameServer server(config);
    ASSERT_TRUE(server.Start());
    // Searching backwards from position 0 can match only there, so this tests the prefix and
    // leaves the port open.
    EXPECT_EQ(server.RootUrl().rfind("https://127.0.0.1:", 0), 0u);
    httplib::SSLClient tls("127.0.0.1", server.Port());
    // No authority vouches for a self-signed certificate, so verification would fail the
    // handshake.
    tls.enable_server_certificate_verification(false);
    const auto health = tls.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    httplib::Client plain("127.0.0.1", server.Port());
    // Bounds the wait if the server leaves the plain request unanswered.
    plain.set_read_timeout(2, 0);
    const auto refused = plain.Get("/health");
    EXPECT_TRUE(!refused || refused->status != 200);
  }
  // Only the key path changes, and the constructor itself must throw, before any Start.
  config.tlsKeyFile = (dir / "missing.pem").string();
  EXPECT_THROW(GameServer{config}, std::runtime_error);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm::server
