#pragma once

// Record texts (a record JSON or a share link) written as files into the shared-games folder, from
// where the share sheet hands them on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class GamePayloadFile {
 public:
  static constexpr std::string_view ShareFolderName = "SharedGames";
  static constexpr std::string_view UrlExportExtension = ".txt";
  static constexpr std::string_view JsonExportExtension = ".quelmira.json";
  static constexpr std::size_t MaxNameLength = 80;

  // "SharedGames" below the given folder, or below the persistent-data folder when it is blank.
  static std::filesystem::path GetShareFolderPath(std::string_view overridePersistentDataPath = {});
  // ".txt" for a text that begins (after white space) with "http" in any case, else ".quelmira.json".
  static std::string_view GetExportExtension(std::string_view content);
  // None for a blank name; otherwise trimmed, with "/" and "\" made "_", control characters and NUL
  // dropped (a name must never reach the file system as a path or a terminal escape), and cut to 80
  // characters.
  static std::optional<std::string> SanitizeName(std::string_view name);
  // The full path written. A blank baseName is the local time "yyyyMMdd_HHmmss". Throws
  // std::invalid_argument "Empty payloadJson" for a blank text and std::runtime_error when the
  // folder or the file cannot be written.
  static std::filesystem::path ExportPayloadJsonToShareFolder(std::string_view payloadJson, std::string_view baseName,
                                                              std::string_view overridePersistentDataPath = {});
  // Writes the text as it is (UTF-8, no byte-order mark), replacing a file of that name and making
  // its folder when needed. Throws as above, and "Empty filePath" for a blank path.
  static void ExportPayloadJsonToFile(std::string_view payloadJson, const std::filesystem::path& filePath);
};

}  // namespace qm
