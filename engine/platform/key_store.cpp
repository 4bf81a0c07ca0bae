/*
 * Turns secrets into printable text and back with authenticated encryption. Protect and Unprotect
 * both get their key from TheKey, which serves it from a cache, else from the key file, else makes
 * a new random one. Protect lays out nonce, ciphertext and tag in one buffer and encodes it behind
 * a prefix; Unprotect takes the same layout apart, so the two must change together. The purpose is
 * authenticated but not stored, so the caller has to supply the same one again.
 */
#include "engine/platform/key_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace eng {

namespace {

constexpr size_t KeyBytes = 32;
// This is OpenSSL's default nonce length for GCM, which is why neither cipher setup sets one;
// another size would need that extra call in both.
constexpr size_t NonceBytes = 12;
constexpr size_t TagBytes = 16;
constexpr std::string_view Prefix = "qk1:";

using Key = std::array<unsigned char, KeyBytes>;

struct CachedKey {
  std::filesystem::path path;
  std::optional<Key> key;
};

CachedKey& Cache() {
  static CachedKey cache;
  return cache;
}

std::optional<Key> ReadKeyFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  Key key{};
  // One byte more than a key, so that a longer file shows: it gives a total of 33, which the
  // length check rejects.
  std::array<unsigned char, KeyBytes + 1> buffer{};
  size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (total == buffer.size()) break;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  if (total != KeyBytes) return std::nullopt;
  std::copy_n(buffer.begin(), KeyBytes, key.begin());
  return key;
}

std::optional<Key> CreateKeyFile(const std::filesystem::path& path) {
  Key key{};
  // Drawn before the old file is removed, so a failure here leaves that file in place.
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  // O_EXCL makes the open fail if the path exists, hence the removal first.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    std::filesystem::remove(path, ec);
    return std::nullopt;
  }
  return key;
}

// The reference points into the cache, so Reset empties what it refers to. A failure is not
// remembered: with no key held, the next call tries the file again.
const std::optional<Key>& TheKey() {
  CachedKey& cache = Cache();
  const std::filesystem::path path = KeyStore::KeyFilePath();
  if (cache.key && cache.path == path) return cache.key;
  cache.path = path;
  cache.key = ReadKeyFile(path);
  if (!cache.key) {
    // A missing or damaged key file: secrets protected under it are lost either way.
    if (std::filesystem::exists(path)) Log::Warning("KeyStore: unreadable key file replaced; stored secrets are void");
    cache.key = CreateKeyFile(path);
    if (!cache.key) Log::Error("KeyStore: cannot create the key file " + path.string());
  }
  return cache.key;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  // Four characters for every three bytes begun: 28 bytes give 4 * (30 / 3) = 40.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 64 * 1024) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t length = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as decoded bytes: 40 characters ending in "==" give 30, and the
  // two steps here bring that back to 28.
  if (text.back() == '=') --length;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --length;
  out.resize(length);
  return out;
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

std::filesystem::path KeyStore::KeyFilePath() { return Application::persistentDataPath() / "keystore.key"; }

void KeyStore::Reset() { Cache() = CachedKey{}; }

std::optional<std::string> KeyStore::Protect(std::string_view purpose, std::string_view secret) {
  const std::optional<Key>& key = TheKey();
  if (!key) return std::nullopt;
  // For a 5-byte secret this is 33 bytes: nonce at 0, ciphertext at 12, tag at 17.
  std::vector<unsigned char> sealed(NonceBytes + secret.size() + TagBytes);
  unsigned char* nonce = sealed.data();
  unsigned char* cipherText = nonce + NonceBytes;
  unsigned char* tag = cipherText + secret.size();
  // GCM must not reuse a nonce under one key, so every call draws a new one, and equal secrets
  // give different texts.
  if (RAND_bytes(nonce, static_cast<int>(NonceBytes)) != 1) return std::nullopt;
  CipherContext c;
  int length = 0;
  // The order is fixed: the purpose goes in first, with a null output, then the secret, and the
  // tag can be read only after the final step.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(purpose.data()),
                        static_cast<int>(purpose.size())) != 1 ||
      EVP_EncryptUpdate(c.ctx, cipherText, &length, reinterpret_cast<const unsigned char*>(secret.data()),
                        static_cast<int>(secret.size())) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, cipherText + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagBytes), tag) != 1) {
    return std::nullopt;
  }
  return std::string(Prefix) + Base64Encode(sealed);
}

std::optional<std::string> KeyStore::Unprotect(std::string_view purpose, std::string_view stored) {
  if (stored.substr(0, Prefix.size()) != Prefix) return std::nullopt;
  const auto sealed = Base64Decode(stored.substr(Prefix.size()));
  // Keeps the subtraction below from wrapping; exactly 28 bytes is a sealed empty secret.
  if (!sealed || sealed->size() < NonceBytes + TagBytes) return std::nullopt;
  const std::optional<Key>& key = TheKey();
  if (!key) return std::nullopt;
  const size_t textBytes = sealed->size() - NonceBytes - TagBytes;
  const unsigned char* nonce = sealed->data();
  const unsigned char* cipherText = nonce + NonceBytes;
  std::array<unsigned char, TagBytes> tag{};
  std::copy_n(cipherText + textBytes, TagBytes, tag.begin());
  std::string secret(textBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(secret.data());
  CipherContext c;
  int length = 0;
  // The update writes plaintext before it is verified; the final step compares the tag, so the
  // secret is returned only after that succeeds. A different purpose, key or byte fails there.
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(purpose.data()),
                        static_cast<int>(purpose.size())) != 1 ||
      EVP_DecryptUpdate(c.ctx, out, &length, cipherText, static_cast<int>(textBytes)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, out + length, &length) != 1) {
    return std::nullopt;
  }
  return secret;
}

}  // namespace eng
