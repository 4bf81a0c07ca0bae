/*
 * Turns resource names into files by trying each root in order with each extension, and reads text
 * resources whole. The root list is shared by the whole process, and SetRoots replaces it for
 * later lookups.
 */
#include "engine/platform/resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first use, so lookups work even during the start-up of other
// static objects.
std::vector<fs::path>& RootList() {
  static std::vector<fs::path> roots{QM_ASSETS_DIR, QM_GEN_ASSETS_DIR};
  return roots;
}

// Resource names are relative paths that stay inside the roots.
bool IsSafeName(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it stays
  // inside the root.
  for (const fs::path& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) { RootList() = std::move(roots); }

const std::vector<fs::path>& Resources::Roots() { return RootList(); }

std::optional<fs::path> Resources::Find(std::string_view path, std::initializer_list<std::string_view> extensions) {
  if (!IsSafeName(path)) return std::nullopt;
  // Roots are the outer loop, so an earlier root wins with any of its extensions over a later
  // root.
  for (const fs::path& root : RootList()) {
    for (std::string_view extension : extensions) {
      fs::path candidate = root / (std::string(path) + std::string(extension));
      // With an error code, a path that cannot be examined counts as missing instead of throwing.
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  const auto file = Find(path, {".json", ".txt", ".bytes", ""});
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    Log::Warning("Resources: cannot read " + file->string());
    return std::nullopt;
  }
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace eng
