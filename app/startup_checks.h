#pragma once

// Checks made before the engine starts: faults of the installation stop the program with one
// message instead of a game that runs on without its texts and fonts.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// Files the game cannot do without, by path under an asset root.
inline constexpr std::string_view kRequiredAssets[] = {"Localization/Kolvu/en.json", "fonts/DejaVuSans.ttf"};

// None when every required file lies under one of `roots`; otherwise what is wrong, naming the
// folders looked in.
std::optional<std::string> MissingAssets(std::span<const std::filesystem::path> roots,
                                         std::span<const std::string_view> required = kRequiredAssets);

}  // namespace qm
