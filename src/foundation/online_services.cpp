/*
 * Turns server answers into typed records and supplies the base behaviour of the online seam for a
 * device without a server. Answer text passes through ReadAnswerObject first; the member readers
 * then pick out single values and fall back to a default instead of failing. The request routines
 * send nothing: they report a failure through their callback and end. The one state changed here
 * is the current user, which SetCurrentUser keeps in step with the agreement service and the
 * stored profile.
 */
#include "src/foundation/online_services.h"

#include "engine/platform/player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/my_json_util.h"

namespace qm {

namespace {

// Contains co_return so that it is a coroutine. The restore methods merely return its routine and
// are not coroutines themselves, so their UserConf reference is not kept in a coroutine frame.
eng::Routine EndAtOnce() { co_return; }

}  // namespace

std::optional<JsonValue> ReadAnswerObject(std::string_view body) {
  try {
    return MyJsonUtil::FromJson(body);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

std::string StringMember(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BoolMember(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

int32_t Int32Member(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return 0;
  // Read as 64 bits first so the range can be tested before narrowing: 3000000000 gives 0 instead
  // of a wrapped negative number. A value written as 5.0 is not an integer to the JSON library and
  // gives 0 too.
  const auto value = it->get<int64_t>();
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

std::optional<ApiUserProfileResponse> ApiUserProfileResponse::FromJson(std::string_view json) {
  const auto object = ReadAnswerObject(json);
  if (!object) return std::nullopt;
  ApiUserProfileResponse profile;
  profile.id = Int32Member(*object, "id");
  profile.username = StringMember(*object, "username");
  profile.email = StringMember(*object, "email");
  profile.pending_email = StringMember(*object, "pending_email");
  profile.email_verified = BoolMember(*object, "email_verified");
  profile.auth_provider = StringMember(*object, "auth_provider");
  profile.terms_version = StringMember(*object, "terms_version");
  profile.terms_accepted_at = StringMember(*object, "terms_accepted_at");
  profile.newsletter_opt_in = BoolMember(*object, "newsletter_opt_in");
  return profile;
}

std::string ApiUserProfileResponse::ToJson() const {
  JsonValue object = JsonValue::object();
  object["id"] = id;
  object["username"] = username;
  object["email"] = email;
  object["pending_email"] = pending_email;
  object["email_verified"] = email_verified;
  object["auth_provider"] = auth_provider;
  object["terms_version"] = terms_version;
  object["terms_accepted_at"] = terms_accepted_at;
  object["newsletter_opt_in"] = newsletter_opt_in;
  return MyJsonUtil::ToJson(object);
}

std::string ApiAcceptTermsRequest::ToJson() const {
  JsonValue object = JsonValue::object();
  object["terms_version"] = terms_version;
  object["newsletter_opt_in"] = newsletter_opt_in;
  return MyJsonUtil::ToJson(object);
}

void OnlineServices::SetCurrentUser(std::optional<ApiUserProfileResponse> profile) {
  // The member is set first because both later steps read it; `profile` has been moved from and
  // must not be used below this line.
  currentUser_ = std::move(profile);
  UserAgreementService::SyncFromProfile(currentUser_);
  if (currentUser_) {
    eng::PlayerPrefs::SetString("AUTH_LOCAL_PROFILE", currentUser_->ToJson());
  } else {
    // Clearing the user removes the key as well, so no profile of the previous user stays in the
    // preferences.
    eng::PlayerPrefs::DeleteKey("AUTH_LOCAL_PROFILE");
  }
  eng::PlayerPrefs::Save();
}

eng::Routine OnlineServices::PostJson(std::string, std::string, std::function<void(ApiResult)> onComplete, bool) {
  // The callback may be empty, and calling an empty std::function would throw. Status 0 marks that
  // no answer arrived.
  if (onComplete) onComplete(ApiResult{false, 0, "", "offline"});
  co_return;
}

eng::Routine OnlineServices::PutScore(std::string, int64_t, std::function<void(ApiResult, bool)> onComplete) {
  if (onComplete) onComplete(ApiResult{false, 0, "", "offline"}, false);
  co_return;
}

namespace {
// Tells a caller's empty argument apart from the missing server: "" gives "empty id", while "abc"
// gives "offline". Both are failures with status 0.
ApiResult NoServer(std::string_view id) { return ApiResult{false, 0, "", id.empty() ? "empty id" : "offline"}; }
}  // namespace

eng::Routine OnlineServices::GetMe(std::string installationId,
                                   std::function<void(ApiResult, std::optional<AnonymousProfile>)> onComplete) {
  // The parameters are taken by value because a coroutine copies them into its frame, where they
  // do not depend on the caller's variables.
  if (onComplete) onComplete(NoServer(installationId), std::nullopt);
  co_return;
}

eng::Routine OnlineServices::GetUrlShort(std::string id, std::function<void(ApiResult, std::string)> onComplete) {
  if (onComplete) onComplete(NoServer(id), "");
  co_return;
}

eng::Routine OnlineServices::CreateUrlShort(std::string target, std::function<void(ApiResult, std::string)> onComplete) {
  if (onComplete) onComplete(NoServer(target), "");
  co_return;
}

eng::Routine OnlineServices::GetGameList(std::string id, std::function<void(ApiResult, std::string)> onComplete) {
  if (onComplete) onComplete(NoServer(id), "");
  co_return;
}

eng::Routine OnlineServices::TrySilentRestoreRoutine(UserConf&) { return EndAtOnce(); }

eng::Routine OnlineServices::TryRestoreOnlineSessionRoutine(UserConf&) { return EndAtOnce(); }


}  // namespace qm
