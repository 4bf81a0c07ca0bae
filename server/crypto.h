#pragma once

// Secrets: random tokens, their digests, password hashes. Only digests and hashes are stored.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::server {

// Must run once before any other call here; safe to call again.
void InitCrypto();

// A token of `bytes` random bytes as unpadded base64url.
std::string RandomToken(size_t bytes = 32);
// `length` random characters of [0-9A-Za-z].
std::string RandomBase62(size_t length);
uint64_t RandomU64();

// The SHA-256 digest of the text, as 32 raw bytes in a string.
std::string Sha256(std::string_view text);
// Unpadded base64url of raw bytes.
std::string Base64Url(std::string_view bytes);

// Cost of Argon2id; tests choose the minimum, the program the interactive level.
struct PasswordCost {
  unsigned long long ops;
  size_t memBytes;
  static PasswordCost Interactive();
  static PasswordCost Minimum();
};

// The encoded Argon2id hash (algorithm, cost and salt inside); empty when hashing failed.
std::string HashPassword(std::string_view password, const PasswordCost& cost);
bool VerifyPassword(std::string_view encodedHash, std::string_view password);

}  // namespace qm::server
