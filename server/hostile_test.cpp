// Hostile clients and hard stops: clear refusals, no crash, nothing lost.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <httplib.h>

#include "testing/server/contract_testing.h"

namespace qm::server {
namespace {

using contract::Body;
using nlohmann::json;

// Each test gets a fresh fixture: a running server and a client bound to it. The client puts
// "/api/v1" before its paths, so "/users/me" arrives as "/api/v1/users/me", while a leading double
// slash as in "//health" reaches the root path "/health".
class Hostile : public ::testing::Test {
 protected:
  // One second instead of ServerConfig's default of five. The slow-sender test depends on it: it
  // allows four seconds for the connection to end, which a five-second time-out would overrun.
  static qm::testing::TestServer::Options Quick() {
    qm::testing::TestServer::Options options;
    options.readTimeoutSeconds = 1;
    return options;
  }
  // Must stay declared before api_, which is constructed from it; members are built in this order
  // and destroyed in reverse.
  qm::testing::TestServer server_{Quick()};
  qm::testing::ApiClient api_{server_};
};

TEST_F(Hostile, MalformedHugeAndDeepBodiesGetClearRefusals) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const std::string prefs = "/users/me/prefs?app=quelmira";
  // A valid write must succeed first, so that the refusals below can only come from the bodies and
  // not from the token or the route.
  ASSERT_EQ(api_.Call("PUT", prefs, Body({{"game_settings", "{\"k\":1}"}, {"user_games", "{}"}, {"total_score", 3}}), login.access).status, 200);
  struct Case {
    std::string body;
    int status;
  };
  // Text that is not JSON gets 400, and so does well-formed JSON nested 200 arrays deep. "[]"
  // parses but is not an object, hence 422. The last body is 2 << 20 bytes, 2 MiB, and is refused
  // for its size with 413.
  const Case cases[] = {
      {"{\"game_settings\":", 400},
      {"<html>", 400},
      {"\xff\xfe\xfd", 400},
      {"[]", 422},
      {"{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}", 400},
      {std::string(2 << 20, 'x'), 413},
  };
  for (const auto& c : cases) {
    const auto answer = api_.Call("PUT", prefs, c.body, login.access);
    EXPECT_EQ(answer.status, c.status) << c.body.substr(0, 40);
    // Every refusal must still be a JSON object with a text "detail", whatever the body was.
    EXPECT_TRUE(answer.json.is_object() && answer.json["detail"].is_string()) << answer.body.substr(0, 80);
  }
  // Unknown fields are ignored, not stored; SQL-looking text is only text.
  const std::string sql = "'); DROP TABLE users; --";
  const auto odd = api_.Call("PUT", prefs,
                             Body({{"game_settings", sql}, {"user_games", "{}"}, {"total_score", 4}, {"is_admin", true}}),
                             login.access);
  EXPECT_EQ(odd.status, 200);
  EXPECT_FALSE(odd.json.contains("is_admin"));
  // Reading back shows that the quotes and semicolons were stored unchanged and that the total
  // moved from 3 to 4.
  const auto got = api_.Call("GET", prefs, "", login.access);
  EXPECT_EQ(got.json["game_settings"], sql);
  EXPECT_EQ(got.json["total_score"], 4);
  // The quotes must be compared as part of the login name, so no account matches. The ordinary
  // login that follows needs alice's account to be intact.
  EXPECT_EQ(api_.Call("POST", "/auth/login", Body({{"login", "alice' OR '1'='1"}, {"password", "x' OR '1'='1"}})).status, 401);
  contract::LogIn(api_, "alice");
}

TEST_F(Hostile, ASlowSenderLosesItsConnectionAndOthersAreServed) {
  // A raw socket, because an HTTP client library would send the whole body that it announces.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server_.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Promises 100 body bytes but sends only 4, so the server is left waiting for the other 96.
  const std::string head = "POST /api/v1/url-shorts?app=quelmira HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"ta";
  ASSERT_EQ(::send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  // Asked while the slow request is still pending: one stalled sender must not hold up other
  // clients.
  EXPECT_EQ(api_.Call("GET", "//health").status, 200);
  // The server gives up on the rest of the body after its read time-out and closes.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buffer[512];
  const auto start = std::chrono::steady_clock::now();
  // Reads and discards whatever the server may answer until it closes. If it never closed, recv
  // would fail only after its own 5 seconds, and the 4-second limit below would catch that.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ::close(fd);
  EXPECT_EQ(api_.Call("GET", "//health").status, 200);
}

TEST_F(Hostile, ConcurrentWritersLoseNothing) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  // Sized before the threads start, so each writer appends only to its own inner vector and no
  // lock is needed.
  std::vector<std::vector<std::string>> made(8);
  for (int w = 0; w < 8; ++w) {
    // w is captured by value because the loop changes it while the threads run; everything else is
    // shared by reference.
    writers.emplace_back([&, w] {
      for (int i = 0; i < 20; ++i) {
        const std::string target = "g=" + std::to_string(w) + "-" + std::to_string(i);
        const auto link = api_.Call("POST", "/url-shorts?app=quelmira", Body({{"target", target}}));
        if (link.status != 201) ++failures;
        else made[static_cast<size_t>(w)].push_back(link.json["short_id"]);
        // All writers overwrite the same account's prefs. The score encodes its origin: writer 7
        // in round 19 sends 7 * 100 + 19 = 719.
        const auto put = api_.Call("PUT", "/users/me/prefs?app=quelmira",
                                   Body({{"game_settings", "{}"}, {"user_games", "{}"}, {"total_score", w * 100 + i}}),
                                   login.access);
        if (put.status != 200) ++failures;
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  for (int w = 0; w < 8; ++w) {
    // The position in the list equals the round number only if no post failed, which the check on
    // failures covers.
    for (size_t i = 0; i < made[static_cast<size_t>(w)].size(); ++i) {
      const auto got = api_.Call("GET", "/url-shorts/" + made[static_cast<size_t>(w)][i] + "?app=quelmira");
      EXPECT_EQ(got.json["target"], "g=" + std::to_string(w) + "-" + std::to_string(i));
    }
  }
  // Which writer finishes last is open, but the last write overall must be some writer's final
  // round, so the score ends in 19: 19, 119 and so on up to 719.
  const int64_t score = api_.Call("GET", "/users/me/prefs?app=quelmira", "", login.access).json["total_score"];
  EXPECT_EQ(score % 100, 19);
}

TEST_F(Hostile, DataSurvivesARestart) {
  // The access token and the short id are both issued before the restart and used after it, so
  // sessions and links must come from the disk and not from memory.
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto link = api_.Call("POST", "/url-shorts?app=quelmira", Body({{"target", "g=abc"}}));
  server_.Restart();
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 200);
  EXPECT_EQ(api_.Call("GET", "/url-shorts/" + link.json["short_id"].get<std::string>() + "?app=quelmira").json["target"], "g=abc");
}

// The program itself, killed hard in the middle of a stream of writes.
TEST(Durability, KillNineLosesNoAcknowledgedWrite) {
  // The process id in the name keeps parallel runs of this test apart.
  const auto dir = std::filesystem::temp_directory_path() / ("qm_server_kill_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Forks and runs the real server program, returning its process id. Standard error is appended
  // to log.txt, so both runs end up in one log. The child leaves with 127 if the program cannot be
  // executed.
  const auto start = [&](int port) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string log = (dir / "log.txt").string();
      ::freopen(log.c_str(), "a", stderr);
      const std::string listen = "127.0.0.1:" + std::to_string(port);
      const std::string data = (dir / "data").string();
      ::execl(QM_SERVER_EXE, QM_SERVER_EXE, "--data", data.c_str(), "--listen", listen.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  };
  // Polls up to 200 times with 50 ms pauses, about ten seconds. A refused connection gives an
  // empty result, so r is tested before its status is read.
  const auto waitHealthy = [](httplib::Client& client) {
    for (int i = 0; i < 200; ++i) {
      if (auto r = client.Get("/health"); r && r->status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // A free port: bind, read it back, let it go.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // sin_port stays zero from the initialisation, which lets the kernel choose the port that
    // getsockname then reports.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::close(fd);
  }
  pid_t pid = start(port);
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);
  ASSERT_TRUE(waitHealthy(client));

  // Filled by the writer thread alone and without a lock, so it may be read only after join.
  // Progress is watched through the atomic count instead.
  std::vector<std::pair<std::string, std::string>> acknowledged;
  std::atomic<bool> stop{false};
  std::atomic<int> count{0};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      const std::string target = "g=kill-" + std::to_string(i);
      auto r = client.Post("/api/v1/url-shorts?app=quelmira", json({{"target", target}}).dump(), "application/json");
      // Without an answer the write may or may not have been stored, so it is not recorded; only a
      // 201 counts as a promise.
      if (!r) {
        if (stop) break;
        continue;
      }
      if (r->status == 201) {
        acknowledged.emplace_back(json::parse(r->body)["short_id"], target);
        ++count;
      }
    }
  });
  // Waits for 40 acknowledged writes, or at most about ten seconds.
  for (int i = 0; i < 200 && count < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Set only after the killed server has been reaped, so the writer is still posting when the kill
  // lands.
  stop = true;
  writer.join();
  ASSERT_GT(acknowledged.size(), 5u) << "writes acknowledged before the kill";

  // Same port and data directory as before, so the second run has to recover what the first left
  // behind.
  pid = start(port);
  httplib::Client again("127.0.0.1", port);
  ASSERT_TRUE(waitHealthy(again));
  for (const auto& [id, target] : acknowledged) {
    auto r = again.Get("/api/v1/url-shorts/" + id + "?app=quelmira");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << id;
    EXPECT_EQ(json::parse(r->body)["target"], target);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // SIGTERM must lead to an orderly exit with code 0; a process ended by the signal itself would
  // fail WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The log never carries a secret: no tokens, no installation ids, no queries.
  std::ifstream log(dir / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("listening on http://127.0.0.1:" + std::to_string(port)), std::string::npos);
  // Every link request carried this query, so it would show up here if queries were logged.
  EXPECT_EQ(text.find("app=quelmira"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(Hostile, SmallRoutesTakeSmallBodies) {
  // Valid JSON with an acceptable target. Only the 70 * 1024 = 71680 bytes of padding can be the
  // reason for the refusal.
  const std::string big = json({{"target", "g=1"}, {"padding", std::string(70 * 1024, 'x')}}).dump();
  const auto answer = api_.Call("POST", "/url-shorts?app=quelmira", big);
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.json["detail"], "Request body too large");
}

TEST(Program, RefusesBadArgumentsWithItsUsage) {
  // Among them are missing options, a listen address without a host, port 99999 above the limit of
  // 65535, a certificate without its key and an unknown option.
  const char* cases[] = {"", "--data", "--data /tmp/x", "--data /tmp/x --listen nowhere", "--data /tmp/x --listen :80",
                         "--data /tmp/x --listen 127.0.0.1:99999", "--data /tmp/x --listen 127.0.0.1:0 --tls-cert a",
                         "--data /tmp/x --listen 127.0.0.1:0 --bogus 1"};
  for (const char* args : cases) {
    const std::string command = std::string(QM_SERVER_EXE) + " " + args + " 2>/dev/null";
    // std::system returns a wait status, not the exit code, hence the macros.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
  }
}

// The test hooks themselves: what client tests rely on.
TEST_F(Hostile, HooksScriptAnswersAndLogRequests) {
  auto& hooks = server_.Hooks();
  using qm::testing::ScriptedReply;
  hooks.Script("GET", "/api/v1/users/me", ScriptedReply::Answer(500, "<html>oops</html>", "text/html"));
  hooks.Script("POST", "/api/v1/url-shorts", ScriptedReply::Answer(204));
  hooks.Script("GET", "/health", ScriptedReply::Answer(200, "{}").After(0.3));
  const auto html = api_.Call("GET", "/users/me", "", "token-x");
  EXPECT_EQ(html.status, 500);
  EXPECT_EQ(html.body, "<html>oops</html>");
  const auto empty = api_.Call("POST", "/url-shorts?app=quelmira", "{\"target\":\"g=1\"}");
  EXPECT_EQ(empty.status, 204);
  EXPECT_EQ(empty.body, "");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(api_.Call("GET", "//health").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));

  const auto log = hooks.Requests();
  // Scripted answers are logged too, in order of arrival.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/api/v1/users/me");
  EXPECT_EQ(log[0].headers.find("Authorization")->second, "Bearer token-x");
  EXPECT_EQ(log[1].query.find("app")->second, "quelmira");
  EXPECT_EQ(log[1].body, "{\"target\":\"g=1\"}");

  // Clears the 500 answer for this same path, so that it cannot compete with the next script.
  hooks.ClearScripts();
  // The empty method matches the GETs below. The first is answered 401, and the second reaches the
  // real route with the same, still valid token.
  hooks.Script("", "/api/v1/users/me", ScriptedReply::UnauthorizedOnce());
  const auto login = contract::NewAccount(server_, api_, "alice");
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 401);
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 200);
}

TEST_F(Hostile, HooksHangAndDropConnections) {
  server_.Hooks().Script("GET", "/api/v1/collectibles", qm::testing::ScriptedReply::Hang());
  server_.Hooks().Script("GET", "/api/v1/competitions/active", qm::testing::ScriptedReply::Close());
  httplib::Client client(server_.RootUrl());
  client.set_read_timeout(1, 0);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Get("/api/v1/collectibles?app=quelmira"));
  // Shows that the client really waited for its one-second time-out and was not turned away at
  // once; 900 ms leaves some tolerance.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
  const auto dropped = client.Get("/api/v1/competitions/active?app=quelmira");
  // A dropped connection may surface as no result at all or as a short, cut-off answer; both are
  // accepted.
  EXPECT_TRUE(!dropped || dropped->body.size() < 1024);
  EXPECT_EQ(api_.Call("GET", "//health").status, 200);
}

}  // namespace
}  // namespace qm::server
