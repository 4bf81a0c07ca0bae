/*
 * Builds the requests for a player without an account and turns the answers into records. Each
 * call joins a path with the app query, puts the installation id into the escaped query (for the
 * fetch) or a JSON body (for the rest), and wraps the caller's callback with Deliver, which reads
 * a successful body through the record's own FromJson. The last argument to the client asks for
 * the account's token; only Merge passes true.
 */
#include "src/online/anonymous_user_api.h"

#include <utility>

#include "src/online/api_answer.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/uri_text.h"
#include "src/online/vestro_api_client.h"

namespace qm {

namespace {

// A missing member, a fraction such as 9.5 and a text such as "9" all read as 0, so a caller
// cannot tell them from a real 0.
int64_t Int64Member(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// Record is deduced from the callback's second parameter, so the callback type alone picks which
// FromJson reads the body.
template <class Record>
std::function<void(ApiResult)> Deliver(std::function<void(ApiResult, std::optional<Record>)> onComplete) {
  return DeliverRecord(std::move(onComplete), [](std::string_view body) { return Record::FromJson(body); });
}

}  // namespace

std::optional<ApiAnonymousUserResponse> ApiAnonymousUserResponse::FromJson(std::string_view json) {
  const auto object = ReadAnswerObject(json);
  if (!object) return std::nullopt;
  ApiAnonymousUserResponse user;
  user.installation_id = StringMember(*object, "installation_id");
  user.short_name = StringMember(*object, "short_name");
  user.long_name = StringMember(*object, "long_name");
  user.total_score = Int64Member(*object, "total_score");
  user.last_activity_at = StringMember(*object, "last_activity_at");
  return user;
}

std::optional<ApiUserPrefsResponse> ApiUserPrefsResponse::FromJson(std::string_view json) {
  const auto object = ReadAnswerObject(json);
  if (!object) return std::nullopt;
  ApiUserPrefsResponse prefs;
  prefs.game_settings = StringMember(*object, "game_settings");
  prefs.user_games = StringMember(*object, "user_games");
  prefs.total_score = Int64Member(*object, "total_score");
  prefs.local_import_done = BoolMember(*object, "local_import_done");
  return prefs;
}

eng::Routine AnonymousUserApi::Register(std::string installationId, std::string shortName, UserCallback onComplete) {
  const std::string body =
      MyJsonUtil::ToJson(JsonValue{{"installation_id", installationId}, {"short_name", shortName}});
  return VestroAPIClient::PostJson("/anonymous/register?" + AppQuery(), body, Deliver(std::move(onComplete)), false);
}

eng::Routine AnonymousUserApi::GetMe(std::string installationId, UserCallback onComplete) {
  // The id is escaped because a raw '&' or '=' in it would break up the query; AppQuery arrives
  // already escaped.
  const std::string path =
      "/anonymous/me?installation_id=" + UriText::EscapeDataString(installationId) + "&" + AppQuery();
  return VestroAPIClient::Get(path, Deliver(std::move(onComplete)), false);
}

eng::Routine AnonymousUserApi::PutScore(std::string installationId, int64_t totalScore, UserCallback onComplete) {
  const std::string body = MyJsonUtil::ToJson(
      JsonValue{{"installation_id", installationId}, {"total_score", totalScore < 0 ? 0 : totalScore}});
  return VestroAPIClient::PutJson("/anonymous/me/score?" + AppQuery(), body, Deliver(std::move(onComplete)), false);
}

eng::Routine AnonymousUserApi::Merge(std::string installationId, PrefsCallback onComplete) {
  return VestroAPIClient::PostJson("/anonymous/merge?" + AppQuery(), MyJsonUtil::ToJson(JsonValue{{"installation_id", installationId}}),
                                   Deliver(std::move(onComplete)), true);
}

}  // namespace qm
