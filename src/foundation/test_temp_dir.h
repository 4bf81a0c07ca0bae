#pragma once

// Tests only: a fresh private folder under the temporary directory, removed with its contents.

#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/platform/scratch_dir_testing.h"

namespace qm::testing {

class TempDir {
 public:
  const std::filesystem::path& path() const { return scratch_.path(); }

  // Writes `content` to the relative path, creating folders on the way.
  void Write(const std::filesystem::path& relative, std::string_view content) const {
    const auto file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  eng::testing::ScratchDir scratch_;
};

}  // namespace qm::testing
