/*
 * Wraps libsodium for random tokens, digests and password hashes. Tokens are random bytes put
 * through the URL-safe base64 encoder, and password hashes are self-describing strings, so
 * checking one needs only that string and the password.
 */
#include "server/crypto.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace qm::server {

void InitCrypto() {
  // sodium_init returns 1 when the library was already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string Base64Url(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The length macro counts the closing NUL, which lets the result be read as a C string below; 32
  // bytes give 43 characters.
  std::vector<char> out(sodium_base64_ENCODED_LEN(bytes.size(), variant));
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  return std::string(out.data());
}

std::string RandomToken(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return Base64Url(raw);
}

std::string RandomBase62(size_t length) {
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out;
  out.reserve(length);
  // randombytes_uniform avoids the bias of a byte taken modulo 62, since 256 is not a multiple of
  // 62.
  for (size_t i = 0; i < length; ++i) out.push_back(kAlphabet[randombytes_uniform(62)]);
  return out;
}

uint64_t RandomU64() {
  uint64_t value = 0;
  randombytes_buf(&value, sizeof value);
  return value;
}

std::string Sha256(std::string_view text) {
  std::string digest(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return digest;
}

PasswordCost PasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string HashPassword(std::string_view password, const PasswordCost& cost) {
  char out[crypto_pwhash_STRBYTES];
  // Fails when, for example, the memory for the chosen cost cannot be had, so callers must check
  // for an empty result.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memBytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return {};
  }
  return std::string(out);
}

bool VerifyPassword(std::string_view encodedHash, std::string_view password) {
  // An encoded hash and its NUL fit in crypto_pwhash_STRBYTES, so longer text cannot be one. The
  // copy below supplies the NUL that a string_view does not promise.
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string hash(encodedHash);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace qm::server
