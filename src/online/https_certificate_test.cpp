// https to a server whose certificate nobody vouches for is refused: the client checks
// certificates and host names, also on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/platform/http_client.h"
#include "server/game_server.h"
#include "testing/engine/scratch_dir_testing.h"
#include "testing/server/test_server.h"

namespace eng {
namespace {

using testing::ScratchDir;

TEST(HttpClientTlsTest, UntrustedCertificateIsATransportFailure) {
  ScratchDir dir;
  qm::testing::WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
  qm::server::ServerConfig config;
  config.dataDir = dir / "data";
  config.contentDir = QM_SERVER_CONTENT_DIR;
  config.tlsCertFile = (dir / "cert.pem").string();
  config.tlsKeyFile = (dir / "key.pem").string();
  config.passwordCost = qm::server::PasswordCost::Minimum();
  config.threads = 2;
  config.log = [](std::string_view) {};
  qm::server::GameServer server(config);
  ASSERT_TRUE(server.Start());

  HttpRequestSpec spec;
  spec.url = server.RootUrl() + "/health";
  spec.timeoutSeconds = 5;
  HttpRequest request(spec);
  // The limit of 10 seconds is twice the request's own timeout of 5, so a slow failure still ends
  // through the client, and a stuck request fails the test instead of hanging it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!request.IsDone() && std::chrono::steady_clock::now() < end) {
    // The test has no frame loop, so it polls the client itself between short sleeps.
    HttpClient::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(request.IsDone());
  // The server has started, so status 0 with an error text means the request ended before an HTTP
  // answer was read; an HTTP error would carry its own status.
  EXPECT_FALSE(request.Result().transportOk);
  EXPECT_EQ(request.Result().status, 0);
  EXPECT_FALSE(request.Result().error.empty());
}

}  // namespace
}  // namespace eng
