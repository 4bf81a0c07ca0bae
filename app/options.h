#pragma once

// The program's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

struct AppOptions {
  bool help = false;
  bool headless = false;
  // Frames to run; none: one when headless, until quit with a window.
  std::optional<int> frames;
  std::optional<std::filesystem::path> screenshot;
  int width = 540;
  int height = 960;
  std::optional<float> dpi;
  std::optional<uint64_t> seed;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::string> openURL;
  // Shows the engine's widget demo dialog instead of the game.
  bool uiDemo = false;
};

inline constexpr std::string_view kUsage =
    "usage: quelmira [--headless] [--frames N] [--screenshot out.png] [--size WxH] [--dpi D] [--seed S] "
    "[--data-dir DIR] [--open URL] [--ui-demo]";

// Parses the arguments after the program name. On an unknown flag, a missing value or a bad value
// returns none and describes the problem in `error`.
std::optional<AppOptions> ParseCommandLine(std::span<const std::string_view> args, std::string& error);

}  // namespace qm
