#pragma once

// The game server: the client's whole request table under "/api/v1", the health probe at
// "/health" and the collectible pictures under "/static/", served over HTTP or HTTPS.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "server/competition_rules.h"
#include "server/content.h"
#include "server/crypto.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qm::server {

class Store;

// Sees every routed request, its body read, before the route; answering it (true) skips the
// route. Test support plugs in here; the program sets none.
class RequestInterceptor {
 public:
  virtual ~RequestInterceptor() = default;
  virtual bool Intercept(const httplib::Request& request, httplib::Response& response) = 0;
  // Called once when the server stops, before it waits for running requests.
  virtual void Release() {}
};

struct ServerConfig {
  std::filesystem::path dataDir;     // the database and outbox/
  std::filesystem::path contentDir;  // see content.h
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::string tlsCertFile;
  std::string tlsKeyFile;
  PasswordCost passwordCost = PasswordCost::Interactive();
  int readTimeoutSeconds = 5;  // a sender slower than this loses its connection
  int threads = 32;
  std::function<int64_t()> clock;                     // seconds since the epoch; the system's when empty
  std::shared_ptr<const CompetitionRules> rules;      // the content's pools (else ChainRules) when empty
  std::shared_ptr<RequestInterceptor> interceptor;    // tests only
  std::function<void(std::string_view)> log;          // standard error when empty
};

class GameServer {
 public:
  // Loads the content and opens the store; throws std::runtime_error when either fails.
  explicit GameServer(ServerConfig config);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and serves on a thread of its own; false when the address cannot be bound.
  bool Start();
  void Stop();
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" (https with a certificate).
  std::string RootUrl() const;

 private:
  class Routes;
  static void WidenBacklog(int port);
  ServerConfig config_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<Routes> routes_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace qm::server
