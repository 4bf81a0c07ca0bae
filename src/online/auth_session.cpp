/*
 * Holds the player's session in one shared object and mirrors what must outlast a run into
 * PlayerPrefs. The access token stays in memory only; the refresh token and the saved password are
 * sealed through KeyStore, while the profile is stored as JSON so that an offline session can be
 * rebuilt from it. The saved login of StayLoggedInStorage has its own keys, and AuthSession::Clear
 * leaves it in place.
 */
#include "src/online/auth_session.h"

#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/online/user_offline_prefs_cache.h"

namespace qm {

namespace {

constexpr const char* RefreshTokenKey = "AUTH_REFRESH_TOKEN";
constexpr const char* LocalProfileKey = "AUTH_LOCAL_PROFILE";
constexpr const char* OfflineSessionKey = "AUTH_OFFLINE_SESSION";
constexpr const char* PendingLocalImportKey = "AUTH_PENDING_LOCAL_IMPORT";
constexpr const char* StayLoggedInKey = "STAY_LOGGED_IN";
constexpr const char* SavedLoginKey = "AUTH_SAVED_LOGIN";
constexpr const char* SavedPasswordKey = "AUTH_SAVED_PASSWORD";

std::optional<ApiUserProfileResponse> ReadStoredProfile() {
  const std::string json = eng::PlayerPrefs::GetString(LocalProfileKey);
  if (json.empty()) return std::nullopt;
  auto profile = ApiUserProfileResponse::FromJson(json);
  // A profile without a positive id counts as absent, so it cannot start an offline session.
  if (!profile || profile->id <= 0) return std::nullopt;
  return profile;
}

}  // namespace

// Returns none both for a missing value and for one that cannot be unsealed, but only the second
// is logged, by key name and without the secret. The key also goes to KeyStore, so a value has to
// be read under the name it was written with.
std::optional<std::string> ReadProtectedPref(const std::string& key) {
  if (!eng::PlayerPrefs::HasKey(key)) return std::nullopt;
  auto secret = eng::KeyStore::Unprotect(key, eng::PlayerPrefs::GetString(key));
  if (!secret) eng::Log::Warning("AuthSession: stored " + key + " cannot be read; treated as absent");
  return secret;
}

void WriteProtectedPref(const std::string& key, const std::string& secret) {
  if (const auto sealed = eng::KeyStore::Protect(key, secret)) {
    eng::PlayerPrefs::SetString(key, *sealed);
  } else {
    eng::Log::Error("AuthSession: no key to protect " + key + "; it is not stored");
    // The old value is removed as well, so a failed write leaves neither plain text nor an
    // outdated secret behind. Saving is left to the caller.
    eng::PlayerPrefs::DeleteKey(key);
  }
}

AuthSession& AuthSession::Instance() {
  static AuthSession instance;
  return instance;
}

// Assigns over the existing object, so references to it stay valid; stored preferences are not
// touched.
void AuthSession::ResetForTests() { Instance() = AuthSession(); }

bool AuthSession::IsLoggedIn() const {
  // An empty access token counts as none, and the offline flag counts only together with a
  // profile.
  return (accessToken_ && !accessToken_->empty()) || (isOfflineSession_ && currentUser_.has_value());
}

bool AuthSession::PendingLocalImport() const { return eng::PlayerPrefs::GetInt(PendingLocalImportKey, 0) == 1; }

void AuthSession::SetPendingLocalImport(bool pending) {
  eng::PlayerPrefs::SetInt(PendingLocalImportKey, pending ? 1 : 0);
  eng::PlayerPrefs::Save();
}

void AuthSession::SetTokens(std::optional<std::string> accessToken, std::optional<std::string> refreshToken,
                            bool persistSession) {
  accessToken_ = std::move(accessToken);
  refreshToken_ = std::move(refreshToken);
  if (persistSession) {
    PersistRefreshToken();
  } else {
    // Not persisting also removes a token stored by an earlier session; the new one still works
    // from memory during this run.
    eng::PlayerPrefs::DeleteKey(RefreshTokenKey);
    eng::PlayerPrefs::Save();
  }
}

void AuthSession::PersistRefreshToken() {
  if (!refreshToken_ || refreshToken_->empty()) {
    eng::PlayerPrefs::DeleteKey(RefreshTokenKey);
  } else {
    WriteProtectedPref(RefreshTokenKey, *refreshToken_);
  }
  eng::PlayerPrefs::Save();
}

void AuthSession::SetCurrentUser(std::optional<ApiUserProfileResponse> user) {
  currentUser_ = std::move(user);
  // Runs after the assignment so that it sees the new user, or none after a logout.
  UserAgreementService::SyncFromProfile(currentUser_);
  if (currentUser_) {
    eng::PlayerPrefs::SetString(LocalProfileKey, currentUser_->ToJson());
  } else {
    eng::PlayerPrefs::DeleteKey(LocalProfileKey);
  }
  eng::PlayerPrefs::Save();
}

void AuthSession::EnterOfflineSession() {
  auto profile = ReadStoredProfile();
  // Without a usable stored profile nothing changes, not even the access token.
  if (!profile) return;
  currentUser_ = std::move(profile);
  // From here IsLoggedIn rests on the offline flag and the profile. The refresh token is kept.
  accessToken_.reset();
  isOfflineSession_ = true;
  eng::PlayerPrefs::SetInt(OfflineSessionKey, 1);
  eng::PlayerPrefs::Save();
}

// The profile stays in currentUser_, but without an access token IsLoggedIn is false from here on.
void AuthSession::ExitOfflineSession() {
  isOfflineSession_ = false;
  eng::PlayerPrefs::DeleteKey(OfflineSessionKey);
  eng::PlayerPrefs::Save();
}

void AuthSession::LoadOfflineSessionIfNeeded() {
  // Restores only a session that EnterOfflineSession recorded, and writes nothing back.
  if (eng::PlayerPrefs::GetInt(OfflineSessionKey, 0) != 1) return;
  auto profile = ReadStoredProfile();
  if (!profile) return;
  currentUser_ = std::move(profile);
  isOfflineSession_ = true;
}

void AuthSession::LoadPersistedRefreshToken() {
  if (auto stored = ReadProtectedPref(RefreshTokenKey)) {
    refreshToken_ = std::move(stored);
  } else if (!refreshToken_) {
    // A failed read does not replace a token already in memory. With none there, an empty text is
    // set, so refreshToken_ holds a value after this call.
    refreshToken_ = std::string();
  }
}

void AuthSession::Clear() {
  // Taken before the reset below, which would lose the id needed to clear that user's offline
  // cache; 0 stands for no user.
  const int32_t userId = currentUser_ ? currentUser_->id : 0;
  accessToken_.reset();
  refreshToken_.reset();
  currentUser_.reset();
  isOfflineSession_ = false;
  eng::PlayerPrefs::DeleteKey(RefreshTokenKey);
  eng::PlayerPrefs::DeleteKey(LocalProfileKey);
  eng::PlayerPrefs::DeleteKey(OfflineSessionKey);
  eng::PlayerPrefs::Save();
  if (userId > 0) UserOfflinePrefsCache::Clear(userId);
}

bool StayLoggedInStorage::IsEnabled() { return eng::PlayerPrefs::GetInt(StayLoggedInKey, 0) == 1; }

void StayLoggedInStorage::Save(const std::string& login, const std::string& password) {
  eng::PlayerPrefs::SetInt(StayLoggedInKey, 1);
  eng::PlayerPrefs::SetString(SavedLoginKey, login);
  // If the password cannot be sealed, the switch and the login are still stored, and TryLoad then
  // returns false.
  WriteProtectedPref(SavedPasswordKey, password);
  eng::PlayerPrefs::Save();
}

bool StayLoggedInStorage::TryLoad(std::string& login, std::string& password) {
  login.clear();
  password.clear();
  if (!IsEnabled()) return false;
  login = eng::PlayerPrefs::GetString(SavedLoginKey);
  password = ReadProtectedPref(SavedPasswordKey).value_or(std::string());
  // On false, login may still be filled when only the password is missing, so the return value
  // decides whether the pair is usable.
  return !login.empty() && !password.empty();
}

void StayLoggedInStorage::Clear() {
  eng::PlayerPrefs::DeleteKey(StayLoggedInKey);
  eng::PlayerPrefs::DeleteKey(SavedLoginKey);
  eng::PlayerPrefs::DeleteKey(SavedPasswordKey);
  eng::PlayerPrefs::Save();
}

}  // namespace qm
