/*
 * Runs HTTP transfers on one shared libcurl multi handle without blocking the caller. Constructing
 * a request checks its URL, sets up an easy handle and joins it to the multi handle. Poll, called
 * by the frame hook or by hand, moves the transfers on, reads the completion messages and finds
 * the Transfer through the pointer stored in its easy handle; Finish then fills the result. A
 * request destroyed before that leaves the multi handle first, so curl is not left with a pointer
 * to freed memory.
 */
#include "engine/platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsLoopbackHost(const std::string& host) {
  const std::string h = Lower(host);
  if (h == "localhost" || h == "::1" || h == "[::1]") return true;
  if (h.rfind("127.", 0) != 0) return false;
  return std::all_of(h.begin(), h.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

struct CurlUrl {
  CURLU* handle = curl_url();
  ~CurlUrl() { curl_url_cleanup(handle); }
  std::string Part(CURLUPart part) const {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || !value) return {};
    // curl allocated the text, so it is copied before curl_free releases it.
    std::string text(value);
    curl_free(value);
    return text;
  }
};

}  // namespace

// curl keeps this object's address for its callbacks and reads the request body from spec during
// the transfer, so the object stays on the heap at one place until the easy handle is gone.
struct HttpRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequestSpec spec;
  HttpResult result;
  std::string received;
  bool oversize = false;
  bool done = false;
  bool running = false;  // added to the multi handle

  void Finish(CURLcode code);
};

namespace {

// The process-wide multi handle and the frame hook that advances it.
struct Multi {
  CURLM* handle = nullptr;
  std::unordered_set<HttpRequest::Transfer*> running;
  Engine* hookedEngine = nullptr;
  Subscription hook;

  Multi() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    handle = curl_multi_init();
    if (!handle) throw std::runtime_error("curl_multi_init failed");
  }

  void EnsureFrameHook() {
    Engine* engine = Engine::CurrentOrNull();
    // The hook is made anew when the current engine changes or the subscription has ended; with no
    // engine, progress depends on direct calls to Poll.
    if (!engine || (engine == hookedEngine && hook.connected())) return;
    hookedEngine = engine;
    hook = engine->AddPhaseHook(FramePhase::Input, [] { HttpClient::Poll(); });
  }
};

Multi& TheMulti() {
  static Multi multi;
  return multi;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpRequest::Transfer*>(user);
  const size_t bytes = size * count;
  // The chunk is refused whole: with a cap of 10 and 8 bytes held, 2 more fit, but 3 make 11 and
  // end the transfer.
  if (transfer->received.size() + bytes > transfer->spec.maxResponseBytes) {
    transfer->oversize = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->received.append(data, bytes);
  return bytes;
}

}  // namespace

void HttpRequest::Transfer::Finish(CURLcode code) {
  done = true;
  // An HTTP error such as 404 also comes here as CURLE_OK, because CURLOPT_FAILONERROR is not set.
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.transportOk = true;
    result.status = status;
    result.body = std::move(received);
  } else {
    result.error = oversize ? "response body larger than " + std::to_string(spec.maxResponseBytes) + " bytes"
                            : std::string(curl_easy_strerror(code));
  }
  received.clear();
}

HttpRequest::HttpRequest(HttpRequestSpec spec) : transfer_(std::make_unique<Transfer>()) {
  Transfer& t = *transfer_;
  t.spec = std::move(spec);
  if (!HttpClient::IsAllowedUrl(t.spec.url)) {
    t.done = true;
    t.result.error = "refused address (https only; plain http to loopback only)";
    return;
  }
  // Must come before curl_easy_init, since the first call runs curl_global_init.
  Multi& multi = TheMulti();
  t.easy = curl_easy_init();
  if (!t.easy) {
    t.done = true;
    t.result.error = "curl_easy_init failed";
    return;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.spec.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // curl takes 0 as its default connect timeout and, for the whole transfer, as no limit, so both
  // values are raised to at least 1.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, t.spec.connectTimeoutSeconds)));
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, t.spec.timeoutSeconds)));
  // Stops a response whose declared length is over the cap; WriteBody counts the bytes that
  // arrive, which covers bodies of undeclared length.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.spec.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  if (t.spec.method != "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.spec.method.c_str());
  if (!t.spec.body.empty()) {
    // curl does not copy POSTFIELDS, hence the pointer into t.spec; the explicit size lets the
    // body contain zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.spec.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.spec.body.size()));
  } else if (t.spec.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
  }
  // No "Expect: 100-continue" pause before larger bodies.
  t.headers = curl_slist_append(t.headers, "Expect:");
  for (const auto& [name, value] : t.spec.headers) {
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  if (curl_multi_add_handle(multi.handle, e) != CURLM_OK) {
    t.done = true;
    t.result.error = "curl_multi_add_handle failed";
    return;
  }
  t.running = true;
  multi.running.insert(&t);
  multi.EnsureFrameHook();
}

HttpRequest::~HttpRequest() {
  Transfer& t = *transfer_;
  if (t.running) {
    Multi& multi = TheMulti();
    curl_multi_remove_handle(multi.handle, t.easy);
    multi.running.erase(&t);
  }
  // The easy handle goes before the header list it still points to.
  if (t.easy) curl_easy_cleanup(t.easy);
  curl_slist_free_all(t.headers);
}

bool HttpRequest::IsDone() const { return transfer_->done; }

const HttpResult& HttpRequest::Result() const { return transfer_->result; }

void HttpClient::Poll() {
  Multi& multi = TheMulti();
  if (multi.running.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(multi.handle, &stillRunning);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.handle, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* privateData = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
    auto* transfer = reinterpret_cast<HttpRequest::Transfer*>(privateData);
    // Read before the handle is removed, because that call invalidates the message.
    const CURLcode code = message->data.result;
    curl_multi_remove_handle(multi.handle, message->easy_handle);
    if (!transfer) continue;
    transfer->running = false;
    multi.running.erase(transfer);
    transfer->Finish(code);
  }
}

int HttpClient::RunningCount() { return static_cast<int>(TheMulti().running.size()); }

bool HttpClient::IsAllowedUrl(std::string_view url) {
  CurlUrl parsed;
  if (!parsed.handle || curl_url_set(parsed.handle, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return false;
  }
  const std::string scheme = Lower(parsed.Part(CURLUPART_SCHEME));
  if (scheme == "https") return true;
  return scheme == "http" && IsLoopbackHost(parsed.Part(CURLUPART_HOST));
}

}  // namespace eng
