/*
 * Supplies the app query and lets a coroutine wait for a client call and find its outcome in a
 * shared result.
 */
#include "src/online/api_answer.h"

#include "src/foundation/application_settings.h"
#include "src/foundation/uri_text.h"
#include "src/online/vestro_api_client.h"

namespace qm {

std::string AppQuery() { return "app=" + UriText::EscapeDataString(ApplicationSettings::AppCode); }

eng::Routine SendForResult(std::string method, std::string path, std::string body, bool useAuth,
                           std::shared_ptr<ApiResult> result) {
  // The callback holds its own share of `result`, so the target exists whenever the answer
  // arrives.
  auto keep = [result](ApiResult r) { *result = std::move(r); };
  if (method == "GET") {
    co_await VestroAPIClient::Get(std::move(path), keep, useAuth);
  } else if (method == "PUT") {
    co_await VestroAPIClient::PutJson(std::move(path), std::move(body), keep, useAuth);
  } else if (method == "PATCH") {
    co_await VestroAPIClient::PatchJson(std::move(path), std::move(body), keep, useAuth);
  } else if (method == "DELETE") {
    // A method name matching none of the four compared here is sent as a POST.
    co_await VestroAPIClient::Delete(std::move(path), keep, useAuth);
  } else {
    co_await VestroAPIClient::PostJson(std::move(path), std::move(body), keep, useAuth);
  }
}

}  // namespace qm
