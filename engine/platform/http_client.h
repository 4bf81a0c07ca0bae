#pragma once

// HTTP requests that never block a frame: libcurl's multi interface, advanced without waiting once
// per frame (an input-phase hook of the current engine) or by Poll(). A request starts when it is
// constructed and is released when it is destroyed, finished or not.
//
// Only https is spoken to other hosts, with the certificate and host name checked; plain http only
// to loopback addresses. Redirects are not followed (a 3xx is an answer like any other). A body
// larger than the cap ends the transfer as a failure.
//
//   auto request = std::make_unique<eng::HttpRequest>(spec);
//   co_await eng::WaitUntil([r = request.get()] { return r->IsDone(); });

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpRequestSpec {
  static constexpr std::size_t DefaultMaxResponseBytes = 4 * 1024 * 1024;

  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent when not empty
  int connectTimeoutSeconds = 10;
  int timeoutSeconds = 30;  // the whole transfer
  std::size_t maxResponseBytes = DefaultMaxResponseBytes;
};

struct HttpResult {
  // The whole answer arrived (any status). False for no connection, a time-out, a refused address,
  // a dropped connection or an oversize body; the status is then 0 and the body empty.
  bool transportOk = false;
  int64_t status = 0;
  std::string body;
  std::string error;  // why the transport failed; empty when it did not
};

class HttpRequest {
 public:
  explicit HttpRequest(HttpRequestSpec spec);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  bool IsDone() const;
  // Meaningful once IsDone().
  const HttpResult& Result() const;

  struct Transfer;

 private:
  std::unique_ptr<Transfer> transfer_;
};

class HttpClient {
 public:
  // Advances every running transfer without waiting.
  static void Poll();
  static int RunningCount();
  // https to any host, or http to 127.0.0.0/8, ::1 or localhost.
  static bool IsAllowedUrl(std::string_view url);
};

}  // namespace eng
