// Reads arbitrary bytes as a record file of the shared-games folder: the share's text fallback
// reads the file (bounded) onto the clipboard, and the record reader takes what it holds. Nothing
// throws; a shared file's text reaches the clipboard unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/platform/clipboard.h"
#include "engine/platform/file_reveal.h"
#include "fuzz/records_fuzz_setup.h"
#include "src/records/game_record_io.h"
#include "src/records/platform_share.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = RecordsFuzzText(data, size);
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("record_file_fuzz_" + std::to_string(::getpid()) + ".quelmira.json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  eng::FileReveal::SetInjectedFailure("no file manager");
  eng::Clipboard::SetText("");
  const bool shared = qm::NativeFileShare::TryShareFile(file.string());
  if (shared != !text.empty() || (shared && eng::Clipboard::GetText() != text)) std::abort();
  if (!shared && qm::NativeFileShare::LastError.empty()) std::abort();
  std::optional<qm::Game> game;
  std::optional<qm::GameList> list;
  std::string error;
  const bool read = qm::GameRecordIo::TryDeserializeRecord(text, game, list, error);
  if (read != (game.has_value() != list.has_value()) || (!read && error.empty())) std::abort();
  return 0;
}
