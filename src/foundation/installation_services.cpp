/*
 * Answers whether this installation still has to register, accept terms, choose a language or see
 * the tutorial, and records the outcome in the preference store. No state is held here: each
 * question reads its key anew. The account session is the second input, and signing in switches
 * off both the anonymous registration and the startup tutorial. Account terms follow the server's
 * profile, so while signed in AcceptAndSync writes the local copy only after the server has
 * answered with a profile record.
 */
#include "src/foundation/installation_services.h"

#include <array>
#include <random>

#include "engine/platform/player_prefs.h"
#include "src/foundation/text_util.h"
#include "src/foundation/unicode_text.h"

namespace qm {

namespace {

using eng::PlayerPrefs;

void StoreText(std::string_view key, std::string_view value) {
  PlayerPrefs::SetString(key, value);
  PlayerPrefs::Save();
}

void StoreFlag(std::string_view key) {
  PlayerPrefs::SetInt(key, 1);
  PlayerPrefs::Save();
}

bool IsSignedIn() { return OnlineServices::Current().IsLoggedIn(); }

// A version 4 GUID from the system's entropy source, as 32 lower-case hex digits.
std::string NewGuidHex() {
  std::random_device entropy;
  std::array<unsigned char, 16> bytes{};
  // Four draws of 32 bits fill the 16 bytes, low byte first: 0x11223344 is stored as 44 33 22 11.
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const unsigned int word = entropy();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
  }
  // The high half of byte 6 becomes 4, the GUID version, so 0xAB turns into 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become 10, the GUID variant, so 0xFF turns into 0xBF.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

}  // namespace

// ---- AnonymousUserService ----

std::string AnonymousUserService::EnsureInstallationId() {
  std::string id = InstallationId();
  // An empty text means no identifier yet; a stored one is returned untouched, so repeated calls
  // give the same identity.
  if (id.empty()) {
    id = NewGuidHex();
    StoreText(InstallationIdKey, id);
  }
  return id;
}

std::string AnonymousUserService::InstallationId() { return PlayerPrefs::GetString(InstallationIdKey); }
std::string AnonymousUserService::ShortName() { return PlayerPrefs::GetString(ShortNameKey); }
std::string AnonymousUserService::LongName() { return PlayerPrefs::GetString(LongNameKey); }
bool AnonymousUserService::IsRegistered() { return PlayerPrefs::GetInt(RegisteredKey) == 1; }
// While signed in, this and NeedsRegistration are both false; signed out, exactly one of them is
// true.
bool AnonymousUserService::IsAnonymousActive() { return !IsSignedIn() && IsRegistered(); }
bool AnonymousUserService::NeedsRegistration() { return !IsSignedIn() && !IsRegistered(); }

void AnonymousUserService::ApplyRegistration(std::string_view shortName, std::string_view longName) {
  // The names are stored as given, so a caller that wants the short name rule has to run
  // TryValidateShortName first.
  PlayerPrefs::SetString(ShortNameKey, shortName);
  PlayerPrefs::SetString(LongNameKey, longName);
  PlayerPrefs::SetInt(RegisteredKey, 1);
  PlayerPrefs::Save();
}

void AnonymousUserService::ClearRegistrationAfterMerge() {
  PlayerPrefs::SetInt(RegisteredKey, 0);
  PlayerPrefs::DeleteKey(LongNameKey);
  PlayerPrefs::Save();
}

// Drops both names but leaves the installation identifier, so EnsureInstallationId still returns
// the same one.
void AnonymousUserService::ClearRegistrationForRePrompt() {
  PlayerPrefs::SetInt(RegisteredKey, 0);
  PlayerPrefs::DeleteKey(ShortNameKey);
  PlayerPrefs::DeleteKey(LongNameKey);
  PlayerPrefs::Save();
}

bool AnonymousUserService::TryValidateShortName(std::string_view name, std::string& errorKey) {
  errorKey.clear();
  // Padding is refused under the same key as an empty name, not trimmed away: " anna" has 5 bytes
  // and trims to 4.
  if (name.empty() || TrimWhiteSpace(name).size() != name.size()) {
    errorKey = "anonymous_name.error_empty";
    return false;
  }
  // The limit counts UTF-16 units, so a character above U+FFFF costs two of the 20.
  if (Utf16Length(name) > ShortNameMaxLength) {
    errorKey = "anonymous_name.error_too_long";
    return false;
  }
  for (const char32_t c : UnicodeText::CodePoints(name)) {
    // The ASCII test has to come before the narrowing cast; without it U+2640 would be cut to 0x40
    // and pass as '@'.
    const bool extra = c < 0x80 && AllowedExtras.find(static_cast<char>(c)) != std::string_view::npos;
    if (!extra && !UnicodeText::IsLetterOrDigit(c)) {
      errorKey = "anonymous_name.error_chars";
      return false;
    }
  }
  return true;
}

// ---- DeviceAgreementService, FirstRunLanguageService, TutorialService ----

bool DeviceAgreementService::NeedsAcceptance() { return PlayerPrefs::GetString(VersionKey) != CurrentVersion; }
void DeviceAgreementService::AcceptLocally(std::string_view version) { StoreText(VersionKey, version); }

bool FirstRunLanguageService::NeedsSelection() { return PlayerPrefs::GetInt(SelectedKey) == 0; }
void FirstRunLanguageService::MarkSelected() { StoreFlag(SelectedKey); }

bool TutorialService::IsCompleted() { return PlayerPrefs::GetInt(CompletedKey) == 1; }
bool TutorialService::ShouldShowAtStartup() { return !IsSignedIn() && !IsCompleted(); }
void TutorialService::MarkCompleted() { StoreFlag(CompletedKey); }

// ---- UserAgreementService ----

bool UserAgreementService::NeedsAcceptance() {
  return IsSignedIn() && NeedsAcceptance(OnlineServices::Current().CurrentUser());
}

bool UserAgreementService::NeedsAcceptance(const std::optional<ApiUserProfileResponse>& profile) {
  if (!profile || profile->terms_version != CurrentVersion) return true;
  // Reached only with the current version in the profile, so merely asking can write to the store.
  AcceptLocally(profile->terms_version);
  return false;
}

void UserAgreementService::SyncFromProfile(const std::optional<ApiUserProfileResponse>& profile) {
  // An absent or outdated profile changes nothing, so an earlier local acceptance stays in place.
  if (profile && profile->terms_version == CurrentVersion) AcceptLocally(profile->terms_version);
}

void UserAgreementService::AcceptLocally(std::string_view version) { StoreText(VersionKey, version); }

void UserAgreementService::ClearLocalAcceptance() {
  PlayerPrefs::DeleteKey(VersionKey);
  PlayerPrefs::Save();
}

// The version is taken by value because the text must outlive the suspension at the request.
eng::Routine UserAgreementService::AcceptAndSync(std::string version, std::function<void(bool)> onComplete) {
  bool accepted = true;
  if (IsSignedIn()) {
    // Named locals, no temporaries in the awaited expression: GCC 12 mishandles those.
    std::optional<ApiResult> result;
    std::string body = ApiAcceptTermsRequest{version, false}.ToJson();
    // The callback writes into a local of this routine, which stays alive in the coroutine frame
    // while the request is awaited.
    eng::Routine request = OnlineServices::Current().PostJson(std::string(AcceptTermsPath), std::move(body),
                                                              [&result](ApiResult r) { result = std::move(r); }, true);
    co_await std::move(request);
    // No answer, a failed answer and a success whose body is no profile all end here as an empty
    // profile.
    const auto profile = result && result->Success ? ApiUserProfileResponse::FromJson(result->Body) : std::nullopt;
    accepted = profile.has_value();
    if (accepted) OnlineServices::Current().SetCurrentUser(profile);
  }
  if (accepted) AcceptLocally(version);
  if (onComplete) onComplete(accepted);
}

eng::Routine UserAgreementService::AutoAcceptSilentlyIfNeeded(std::function<void(bool)> onComplete) {
  if (NeedsAcceptance()) {
    eng::Routine accept = AcceptAndSync(std::string(CurrentVersion), std::move(onComplete));
    co_await std::move(accept);
  } else if (onComplete) {
    onComplete(true);
  }
}

}  // namespace qm
