/*
 * Turns ids and link targets into requests and answer bodies into records. Arguments are trimmed
 * first, and a blank one goes to a routine that only delivers the refusal. Otherwise the request
 * routine gets a callback wrapped by DeliverRecord together with the reader for that answer. The
 * readers keep no state and return no record for a body they cannot use.
 */
#include "src/online/share_link_apis.h"

#include <utility>

#include "src/foundation/application_settings.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/uri_text.h"
#include "src/foundation/text_util.h"
#include "src/online/api_answer.h"
#include "src/online/vestro_api_client.h"

namespace qm {

namespace {

// Taking deliver by value puts it in the coroutine frame, so it stays valid even if the routine
// runs after the caller has returned.
eng::Routine Refuse(std::function<void()> deliver) {
  deliver();
  co_return;
}

// The text form of a member: strings as they are, other values as JSON; none when absent or null.
std::optional<std::string> TextMember(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  try {
    // A number becomes its JSON text, so an id sent as 7 is read as "7".
    return MyJsonUtil::ToJson(*it);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The lambda keeps detail as a bare pointer, so it must outlive the routine; the callers pass
// string literals. An empty callback is skipped.
template <class Record>
eng::Routine RefuseBlank(std::function<void(ApiResult, std::optional<Record>)> onComplete, const char* detail) {
  return Refuse([onComplete = std::move(onComplete), detail] {
    if (onComplete) onComplete(ApiResult{false, 0, "", detail}, std::nullopt);
  });
}

}  // namespace

std::optional<GameListApi::FetchResult> GameListApi::ReadAnswer(std::string_view body) {
  std::optional<GameList> list;
  std::string error;
  const auto object = ReadAnswerObject(body);
  // The body is first tried as it stands, which also accepts a bare array of games. Only when that
  // fails is an object needed, to be patched and parsed again.
  if (!GameList::TryParse(body, list, error)) {
    if (!object) return std::nullopt;
    JsonValue patched = *object;
    // An answer like {"id":7,"games":[...]} lacks just the schema name, so it is added to a copy.
    // An object that already names a schema is left alone.
    if (!GameList::LooksLikeListObject(patched) && patched.contains("games") && !patched.contains("schema")) {
      patched["schema"] = std::string(GameApp::GameListSchema);
    }
    std::string text;
    try {
      text = MyJsonUtil::ToJson(patched);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (!GameList::TryParse(text, list, error)) return std::nullopt;
  }
  FetchResult result{std::nullopt, std::nullopt, std::move(*list)};
  if (object) {
    result.id = TextMember(*object, "id");
    result.msg = TextMember(*object, "msg");
  }
  // The answer's own message wins; the list's message fills in when that one is absent, null or
  // empty.
  if (!result.msg || result.msg->empty()) result.msg = result.list.msg;
  return result;
}

eng::Routine GameListApi::Get(std::string id, Callback onComplete) {
  const std::string trimmed = std::string(TrimWhiteSpace(id));
  if (trimmed.empty()) return RefuseBlank(std::move(onComplete), "empty id");
  return VestroAPIClient::Get("/game-lists/" + UriText::EscapeDataString(trimmed) + "?" + AppQuery(),
                              DeliverRecord(std::move(onComplete), &GameListApi::ReadAnswer), false);
}

eng::Routine UrlShortsApi::Create(std::string targetQuery,
                                  std::function<void(ApiResult, std::optional<CreateResult>)> onComplete) {
  std::string target = std::string(TrimWhiteSpace(targetQuery));
  if (target.empty()) return RefuseBlank(std::move(onComplete), "empty target");
  if (target.front() == '?') target.erase(0, 1);
  std::string body;
  try {
    // A target that cannot be written as JSON ends like a blank one: status 0, no request.
    body = MyJsonUtil::ToJson(JsonValue{{"target", target}});
  } catch (const std::exception&) {
    return RefuseBlank(std::move(onComplete), "invalid target");
  }
  return VestroAPIClient::PostJson("/url-shorts?" + AppQuery(), body,
                                   DeliverRecord(std::move(onComplete), &UrlShortsApi::ReadCreateAnswer), false);
}

eng::Routine UrlShortsApi::Get(std::string shortId,
                               std::function<void(ApiResult, std::optional<FetchResult>)> onComplete) {
  const std::string trimmed = std::string(TrimWhiteSpace(shortId));
  if (trimmed.empty()) return RefuseBlank(std::move(onComplete), "empty id");
  return VestroAPIClient::Get("/url-shorts/" + UriText::EscapeDataString(trimmed) + "?" + AppQuery(),
                              DeliverRecord(std::move(onComplete), &UrlShortsApi::ReadFetchAnswer), false);
}

std::optional<UrlShortsApi::CreateResult> UrlShortsApi::ReadCreateAnswer(std::string_view body) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  auto shortId = TextMember(*object, "short_id");
  // An empty short id counts as missing, since no link could be fetched with it.
  if (!shortId || shortId->empty()) return std::nullopt;
  return CreateResult{std::move(*shortId)};
}

std::optional<UrlShortsApi::FetchResult> UrlShortsApi::ReadFetchAnswer(std::string_view body) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  auto target = TextMember(*object, "target");
  if (!target || target->empty()) return std::nullopt;
  // The target alone makes the record; the short id may be absent.
  return FetchResult{TextMember(*object, "short_id"), std::move(*target)};
}

}  // namespace qm
