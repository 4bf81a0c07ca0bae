#pragma once

// The library's outward operations: sharing the play field or a stored record as a file through
// the share sheet, making a QR code of a short link (shown large and copied to the clipboard as a
// captioned picture), and taking a game or list in from the clipboard, onto the play field or into
// a folder of the tree. Links that only name a server record ("s=", "gl=") are resolved through the
// server first. Server work runs as routines on the dispatcher; each reports once, through the
// host's ShowMessage. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/world/texture.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class DispatcherScript;
class UserConf;

// What the sharing routines need of the library panel and its presenter.
class UserGamesSharingHost {
 public:
  using TextFactory = std::function<std::optional<std::string>()>;
  virtual ~UserGamesSharingHost() = default;

  // The panel that asked is still open; a resolution that answers after it closed must not
  // replace the game being played.
  virtual bool IsOpen() const = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // A play-field serializer exists and the can-save test passes.
  virtual bool CanShareField() const = 0;
  virtual void SetSelectedSaveKind(GameSaveKind kind) = 0;
  virtual void SetSelectedCurrentGameOnly(bool currentGameOnly) = 0;
  // The play field's record for the kind, the message applied first; none when nothing can be saved.
  virtual std::optional<std::string> GetJsonForKind(GameSaveKind kind, std::optional<std::string_view> msg) = 0;
  virtual void ShowSaveKindEmptyMessage() = 0;
  virtual bool TryLoadStoredGame(std::string_view path, std::optional<Game>& game, std::string& error) const = 0;
  virtual bool TryLoadStoredList(std::string_view path, std::optional<GameList>& list, std::string& error) const = 0;
  // The common write path of the tree (name checks, overwrite question, save).
  virtual void WriteJsonToFolder(std::string_view folderPath, std::string_view name, TextFactory factory) = 0;
  // The name field's value and the default base name the panel was opened with.
  virtual std::string NameFieldValue() const = 0;
  virtual std::string DefaultShareBaseName() const = 0;
  virtual void RequestTreeRefresh() = 0;
  // The opener's callbacks for a game or list taken onto the play field.
  virtual void OnGameLoaded(const Game& game, const std::string& path) = 0;
  virtual void OnListLoaded(const GameList& list, const std::string& path) = 0;
  // Hands the plain QR picture (ownership included) to the overlay.
  virtual void ShowQrOverlay(std::shared_ptr<eng::Texture2D> texture, const std::string& url) = 0;
};

class UserGamesSharing {
 public:
  static constexpr std::string_view ClipboardLoadPath = "clipboard";
  static constexpr int QrPixelsPerModule = 12;

  // The dispatcher runs the server routines and holds the settings; none means no server work
  // and the Classic share format.
  UserGamesSharing(UserGamesSharingHost& host, DispatcherScript* disp);
  // The same with the routine host and the user conf given apart.
  UserGamesSharing(UserGamesSharingHost& host, eng::Component* routineHost, const UserConf* userConf);
  ~UserGamesSharing();
  UserGamesSharing(const UserGamesSharing&) = delete;
  UserGamesSharing& operator=(const UserGamesSharing&) = delete;

  void ShareFieldContent(std::optional<std::string_view> msg, GameSaveKind kind, bool currentGameOnly);
  void ShareStoredGame(std::string_view filePath, std::optional<std::string_view> msg, GameSaveKind kind);
  void GenerateQrFromField(std::optional<std::string_view> msg, GameSaveKind kind, bool currentGameOnly);
  void GenerateQrFromStoredFile(std::string_view filePath, std::optional<std::string_view> msg, GameSaveKind kind);
  void HandlePastedGameJson(std::string_view text);
  void PasteClipboardToFolder(std::string_view folderPath, std::string_view name, std::string_view text);

  // The steps underneath, for the panel's drops and for tests.
  void SharePayload(std::string_view text, std::string_view baseName);
  void SharePayloadImmediate(std::string_view text, std::string_view baseName);
  std::optional<std::string> BuildStoredSharePayload(std::string_view path, GameSaveKind kind,
                                                     std::optional<std::string_view> msg);
  static std::string ForceBase64UrlPayload(std::string_view payload, GameSaveKind kind);
  void BeginQrFromPayload(std::string_view payload);
  void ShowQrFromUrl(std::string_view url);
  // True when the text names a server record and its resolution was started (or refused without a
  // dispatcher); onResolved then runs at most once, never after a failure.
  bool TryBeginResolveShareClipboard(std::string_view text, std::function<void(std::string)> onResolved);
  std::string GetShareBaseName() const;
  GameShareFormat GetShareFormat() const;
  static std::string NodeName(std::string_view path);
  // The share page address + "?" + target.
  static std::string LongLinkOf(std::string_view target);

  // Routines in flight (started and not yet reported).
  int PendingRoutines() const;

  // What the routines in flight share with the owner; they drop their answer once it is gone.
  struct Core;

 private:
  void Show(const std::string& text) const;
  // The play field's record for a share or QR form; none (reported) when there is nothing.
  std::optional<std::string> FieldRecord(std::optional<std::string_view> msg, GameSaveKind kind, bool currentGameOnly);
  void StartOnDispatcher(eng::Routine routine) const;
  void HandlePastedGameJsonResolved(const std::string& text);
  void PasteClipboardToFolderResolved(const std::string& folderPath, const std::string& name, const std::string& text);

  static eng::Routine ShareShortenedUrlRoutine(std::weak_ptr<Core> core, std::string target, std::string baseName);
  static eng::Routine QrShortenedUrlRoutine(std::weak_ptr<Core> core, std::string target);
  static eng::Routine ResolveShareClipboardRoutine(std::weak_ptr<Core> core, std::string shortId, std::string glId,
                                                   std::function<void(std::string)> onResolved);

  std::shared_ptr<Core> core_;
};

}  // namespace qm
