#pragma once

// The desktop's stand-in for a share sheet: shows the folder that holds a file in the desktop's
// file manager, so the player can send the file on with any program. The helper ("xdg-open") is
// started directly with the folder as its one argument, never through a shell. Without a window
// backend (headless runs, tests) nothing is started and each request is only recorded.

#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class FileReveal {
 public:
  // False with the reason in `error` when the file is missing or the helper cannot be started.
  static bool RevealInFolder(const std::filesystem::path& file, std::string& error);
  // Every file accepted so far, in order.
  static const std::vector<std::filesystem::path>& revealedFiles();
  // While not empty, every request fails with this reason (tests of the failure paths).
  static void SetInjectedFailure(std::string reason);
  static void Reset();
};

}  // namespace eng
