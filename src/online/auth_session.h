#pragma once

// The one account session: tokens, profile and whether the account is used offline from its stored
// profile; and the remembered login. The refresh token and the remembered password reach the
// preference store only protected by the key store; a value that does not decrypt counts as absent.

#include <optional>
#include <string>

#include "src/foundation/online_services.h"

namespace qm {

class AuthSession {
 public:
  static AuthSession& Instance();
  // Tests: an empty session again (the store is not touched).
  static void ResetForTests();

  bool IsLoggedIn() const;
  const std::optional<std::string>& AccessToken() const { return accessToken_; }
  const std::optional<std::string>& RefreshToken() const { return refreshToken_; }
  const std::optional<ApiUserProfileResponse>& CurrentUser() const { return currentUser_; }
  bool IsOfflineSession() const { return isOfflineSession_; }

  bool PendingLocalImport() const;
  void SetPendingLocalImport(bool pending);

  void SetTokens(std::optional<std::string> accessToken, std::optional<std::string> refreshToken, bool persistSession);
  void SetCurrentUser(std::optional<ApiUserProfileResponse> user);
  void EnterOfflineSession();
  void ExitOfflineSession();
  void LoadOfflineSessionIfNeeded();
  void LoadPersistedRefreshToken();
  void PersistRefreshToken();
  void Clear();

 private:
  std::optional<std::string> accessToken_;
  std::optional<std::string> refreshToken_;
  std::optional<ApiUserProfileResponse> currentUser_;
  bool isOfflineSession_ = false;
};

class StayLoggedInStorage {
 public:
  static bool IsEnabled();
  static void Save(const std::string& login, const std::string& password);
  static bool TryLoad(std::string& login, std::string& password);
  static void Clear();
};

// A secret under a preference key, protected by the key store; none when absent or unreadable.
std::optional<std::string> ReadProtectedPref(const std::string& key);
// Stores the secret protected; when it cannot be protected the key is deleted instead.
void WriteProtectedPref(const std::string& key, const std::string& secret);

}  // namespace qm
