/*
 * Writes a record text or link to disk. The share-folder export derives the name from SanitizeName
 * and the extension from the content, then hands the finished path to ExportPayloadJsonToFile,
 * which makes the folder and writes the bytes.
 */
#include "src/records/game_payload_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/platform/application.h"
#include "src/foundation/text_util.h"
#include "src/records/ascii_prefix.h"
#include "src/foundation/local_time_name.h"

namespace qm {

namespace fs = std::filesystem;

fs::path GamePayloadFile::GetShareFolderPath(std::string_view overridePersistentDataPath) {
  const fs::path base = IsBlank(overridePersistentDataPath) ? eng::Application::persistentDataPath()
                                                            : fs::path(std::string(overridePersistentDataPath));
  return base / std::string(ShareFolderName);
}

std::string_view GamePayloadFile::GetExportExtension(std::string_view content) {
  return StartsWithIgnoringCase(TrimWhiteSpace(content), "http") ? UrlExportExtension : JsonExportExtension;
}

std::optional<std::string> GamePayloadFile::SanitizeName(std::string_view name) {
  if (IsBlank(name)) return std::nullopt;
  std::string cleaned;
  for (const char c : TrimWhiteSpace(name)) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through, so UTF-8 sequences survive the byte-wise loop.
    if (byte < 0x20 || byte == 0x7f) continue;
    // With the separators gone, dots cannot climb: "../../etc/passwd" becomes ".._.._etc_passwd".
    cleaned += c == '/' || c == '\\' ? '_' : c;
  }
  // The limit counts UTF-16 units, so 79 letters and one "é" fit although they take 81 bytes.
  return std::string(TruncateToUtf16Units(cleaned, MaxNameLength));
}

fs::path GamePayloadFile::ExportPayloadJsonToShareFolder(std::string_view payloadJson, std::string_view baseName,
                                                         std::string_view overridePersistentDataPath) {
  if (IsBlank(payloadJson)) throw std::invalid_argument("Empty payloadJson");
  std::optional<std::string> name = SanitizeName(baseName);
  // A name of nothing but control characters would leave only the extension.
  if (!name || name->empty()) name = LocalTimeName();
  const fs::path folder = GetShareFolderPath(overridePersistentDataPath);
  const fs::path path = folder / (*name + std::string(GetExportExtension(payloadJson)));
  ExportPayloadJsonToFile(payloadJson, path);
  return path;
}

void GamePayloadFile::ExportPayloadJsonToFile(std::string_view payloadJson, const fs::path& filePath) {
  if (IsBlank(payloadJson)) throw std::invalid_argument("Empty payloadJson");
  if (filePath.empty() || IsBlank(filePath.string())) throw std::invalid_argument("Empty filePath");
  // A bare file name has no parent, and there is then no folder to make.
  if (filePath.has_parent_path()) {
    std::error_code error;
    fs::create_directories(filePath.parent_path(), error);
    if (error) throw std::runtime_error("Cannot create " + filePath.parent_path().string() + ": " + error.message());
  }
  // Binary mode keeps line ends as they are, and trunc discards the longer rest of a file being
  // replaced.
  std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write " + filePath.string() + ": " + std::strerror(errno));
  out.write(payloadJson.data(), static_cast<std::streamsize>(payloadJson.size()));
  // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the stream
  // state tested next.
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + filePath.string());
}

}  // namespace qm
