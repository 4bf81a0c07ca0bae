/*
 * Walks the arguments once, left to right, filling an AppOptions that starts from its defaults.
 * Plain switches are matched first; the other known flags consume the next argument, which the
 * helpers convert and check for range. The first problem ends the parse with a message and no
 * options. A repeated flag overwrites its earlier value.
 */
#include "app/options.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace qm {
namespace {

// The largest screens made are 8K panels (7680 x 4320), either way round; anything beyond is a
// typing error and would cost gigabytes a frame.
constexpr int kMaxSide = 7680;
constexpr int64_t kMaxPixels = int64_t{7680} * 4320;

// The whole of `text` as a number.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "3x".
  // A number too large for T comes back as an error code, not a wrapped value.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool ParseSize(std::string_view text, int& width, int& height, std::string& why) {
  // Splits at the first x: "300x500x2" leaves "500x2" as the height, which ParseNumber refuses.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = ParseNumber<int>(text.substr(0, x));
  const auto h = ParseNumber<int>(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1) return false;
  // The side test alone would let 7680x7680 through, which has 58,982,400 pixels against the
  // 33,177,600 allowed.
  if (*w > kMaxSide || *h > kMaxSide || int64_t{*w} * *h > kMaxPixels) {
    why = " (the largest screen is 7680x4320 or 4320x7680)";
    return false;
  }
  width = *w;
  height = *h;
  return true;
}

bool IsPngName(const std::filesystem::path& path) {
  // A name that is only ".png" has an empty extension, because its leading dot belongs to the
  // stem, so it is refused.
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

}  // namespace

std::optional<AppOptions> ParseCommandLine(std::span<const std::string_view> args, std::string& error) {
  AppOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = args[i];
    if (flag == "--help" || flag == "-h") {
      options.help = true;
      continue;
    }
    if (flag == "--headless") {
      options.headless = true;
      continue;
    }
    if (flag == "--ui-demo") {
      options.uiDemo = true;
      continue;
    }
    const bool takesValue = flag == "--frames" || flag == "--screenshot" || flag == "--size" || flag == "--dpi" ||
                            flag == "--seed" || flag == "--data-dir" || flag == "--open";
    if (!takesValue) {
      error = "unknown option " + std::string(flag);
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = std::string(flag) + " needs a value";
      return std::nullopt;
    }
    // Taken whatever it looks like: in "--seed --headless" the second word is read as the seed and
    // fails.
    const std::string_view value = args[++i];
    bool ok = true;
    std::string why;
    if (flag == "--frames") {
      const auto n = ParseNumber<int>(value);
      ok = n && *n >= 1;
      if (ok) options.frames = *n;
    } else if (flag == "--size") {
      ok = ParseSize(value, options.width, options.height, why);
    } else if (flag == "--dpi") {
      const auto d = ParseNumber<float>(value);
      // from_chars accepts "nan" and "inf" as floats, hence the test for finiteness. Zero passes.
      ok = d && std::isfinite(*d) && *d >= 0;
      if (ok) options.dpi = *d;
    } else if (flag == "--seed") {
      // For an unsigned type from_chars takes no minus sign, so "-3" fails instead of wrapping
      // round.
      options.seed = ParseNumber<uint64_t>(value);
      ok = options.seed.has_value();
    } else {
      ok = !value.empty();
      if (flag == "--screenshot") {
        options.screenshot = value;
        if (ok && !IsPngName(*options.screenshot)) {
          ok = false;
          why = " (screenshots are PNG files: give a name ending in .png)";
        }
      }
      if (flag == "--data-dir") options.dataDir = value;
      if (flag == "--open") options.openURL = std::string(value);
    }
    if (!ok) {
      error = "bad value for " + std::string(flag) + ": \"" + std::string(value) + "\"" + why;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace qm
