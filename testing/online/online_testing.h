#pragma once

// Tests only: the online subsystem against the real game server on loopback. A private data
// folder and preference store, the client pointed at the server, the session, the monitor and the
// key store back at their start, and a host component for routines. Frames step the manual clock
// by 1/60 s and sleep a little real time, so the loopback server gets to answer.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/platform/application.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/online/auth_session.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_api_config.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/puzzle/record/game.h"
#include "testing/engine/scratch_dir_testing.h"
#include "testing/harness.h"
#include "testing/server/test_server.h"

namespace qm::testing {

class RoutineHost final : public eng::Component {};

// `task` with the solution the server content's pool holds for it at `level`.
inline Game PoolSolution(const Game& task, int level) {
  std::ifstream in(std::string(QM_SERVER_CONTENT_DIR) + "/competition-games/level-" + std::to_string(level) + ".json");
  std::stringstream text;
  text << in.rdbuf();
  Game game = task;
  const nlohmann::json pool = nlohmann::json::parse(text.str());
  for (const auto& pooled : pool["games"]) {
    if (pooled["t"].get<GameEntries>() == task.t && pooled["s"].get<GameEntries>() == task.s) {
      game.sol = pooled["sol"].get<GameEntries>();
    }
  }
  EXPECT_TRUE(game.sol) << "no pool game for the task";
  return game;
}

class OnlineTest : public ::testing::Test {
 public:
  OnlineTest() {
    eng::Application::SetPersistentDataPath(dataDir.path());
    eng::PlayerPrefs::Open(dataDir / "prefs.sqlite");
    eng::KeyStore::Reset();
    AuthSession::ResetForTests();
    VestroAPIConfig::Reset();
    PointAtServer("");
    VestroConnectivityService::ResetForTests();
    host = eng::GameObject::Create("OnlineTestHost")->AddComponent<RoutineHost>();
    eng::Log::SetQuiet(true);
  }
  ~OnlineTest() override {
    eng::Log::SetQuiet(false);
    VestroConnectivityService::ResetForTests();
    AuthSession::ResetForTests();
    VestroAPIConfig::Reset();
    eng::KeyStore::Reset();
    eng::PlayerPrefs::Close();
    eng::Application::Reset();
  }

  // The client's configuration: the server's base URL and `extraLines`.
  void PointAtServer(const std::string& extraLines) {
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText("API_BASE_URL=" + server.ApiBaseUrl() + "\n" + extraLines);
  }

  // This installation as an anonymous player the server knows under `shortName`, past the
  // first-run language choice.
  void RegisterAnonymousPlayer(const std::string& installation, const std::string& shortName) {
    FirstRunLanguageService::MarkSelected();
    eng::PlayerPrefs::SetString(AnonymousUserService::InstallationIdKey, installation);
    AnonymousUserService::ApplyRegistration(shortName, shortName + "#1");
    const testing::ApiClient api(server);
    EXPECT_EQ(api.Call("POST", "/anonymous/register?app=quelmira",
                       nlohmann::json{{"installation_id", installation}, {"short_name", shortName}}.dump())
                  .status,
              200);
  }

  // One frame, with a little real time for the server.
  void Frame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    harness.Step();
  }

  // Steps frames until `done` holds or `seconds` of real time pass; whether it held.
  template <class Pred>
  bool FramesUntil(Pred done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
    }
    return true;
  }

  // Runs the routine on the host until it ends.
  bool RunToEnd(eng::Routine routine, double seconds = 10) {
    eng::RoutineHandle handle = host->StartRoutine(std::move(routine));
    const bool ended = FramesUntil([&] { return handle.IsDone(); }, seconds);
    host->StopRoutine(handle);  // its callback may point into the caller's frame
    return ended;
  }

  // One request through the client; its single result (the test fails when there are more).
  ApiResult Call(const std::string& method, const std::string& path, const std::string& body = "",
                 bool useAuth = false) {
    int calls = 0;
    ApiResult result;
    auto done = [&](ApiResult r) {
      ++calls;
      result = std::move(r);
    };
    eng::Routine routine = method == "GET"      ? VestroAPIClient::Get(path, done, useAuth)
                           : method == "POST"   ? VestroAPIClient::PostJson(path, body, done, useAuth)
                           : method == "PUT"    ? VestroAPIClient::PutJson(path, body, done, useAuth)
                           : method == "PATCH"  ? VestroAPIClient::PatchJson(path, body, done, useAuth)
                                                : VestroAPIClient::Delete(path, done, useAuth);
    EXPECT_TRUE(RunToEnd(std::move(routine), 15)) << method << " " << path;
    EXPECT_EQ(calls, 1) << method << " " << path;
    return result;
  }

  // Runs one call; what its single delivery carried (the test fails on more or fewer deliveries).
  template <class Record, class Start>
  std::pair<ApiResult, std::optional<Record>> RunForRecord(Start start) {
    int calls = 0;
    std::pair<ApiResult, std::optional<Record>> got;
    EXPECT_TRUE(RunToEnd(start([&](ApiResult r, std::optional<Record> record) {
      ++calls;
      got = {std::move(r), std::move(record)};
    })));
    EXPECT_EQ(calls, 1);
    return got;
  }

  // A verified account of the server, logged in through the client; the session holds its tokens.
  void LogInNewAccount(const std::string& name) {
    const testing::ApiClient api(server);
    const nlohmann::json account = {{"username", name}, {"email", name + "@example.org"}, {"password", "password1"}};
    ASSERT_EQ(api.Call("POST", "/auth/register", account.dump()).status, 201);
    const auto token = server.MailToken(name + "@example.org");
    ASSERT_TRUE(token);
    ASSERT_EQ(api.Call("POST", "/auth/verify-email", nlohmann::json{{"token", *token}}.dump()).status, 200);
    const ApiResult login = Call("POST", "/auth/login", nlohmann::json{{"login", name}, {"password", "password1"}}.dump());
    ASSERT_TRUE(login.Success) << login.Body;
    const auto tokens = ApiTokenResponse::FromJson(login.Body);
    ASSERT_TRUE(tokens);
    AuthSession::Instance().SetTokens(tokens->access_token, tokens->refresh_token, false);
  }

  // Requests the server logged for the path (without "/api/v1"), any method when empty.
  std::vector<LoggedRequest> Logged(const std::string& path, const std::string& method = "") {
    std::vector<LoggedRequest> found;
    for (auto& request : server.Hooks().Requests()) {
      if (request.path == "/api/v1" + path && (method.empty() || request.method == method)) found.push_back(request);
    }
    return found;
  }

  eng::testing::ScratchDir dataDir;
  Harness harness;
  TestServer server;
  RoutineHost* host = nullptr;
};

}  // namespace qm::testing
