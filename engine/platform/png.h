#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/draw.h"

namespace eng {

// The image as PNG file bytes (RGBA); empty when the image has no pixels or its buffer does not
// match its size.
std::vector<uint8_t> EncodeToPNG(const Image& image);

// Writes EncodeToPNG(image) to `path`; false (with a logged error) when encoding or writing fails.
bool WritePNG(const Image& image, const std::filesystem::path& path);

// Most pixels a decoded PNG may have, whatever its sides (64 MB of RGBA).
inline constexpr int64_t kMaxPNGPixels = int64_t{4096} * 4096;

// Empty when `bytes` are framed as a whole PNG: the signature, a 13-byte IHDR first, every chunk
// (length, type, data, CRC) inside the buffer, at least one IDAT, and an IEND; otherwise the reason.
// The decoder underneath keeps reading at the end of a truncated buffer, so nothing unframed may
// reach it.
std::string CheckPNGFraming(std::span<const uint8_t> bytes);

// The RGBA pixels of PNG file bytes, top row first. None, with the reason in `error`, when the
// bytes are not a well-framed PNG, either side is outside 1..maxSide or the image has more than
// kMaxPNGPixels (all checked before decoding), or the decoder refuses them.
std::optional<Image> DecodePNG(std::span<const uint8_t> bytes, int maxSide, std::string& error);

}  // namespace eng
