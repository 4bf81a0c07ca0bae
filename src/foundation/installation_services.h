#pragma once

// Facts of this installation kept in the preference store: the anonymous online identity, the
// accepted device agreement and account terms, the first-run language choice and the tutorial.
// A missing key reads as the empty text or 0; every write is saved at once; nothing throws.
// "Signed in" is the account session's IsLoggedIn (OnlineServices).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"

namespace qm {

class AnonymousUserService {
 public:
  static constexpr std::size_t ShortNameMaxLength = 20;  // UTF-16 units
  static constexpr std::string_view AllowedExtras = "_-@.";

  static constexpr std::string_view InstallationIdKey = "ANONYMOUS_INSTALLATION_ID";
  static constexpr std::string_view ShortNameKey = "ANONYMOUS_SHORT_NAME";
  static constexpr std::string_view LongNameKey = "ANONYMOUS_LONG_NAME";
  static constexpr std::string_view RegisteredKey = "ANONYMOUS_REGISTERED";

  // The stored identifier; made (32 lower-case hex digits of a random GUID), stored and saved first
  // when none is stored.
  static std::string EnsureInstallationId();
  static std::string InstallationId();
  static std::string ShortName();
  static std::string LongName();
  static bool IsRegistered();
  static bool IsAnonymousActive();
  static bool NeedsRegistration();
  static void ApplyRegistration(std::string_view shortName, std::string_view longName);
  // Unregisters and forgets the long name; the short name stays for a later registration.
  static void ClearRegistrationAfterMerge();
  static void ClearRegistrationForRePrompt();

  // On refusal `errorKey` is "anonymous_name.error_empty", "anonymous_name.error_too_long" or
  // "anonymous_name.error_chars"; it is cleared first.
  static bool TryValidateShortName(std::string_view name, std::string& errorKey);
};

class DeviceAgreementService {
 public:
  static constexpr std::string_view CurrentVersion = "2.0";
  static constexpr std::string_view VersionKey = "DEVICE_AGREEMENT_VERSION";

  static bool NeedsAcceptance();
  static void AcceptLocally(std::string_view version);
};

class FirstRunLanguageService {
 public:
  static constexpr std::string_view SelectedKey = "DEVICE_LANGUAGE_SELECTED";

  static bool NeedsSelection();
  static void MarkSelected();
};

class TutorialService {
 public:
  static constexpr std::string_view CompletedKey = "TUTORIAL_COMPLETED";

  static bool IsCompleted();
  static bool ShouldShowAtStartup();
  static void MarkCompleted();
};

class UserAgreementService {
 public:
  static constexpr std::string_view CurrentVersion = "1.0";
  static constexpr std::string_view VersionKey = "USER_AGREEMENT_VERSION";
  static constexpr std::string_view AcceptTermsPath = "/users/me/accept-terms";

  // False when not signed in; else the question for the session's current profile.
  static bool NeedsAcceptance();
  // True for no profile or one whose terms version is not exactly the current one; otherwise the
  // acceptance is recorded and the answer is false.
  static bool NeedsAcceptance(const std::optional<ApiUserProfileResponse>& profile);
  static void SyncFromProfile(const std::optional<ApiUserProfileResponse>& profile);
  static void AcceptLocally(std::string_view version);
  static void ClearLocalAcceptance();

  // Routine: records the acceptance and, when signed in, reports it to the server first; calls
  // `onComplete` (when given) with whether it was accepted. A failed request, or a success answer
  // that is not a profile record, stores nothing and reports false.
  static eng::Routine AcceptAndSync(std::string version, std::function<void(bool)> onComplete);
  // Routine: AcceptAndSync with the current version when NeedsAcceptance(), else onComplete(true).
  static eng::Routine AutoAcceptSilentlyIfNeeded(std::function<void(bool)> onComplete);
};

}  // namespace qm
