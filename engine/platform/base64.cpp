/*
 * Converts between bytes and base64 text, leaving the bit work to OpenSSL's block functions and
 * doing the strict checking itself. The URL forms are thin layers over the standard ones:
 * EncodeUrl swaps two characters and strips the padding, and DecodeUrl undoes both before calling
 * Decode.
 */
#include "engine/platform/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace eng {
namespace {

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64::Encode(const std::vector<uint8_t>& bytes) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // appends: 4 bytes need 8 + 1. The resize below drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string Base64::EncodeUrl(const std::vector<uint8_t>& bytes) {
  std::string out = Encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  std::replace(out.begin(), out.end(), '+', '-');
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::string_view body = text.substr(0, text.size() - padding);
  // Needed because EVP_DecodeBlock skips surrounding whitespace by itself. It also catches a third
  // "=", as in "Z===", where the body is "Z=".
  if (!std::all_of(body.begin(), body.end(), IsAlphabet)) return std::nullopt;
  if (text.empty()) return std::vector<uint8_t>();
  std::vector<uint8_t> out(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0 || static_cast<std::size_t>(decoded) < padding) return std::nullopt;
  // OpenSSL counts padding as zero bytes: "Zg==" decodes to 3, and taking off 2 leaves the single
  // real byte.
  out.resize(static_cast<std::size_t>(decoded) - padding);
  return out;
}

std::optional<std::vector<uint8_t>> Base64::DecodeUrl(std::string_view text) {
  std::string standard(text);
  std::replace(standard.begin(), standard.end(), '-', '+');
  std::replace(standard.begin(), standard.end(), '_', '/');
  // "Zm9vYg" has 6 characters and gains two "=". A remainder of 1 gets nothing, so Decode refuses
  // its length.
  if (standard.size() % 4 == 2) standard += "==";
  if (standard.size() % 4 == 3) standard += "=";
  return Decode(standard);
}

}  // namespace eng
