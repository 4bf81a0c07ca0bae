#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Resources are files under the asset roots, named by path without extension
// ("Localization/Kolvu/en", "Media/click"). A missing resource is "none", never an error.
class Resources {
 public:
  // The roots searched in order; defaults to the source assets/ and the build's generated assets.
  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& Roots();

  // The first existing file "<root>/<path><ext>" over the roots and the given extensions
  // (each with its dot, e.g. ".png"); an empty extension matches the path as given.
  static std::optional<std::filesystem::path> Find(std::string_view path, std::initializer_list<std::string_view> extensions);

  // A text asset (".json", ".txt", ".bytes" or no extension); none when missing or unreadable.
  static std::optional<std::string> LoadText(std::string_view path);
};

}  // namespace eng
