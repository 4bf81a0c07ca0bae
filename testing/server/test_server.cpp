/*
 * Runs a real game server inside the test process, on its own data directory and a hand-moved
 * clock. Boot gives the server shared ownership of the clock and of a hooks object. The hooks log
 * each request passed to Intercept, then either answer it from a script or return false to leave
 * it to the real route. The hooks' mutex guards scripts, log and stop flag, since requests and the
 * test touch them from different threads. ApiClient comes from the other side, over HTTP, and
 * turns replies into plain values.
 */
#include "testing/server/test_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/crypto.h"

namespace qm::testing {

namespace fs = std::filesystem;

void ServerHooks::Script(const std::string& method, const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  scripts_.push_back({method, path, std::move(reply)});
}

void ServerHooks::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

std::vector<LoggedRequest> ServerHooks::Requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void ServerHooks::ClearRequests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// The flag changes under the mutex the waits use, so a request about to wait cannot miss the
// wake-up. Nothing sets it back, so later hangs and delays on this object end at once.
void ServerHooks::Release() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  released_.notify_all();
}

bool ServerHooks::Intercept(const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(mutex_);
  LoggedRequest logged{request.method, request.path, {}, {}, request.body};
  for (const auto& [k, v] : request.params) logged.query.emplace(k, v);
  for (const auto& [k, v] : request.headers) logged.headers.emplace(k, v);
  // Logged before the script lookup, so Requests also shows calls that go on to the real route.
  log_.push_back(std::move(logged));

  Entry* entry = nullptr;
  // Searched from the newest entry back, so a later Script for the same path overrides an earlier
  // one: after a 500 and then a 200 for "/health", the 200 is sent.
  for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
    if ((it->method.empty() || it->method == request.method) && it->path == request.path) {
      entry = &*it;
      break;
    }
  }
  if (!entry) return false;
  // A copy, because the waits below let go of the mutex, and Script or ClearScripts could then
  // move or destroy the entry.
  const ScriptedReply reply = entry->reply;
  if (reply.unauthorizedOnce) {
    // A spent entry goes straight to the real route; older scripts for the same path are not
    // consulted.
    if (entry->used) return false;
    entry->used = true;
    response.status = 401;
    response.set_content(R"({"detail":"Token expired"})", "application/json");
    return true;
  }
  if (reply.hang) {
    // Waiting frees the mutex, so other requests and the test can go on meanwhile. Without Release
    // the hang still ends after 120 seconds, with a 503.
    released_.wait_for(lock, std::chrono::seconds(120), [this] { return stopping_; });
    response.status = 503;
    return true;
  }
  if (reply.delaySeconds > 0) {
    // Release only cuts the delay short; the scripted answer is still sent.
    released_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stopping_; });
  }
  response.status = reply.status;
  if (reply.closeConnection) {
    // The headers announce a body that never comes; the provider's refusal drops the connection.
    response.set_content_provider(
        1024, reply.contentType.c_str(), [](size_t, size_t, httplib::DataSink&) { return false; });
    return true;
  }
  if (!reply.body.empty() || reply.status != 204) response.set_content(reply.body, reply.contentType.c_str());
  return true;
}

TestServer::TestServer(Options options)
    : options_(std::move(options)),
      clock_(std::make_shared<std::atomic<int64_t>>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count())),
      hooks_(std::make_shared<ServerHooks>()) {
  static std::atomic<int> counter{0};
  // Process id plus counter keeps servers apart, both within one process and between parallel test
  // processes. The removal below clears what an earlier process with the same id may have left.
  dataDir_ = fs::temp_directory_path() / ("qm_server_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(dataDir_);
  Boot(0);
}

TestServer::~TestServer() {
  // The server goes first so that it no longer uses the directory being deleted; the error code
  // keeps a failed removal from throwing out of the destructor.
  server_.reset();
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void TestServer::Boot(int port) {
  server::ServerConfig config;
  config.dataDir = dataDir_;
  config.contentDir = options_.contentDir.empty() ? fs::path(QM_SERVER_CONTENT_DIR) : options_.contentDir;
  config.port = port;
  config.passwordCost = server::PasswordCost::Minimum();
  config.readTimeoutSeconds = options_.readTimeoutSeconds;
  auto clock = clock_;
  // The lambda holds the shared clock itself, so Advance reaches the running server, and the time
  // carries over a Restart.
  config.clock = [clock] { return clock->load(); };
  config.rules = options_.rules;
  config.interceptor = hooks_;
  config.log = [](std::string_view) {};
  server_ = std::make_unique<server::GameServer>(std::move(config));
  if (!server_->Start()) throw std::runtime_error("test server cannot listen");
}

void TestServer::Restart() {
  // Read before the reset, since Port asks the server that is about to go.
  const int port = Port();
  server_.reset();
  // Fresh hooks, because released ones stay stopped. Scripts and log start empty, and a reference
  // taken from Hooks() earlier must be fetched again.
  hooks_ = std::make_shared<ServerHooks>();
  Boot(port);
}

std::optional<std::string> TestServer::MailToken(const std::string& address) const {
  std::optional<std::string> token;
  fs::file_time_type newest{};
  for (const auto& entry : fs::directory_iterator(dataDir_ / "outbox")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::string line;
    bool to = false;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
      if (line == "to: " + address) to = true;
      // A prefix test; 7 is the length of "token: ", so "token: abc" gives "abc".
      if (line.rfind("token: ", 0) == 0) found = line.substr(7);
    }
    // Names start with the second of writing; ties go to the later file time.
    if (to && found && (!token || entry.last_write_time() >= newest)) {
      token = found;
      newest = entry.last_write_time();
    }
  }
  return token;
}

ApiAnswer ApiClient::Call(const std::string& method, const std::string& path, const std::string& body,
                          const std::string& bearer) const {
  httplib::Client client(root_);
  client.set_read_timeout(10, 0);
  httplib::Headers headers;
  if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
  // "/users/me" becomes "/api/v1/users/me", while "//health" loses one slash and becomes
  // "/health".
  const std::string full = path.rfind("//", 0) == 0 ? path.substr(1) : "/api/v1" + path;
  // A method other than the four named here is sent as PATCH; GET and DELETE ignore the body.
  httplib::Result result = method == "GET"      ? client.Get(full, headers)
                           : method == "DELETE" ? client.Delete(full, headers)
                           : method == "POST"   ? client.Post(full, headers, body, "application/json")
                           : method == "PUT"    ? client.Put(full, headers, body, "application/json")
                                                : client.Patch(full, headers, body, "application/json");
  ApiAnswer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  // The last argument turns parse exceptions off, so an HTML error page ends as null json with its
  // text still in body.
  answer.json = nlohmann::json::parse(answer.body, nullptr, false);
  if (answer.json.is_discarded()) answer.json = nullptr;
  return answer;
}

void WriteSelfSignedCertificate(const fs::path& cert, const fs::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  if (!pkey) throw std::runtime_error("EVP_EC_gen failed");
  X509* x509 = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
  // Offsets in seconds from the system's time, not from the test clock.
  X509_gmtime_adj(X509_getm_notBefore(x509), 0);
  X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
  X509_set_pubkey(x509, pkey);
  X509_NAME* name = X509_get_subject_name(x509);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x509, name);
  // Signed last, because the signature covers the fields set above; subject and issuer are the
  // same name, and the key signs itself.
  X509_sign(x509, pkey, EVP_sha256());
  FILE* c = std::fopen(cert.c_str(), "wb");
  PEM_write_X509(c, x509);
  std::fclose(c);
  FILE* k = std::fopen(key.c_str(), "wb");
  PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(x509);
  EVP_PKEY_free(pkey);
}

}  // namespace qm::testing
