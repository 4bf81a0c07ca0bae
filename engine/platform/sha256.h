#pragma once

// SHA-256 digests through OpenSSL.

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

// The 32-byte digest of the bytes.
std::vector<uint8_t> Sha256(std::string_view bytes);

}  // namespace eng
