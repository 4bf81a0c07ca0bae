#include "app/options.h"

#include <charconv>
#include <cmath>

namespace qm {
namespace {

constexpr int kMaxSide = 16384;

// The whole of `text` as a number.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = ParseNumber<int>(text.substr(0, x));
  const auto h = ParseNumber<int>(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
  width = *w;
  height = *h;
  return true;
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
    const std::string_view value = args[++i];
    bool ok = true;
    if (flag == "--frames") {
      const auto n = ParseNumber<int>(value);
      ok = n && *n >= 1;
      if (ok) options.frames = *n;
    } else if (flag == "--size") {
      ok = ParseSize(value, options.width, options.height);
    } else if (flag == "--dpi") {
      const auto d = ParseNumber<float>(value);
      ok = d && std::isfinite(*d) && *d >= 0;
      if (ok) options.dpi = *d;
    } else if (flag == "--seed") {
      options.seed = ParseNumber<uint64_t>(value);
      ok = options.seed.has_value();
    } else {
      ok = !value.empty();
      if (flag == "--screenshot") options.screenshot = value;
      if (flag == "--data-dir") options.dataDir = value;
      if (flag == "--open") options.openURL = std::string(value);
    }
    if (!ok) {
      error = "bad value for " + std::string(flag) + ": \"" + std::string(value) + "\"";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace qm
