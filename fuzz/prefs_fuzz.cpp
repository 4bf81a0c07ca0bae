// Opens arbitrary bytes as the preference store's file. Opening and reading never crash; a store
// that cannot be opened for writing never changes the file, whatever is set and saved.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"

namespace {

// A private folder for the store file, removed at exit.
struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmira-prefs-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    eng::Log::SetQuiet(true);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const Scratch scratch;
  return scratch.path;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = Folder() / "prefs.sqlite";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + suffix);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary) << bytes;
  {
    eng::PreferenceStore store(file);
    (void)store.GetString("GAME_SETTINGS");
    (void)store.GetInt("TOTAL_SCORE");
    (void)store.HasKey("USER_GAMES");
    store.SetString("USER_GAMES", "{}");
    store.DeleteKey("TOTAL_SCORE");
    const bool saved = store.Save();
    if (store.access() != eng::PreferenceAccess::ReadWrite) {
      if (saved || Bytes(file) != bytes) std::abort();
    }
  }
  return 0;
}
