#pragma once

// Secrets at rest: AES-256-GCM under a per-install key kept in the data folder ("keystore.key",
// mode 0600). Protect gives text that is safe to put in the preference store; Unprotect gives the
// secret back only for text this install protected under the same purpose (the preference key),
// so a tampered, foreign or moved value reads as absent.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class KeyStore {
 public:
  // None when no key could be read or made (the secret must then not be stored at all).
  static std::optional<std::string> Protect(std::string_view purpose, std::string_view secret);
  static std::optional<std::string> Unprotect(std::string_view purpose, std::string_view stored);

  static std::filesystem::path KeyFilePath();
  // Forgets the key held in memory; the next use reads the key file again.
  static void Reset();
};

}  // namespace eng
