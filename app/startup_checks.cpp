/*
 * Checks that each root is a folder, then searches the roots for each required file, and reports
 * the first fault found.
 */
#include "app/startup_checks.h"

#include <system_error>

namespace qm {

namespace fs = std::filesystem;

std::optional<std::string> MissingAssets(std::span<const fs::path> roots, std::span<const std::string_view> required) {
  // With an error_code a failed lookup yields false instead of throwing, so it counts as missing.
  std::error_code ec;
  for (const fs::path& root : roots) {
    if (!fs::is_directory(root, ec)) {
      return "the assets folder " + root.string() + " does not exist; the installation is incomplete";
    }
  }
  for (std::string_view name : required) {
    bool found = false;
    for (const fs::path& root : roots) found = found || fs::is_regular_file(root / name, ec);
    if (found) continue;
    std::string folders;
    for (const fs::path& root : roots) folders += (folders.empty() ? "" : " or ") + root.string();
    // With no roots at all the message ends "in no folder".
    return "the assets are incomplete: no " + std::string(name) + " in " + (folders.empty() ? "no folder" : folders);
  }
  return std::nullopt;
}

}  // namespace qm
