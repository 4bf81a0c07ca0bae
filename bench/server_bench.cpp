// Many concurrent loopback clients against the in-process game server: the health probe,
// preferences read and written with a bearer token, and competitions started and solved.
// Prints throughput and latency percentiles. Password hashing is measured on its own.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "bench/bench_stats.h"
#include "server/competition_rules.h"
#include "server/crypto.h"
#include "testing/server/test_server.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Also sets how many accounts BM_PrefsGetAndPut creates, since each client reads its own token
// slot.
constexpr int kClients = 32;

// Collects the results of the client threads in one Measure call. The mutex guards the latency
// vector; the failure count is atomic, so it is added to without the lock.
struct Mix {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  std::atomic<int> failures{0};

  // Takes a whole session's samples in one go, so no client waits for this lock between its
  // requests.
  void Add(const std::vector<double>& samples) {
    std::lock_guard lock(mutex);
    latenciesMs.insert(latenciesMs.end(), samples.begin(), samples.end());
  }
};

// One client's session: it times each request and counts what did not answer as expected.
class Session {
 public:
  // Keep-alive reuses one connection, so later requests do not pay for connecting, and TCP_NODELAY
  // stops small requests from being held back to be merged.
  explicit Session(int port) : client_("127.0.0.1", port) { client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
  }
  // Returns the parsed body, or a null json when there was no answer or the status was not
  // `expected`. Callers test is_object() before going on. Any method other than GET or PUT is sent
  // as POST, and a GET ignores `body`.
  json Send(const char* method, const std::string& path, const std::string& body, const std::string& bearer,
            int expected) {
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    const auto start = Clock::now();
    auto r = std::string(method) == "GET" ? client_.Get(path, headers)
             : std::string(method) == "PUT" ? client_.Put(path, headers, body, "application/json")
                                             : client_.Post(path, headers, body, "application/json");
    // Recorded before the check, so failed requests count in the latencies and the request total
    // too.
    samples_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r || r->status != expected) {
      // QM_BENCH_VERBOSE=1 names each request that failed.
      if (std::getenv("QM_BENCH_VERBOSE")) std::fprintf(stderr, "%s %s -> %d %s\n", method, path.c_str(), r ? r->status : 0, r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
      ++failures_;
      return nullptr;
    }
    // With exceptions off, a malformed body gives a discarded value, which is not an object,
    // instead of a throw that would end the process from a client thread.
    return json::parse(r->body, nullptr, false);
  }
  std::vector<double> samples_;
  int failures_ = 0;

 private:
  httplib::Client client_;
};

// Runs the clients at once against the server and reports what they measured.
void Measure(benchmark::State& state, const qm::testing::TestServer& server, const std::function<void(Session&, int)>& work) {
  // Latencies add up over all iterations while `seconds` keeps the last one, so requests_per_s
  // relies on the Iterations(1) set at registration.
  Mix mix;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      // `c` is copied because the loop goes on changing it; the other captures outlive the
      // threads, which are joined below.
      clients.emplace_back([&, c] {
        Session session(server.Port());
        work(session, c);
        mix.Add(session.samples_);
        mix.failures += session.failures_;
      });
    }
    // After the joins no client thread touches `mix`, so the counters below read it without the
    // lock.
    for (auto& t : clients) t.join();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["requests"] = static_cast<double>(mix.latenciesMs.size());
  state.counters["requests_per_s"] = static_cast<double>(mix.latenciesMs.size()) / seconds;
  state.counters["failures"] = mix.failures.load();
  ReportPercentiles(state, mix.latenciesMs, "ms");
}

// Builds the server before the timed loop and destroys it after Measure returns, so neither counts
// in the throughput.
void RunClients(benchmark::State& state, const std::function<void(Session&, int)>& work) {
  qm::testing::TestServer::Options options;
  options.rules = std::make_shared<qm::server::ChainRules>();
  qm::testing::TestServer server(options);
  Measure(state, server, work);
}

// 32 clients with 500 probes each make 16000 requests.
void BM_Health(benchmark::State& state) {
  RunClients(state, [](Session& s, int) {
    for (int i = 0; i < 500; ++i) s.Send("GET", "/health", "", "", 200);
  });
}

void BM_CompetitionStartAndSolve(benchmark::State& state) {
  RunClients(state, [](Session& s, int c) {
    for (int round = 0; round < 20; ++round) {
      // 32 hex digits and the terminating zero. Client 0 in round 0 gets 0000000000000001 twice
      // over; each client and round pair gives a different id, so every round registers a new
      // installation.
      char id[33];
      std::snprintf(id, sizeof id, "%016x%016x", c + 1, round + 1);
      const std::string anon = "app=quelmira&installation_id=" + std::string(id);
      s.Send("POST", "/api/v1/anonymous/register?app=quelmira",
             json({{"installation_id", id}, {"short_name", "b" + std::to_string(c)}}).dump(), "", 200);
      const json active = s.Send("GET", "/api/v1/competitions/active?" + anon, "", "", 200);
      if (!active.is_object()) continue;
      const std::string base = "/api/v1/competitions/" + std::to_string(active["items"][0]["id"].get<int64_t>());
      // After a failed start the result is null, and indexing it with "game" gives null again, so
      // the loop below does not run.
      json game = s.Send("POST", base + "/start?" + anon, "{}", "", 200)["game"];
      // There is no fixed number of games: the loop ends when next_game is not an object or a
      // solve fails. `seq` is the game number in the URL, counted from 1.
      for (int seq = 1; game.is_object(); ++seq) {
        const json sol = qm::server::ChainRules::ReferenceSolution(game["task"]);
        const json solved = s.Send("POST", base + "/games/" + std::to_string(seq) + "/solve?" + anon,
                                   json({{"solution", {{"sol", sol}}}}).dump(), "", 200);
        game = solved.is_object() ? solved["next_game"] : json();
      }
    }
  });
}

// Sign-up is outside the timing: one account per client, then prefs read and written.
void BM_PrefsGetAndPut(benchmark::State& state) {
  qm::testing::TestServer::Options options;
  qm::testing::TestServer server(options);
  std::vector<std::string> tokens(kClients);
  {
    // This session's samples are never added to a Mix, so the sign-up requests stay out of the
    // report. Registration comes first because verification needs the token mailed to the new
    // account.
    Session setup(server.Port());
    for (int c = 0; c < kClients; ++c) {
      const std::string name = "bench" + std::to_string(c);
      setup.Send("POST", "/api/v1/auth/register",
                 json({{"username", name}, {"email", name + "@example.org"}, {"password", "password1"}}).dump(), "", 201);
      setup.Send("POST", "/api/v1/auth/verify-email", json({{"token", *server.MailToken(name + "@example.org")}}).dump(),
                 "", 200);
      tokens[static_cast<size_t>(c)] =
          setup.Send("POST", "/api/v1/auth/login", json({{"login", name}, {"password", "password1"}}).dump(), "", 200)
              ["access_token"];
    }
  }
  Measure(state, server, [&tokens](Session& s, int c) {
    const std::string& token = tokens[static_cast<size_t>(c)];
    // 100 reads and 100 writes per client, 6400 requests in all. total_score follows `i`, so
    // successive writes carry different data.
    for (int i = 0; i < 100; ++i) {
      s.Send("GET", "/api/v1/users/me/prefs?app=quelmira", "", token, 200);
      s.Send("PUT", "/api/v1/users/me/prefs?app=quelmira",
             json({{"game_settings", "{\"Level\":3}"}, {"user_games", "{}"}, {"total_score", i}}).dump(), token, 200);
    }
  });
}

void BM_PasswordHashInteractive(benchmark::State& state) {
  // Runs before the loop, so it is not part of the measured time.
  qm::server::InitCrypto();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qm::server::HashPassword("correct horse battery", qm::server::PasswordCost::Interactive()));
  }
}

}  // namespace

// Real time is needed because the main thread mostly waits in join while the clients work; its CPU
// time would say little.
BENCHMARK(BM_Health)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefsGetAndPut)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompetitionStartAndSolve)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasswordHashInteractive)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
