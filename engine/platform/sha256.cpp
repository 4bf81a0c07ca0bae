/*
 * Hashes a byte string with OpenSSL's one-shot EVP call and throws if the library reports failure.
 */
#include "engine/platform/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace eng {

std::vector<uint8_t> Sha256(std::string_view bytes) {
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  // The buffer starts at the largest digest size EVP supports, so it is cut to the 32 bytes
  // written.
  digest.resize(length);
  return digest;
}

}  // namespace eng
