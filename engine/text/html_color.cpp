/*
 * Turns colour text into a Color. Text starting with '#' goes to ParseHexColor, and other text is
 * looked up in a fixed table of names, so a malformed hex form is never tried as a name.
 */
#include "engine/text/html_color.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/text/rich_text.h"

namespace eng {
namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgba;
};

// Values are packed as 0xRRGGBBAA. The array size must equal the number of entries, because a
// spare slot would have an empty name and match empty text.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00FFFFFF},    {"black", 0x000000FF},    {"blue", 0x0000FFFF},      {"brown", 0xA52A2AFF},
    {"cyan", 0x00FFFFFF},    {"darkblue", 0x0000A0FF}, {"fuchsia", 0xFF00FFFF},   {"gray", 0x808080FF},
    {"green", 0x008000FF},   {"grey", 0x808080FF},     {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},   {"navy", 0x000080FF},      {"olive", 0x808000FF},
    {"orange", 0xFFA500FF},  {"purple", 0x800080FF},   {"red", 0xFF0000FF},       {"silver", 0xC0C0C0FF},
    {"teal", 0x008080FF},    {"white", 0xFFFFFFFF},    {"yellow", 0xFFFF00FF},
}};

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Sizes are compared first, since std::equal would otherwise read past the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// For orange, 0xFFA500FF, a shift of 16 picks 0xA5, which is 165 / 255 or about 0.65.
float Channel(uint32_t rgba, int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; }

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') return ParseHexColor(text);
  for (const NamedColor& named : kNamedColors) {
    if (EqualsIgnoreAsciiCase(text, named.name)) {
      return Color{Channel(named.rgba, 24), Channel(named.rgba, 16), Channel(named.rgba, 8), Channel(named.rgba, 0)};
    }
  }
  return std::nullopt;
}

}  // namespace eng
