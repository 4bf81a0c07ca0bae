/*
 * Checks the address rule and the immediate refusal of a request, both without network traffic.
 */
#include "engine/platform/http_client.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(HttpClientTest, HttpsEverywherePlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{
           {"https://api.example.org/api/v1/users/me", true},
           {"HTTPS://API.EXAMPLE.ORG/", true},
           {"http://127.0.0.1:8080/api/v1", true},
           {"http://127.10.0.3/x", true},
           {"http://localhost:99/health", true},
           {"http://[::1]:5000/health", true},
           {"http://example.org/api/v1", false},
           {"http://127.0.0.1.example.org/", false},
           {"http://127.0.0.1@example.org/", false},
           {"http://10.0.0.1/", false},
           {"ftp://127.0.0.1/", false},
           {"file:///etc/passwd", false},
           {"", false},
           {"not a url", false},
       }) {
    EXPECT_EQ(HttpClient::IsAllowedUrl(c.url), c.allowed) << c.url;
  }
}

TEST(HttpClientTest, RefusedAddressFailsAtOnceWithoutTraffic) {
  HttpRequestSpec spec;
  spec.url = "http://example.org/api/v1/users/me";
  HttpRequest request(spec);
  // The constructor settles a refused request itself, so no Poll is needed before these checks.
  EXPECT_TRUE(request.IsDone());
  EXPECT_FALSE(request.Result().transportOk);
  EXPECT_EQ(request.Result().status, 0);
  EXPECT_FALSE(request.Result().error.empty());
  // The refused request never joined the running set.
  EXPECT_EQ(HttpClient::RunningCount(), 0);
}

}  // namespace
}  // namespace eng
