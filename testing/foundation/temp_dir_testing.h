#pragma once

// Tests only: a fresh private folder under the system's temporary directory, removed with its
// contents, that can write files.

#include <filesystem>
#include <fstream>
#include <string_view>

#include "testing/engine/scratch_dir_testing.h"

namespace qm::testing {

class TempDir : public eng::testing::ScratchDir {
 public:
  // Writes `content` to the relative path, creating folders on the way.
  void Write(const std::filesystem::path& relative, std::string_view content) const {
    const auto file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
};

}  // namespace qm::testing
