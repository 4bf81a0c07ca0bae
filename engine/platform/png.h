#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/draw.h"

namespace eng {

// The image as PNG file bytes (RGBA); empty when the image has no pixels or its buffer does not
// match its size.
std::vector<uint8_t> EncodeToPNG(const Image& image);

// Writes EncodeToPNG(image) to `path`; false (with a logged error) when encoding or writing fails.
bool WritePNG(const Image& image, const std::filesystem::path& path);

}  // namespace eng
