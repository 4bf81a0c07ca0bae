// Reads arbitrary text as the clipboard a player pastes into the library: onto the play field and
// into a folder. Nothing throws or hangs; whatever is stored reads back as a record; a text that
// names a server record is only resolved when a routine host exists (here none, so never).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/clipboard.h"
#include "fuzz/records_fuzz_setup.h"
#include "src/records/game_record_io.h"
#include "src/records/platform_share.h"
#include "src/records/user_games_sharing.h"

namespace {

class Host final : public qm::UserGamesSharingHost {
 public:
  bool IsOpen() const override { return true; }
  void ShowMessage(const std::string&) override {}
  bool CanShareField() const override { return false; }
  void SetSelectedSaveKind(qm::GameSaveKind) override {}
  void SetSelectedCurrentGameOnly(bool) override {}
  std::optional<std::string> GetJsonForKind(qm::GameSaveKind, std::optional<std::string_view>) override {
    return std::nullopt;
  }
  void ShowSaveKindEmptyMessage() override {}
  bool TryLoadStoredGame(std::string_view, std::optional<qm::Game>&, std::string&) const override { return false; }
  bool TryLoadStoredList(std::string_view, std::optional<qm::GameList>&, std::string&) const override {
    return false;
  }
  void WriteJsonToFolder(std::string_view, std::string_view, TextFactory factory) override {
    const std::optional<std::string> stored = factory ? factory() : std::nullopt;
    std::optional<qm::Game> game;
    std::optional<qm::GameList> list;
    std::string error;
    if (!stored || !qm::GameRecordIo::TryDeserializeRecord(*stored, game, list, error)) std::abort();
  }
  std::string NameFieldValue() const override { return ""; }
  std::string DefaultShareBaseName() const override { return ""; }
  void RequestTreeRefresh() override {}
  void OnGameLoaded(const qm::Game&, const std::string&) override {}
  void OnListLoaded(const qm::GameList&, const std::string&) override {}
  void ShowQrOverlay(std::shared_ptr<eng::Texture2D>, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Clipboard::SetText(RecordsFuzzText(data, size));
  std::string text, error;
  if (!qm::PlatformGameIO::TryReadClipboard(text, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  Host host;
  qm::UserGamesSharing sharing(host, static_cast<eng::Component*>(nullptr), nullptr);
  sharing.HandlePastedGameJson(text);
  sharing.PasteClipboardToFolder("Tavrimel", "pasted", text);
  (void)qm::UserGamesSharing::ForceBase64UrlPayload(text, qm::GameSaveKind::WithState);
  if (sharing.PendingRoutines() != 0) std::abort();
  return 0;
}
