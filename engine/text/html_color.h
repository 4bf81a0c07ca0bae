#pragma once

// HTML colour text as programs and markup write it: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", or one
// of the common colour names (case-insensitive). Anything else is none.

#include <optional>
#include <string_view>

#include "engine/core/draw.h"

namespace eng {

std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace eng
