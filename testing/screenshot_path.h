#pragma once

// Where tests write pictures for review by eye: $QM_SCREENSHOT_DIR, else the build tree's
// screenshots/ folder (made on first use).

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace qm::testing {

inline std::filesystem::path ScreenshotPath(std::string_view name) {
  const char* dir = std::getenv("QM_SCREENSHOT_DIR");
  const std::filesystem::path folder =
      dir ? std::filesystem::path(dir) : std::filesystem::path(QM_GEN_ASSETS_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder / name;
}

}  // namespace qm::testing
