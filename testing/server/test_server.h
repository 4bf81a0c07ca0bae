#pragma once

// Test support: the game server in-process on an ephemeral loopback port, with hooks that script
// answers per endpoint and log every request. Only tests link this; the program has none of it.
//
//   qm::testing::TestServer server;
//   server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(500, "<html>oops</html>", "text/html"));
//   ApiClient api(server);  auto answer = api.Call("GET", "/users/me", "", token);

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/game_server.h"

namespace qm::testing {

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  double delaySeconds = 0;      // answer after this long
  bool hang = false;            // never answer (until the server stops)
  bool closeConnection = false; // drop the connection before the body is complete
  bool unauthorizedOnce = false;  // 401 on the first call, then the real route

  static ScriptedReply Answer(int status, std::string body = "", std::string contentType = "application/json") {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
  }
  ScriptedReply After(double seconds) const {
    ScriptedReply r = *this;
    r.delaySeconds = seconds;
    return r;
  }
  static ScriptedReply Hang() {
    ScriptedReply r;
    r.hang = true;
    return r;
  }
  static ScriptedReply Close() {
    ScriptedReply r;
    r.closeConnection = true;
    return r;
  }
  static ScriptedReply UnauthorizedOnce() {
    ScriptedReply r;
    r.unauthorizedOnce = true;
    return r;
  }
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> query;
  std::multimap<std::string, std::string> headers;
  std::string body;
};

class ServerHooks final : public server::RequestInterceptor {
 public:
  // `method` empty matches any method; `path` is the path without query, e.g. "/health".
  void Script(const std::string& method, const std::string& path, ScriptedReply reply);
  void ClearScripts();
  std::vector<LoggedRequest> Requests() const;
  void ClearRequests();

  bool Intercept(const httplib::Request& request, httplib::Response& response) override;
  void Release() override;

 private:
  struct Entry {
    std::string method;
    std::string path;
    ScriptedReply reply;
    bool used = false;
  };
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::vector<Entry> scripts_;
  std::vector<LoggedRequest> log_;
};

class TestServer {
 public:
  struct Options {
    std::shared_ptr<const server::CompetitionRules> rules;  // the server's own when empty
    std::filesystem::path contentDir;                       // the repository's content when empty
    int readTimeoutSeconds = 5;
  };

  TestServer() : TestServer(Options{}) {}
  explicit TestServer(Options options);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  ServerHooks& Hooks() { return *hooks_; }
  int Port() const { return server_->Port(); }
  std::string RootUrl() const { return server_->RootUrl(); }
  std::string ApiBaseUrl() const { return RootUrl() + "/api/v1"; }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  // The test clock: seconds since the epoch, moved by hand.
  int64_t Now() const { return *clock_; }
  void Advance(int64_t seconds) { *clock_ += seconds; }

  // The token of the newest outbox mail to the address, if any.
  std::optional<std::string> MailToken(const std::string& address) const;
  // Stops and starts the server on the same data and port.
  void Restart();

 private:
  void Boot(int port);

  Options options_;
  std::filesystem::path dataDir_;
  std::shared_ptr<std::atomic<int64_t>> clock_;
  std::shared_ptr<ServerHooks> hooks_;
  std::unique_ptr<server::GameServer> server_;
};

// A throw-away self-signed certificate for 127.0.0.1, valid for an hour (PEM files).
void WriteSelfSignedCertificate(const std::filesystem::path& cert, const std::filesystem::path& key);

struct ApiAnswer {
  int status = 0;  // 0: no answer
  std::string body;
  nlohmann::json json;  // null unless the body is JSON
};

// A plain client over real HTTP; paths are relative to "/api/v1" unless they start with "//".
class ApiClient {
 public:
  explicit ApiClient(const TestServer& server) : root_(server.RootUrl()) {}
  ApiAnswer Call(const std::string& method, const std::string& path, const std::string& body = "",
                 const std::string& bearer = "") const;

 private:
  std::string root_;
};

}  // namespace qm::testing
