/*
 * Takes game records out of the library as shared files or QR codes, and takes pasted text back
 * in. On the way out a record becomes text or a link; a link that carries its content in a "g=" or
 * "gl=" query may first be swapped for a short one by the online service. On the way in a short or
 * list id is resolved first, then the text is parsed and either loaded or written to a folder. The
 * requests run as routines on the dispatcher and hold the shared Core only weakly, so they end
 * quietly if the sharing object is destroyed before the reply.
 */
#include "src/records/user_games_sharing.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/clipboard.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/online_services.h"
#include "src/foundation/text_util.h"
#include "src/foundation/uri_text.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/records/ascii_prefix.h"
#include "src/records/game_payload.h"
#include "src/records/game_payload_file.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"
#include "src/foundation/local_time_name.h"
#include "src/records/platform_share.h"
#include "src/records/qr_caption_image_builder.h"
#include "src/records/qr_code_encoder.h"
#include "src/records/qr_code_texture_factory.h"
#include "src/records/qr_share_url_builder.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

// What the routines share with the sharing object. The object holds the lasting strong reference,
// so a successful lock tells a routine that `owner` may still be called. `host` is a plain pointer
// and has to outlive the sharing object.
struct UserGamesSharing::Core {
  UserGamesSharing* owner;
  UserGamesSharingHost* host;
  eng::Handle<eng::Component> disp;  // the routine host
  const UserConf* conf;
  // Raised in StartOnDispatcher and lowered by PendingGuard.
  int pending = 0;
};

namespace {

std::string Localized(std::string_view key) { return HexLocalization::Get(key); }

// Expects the bare query without its "?": "g=abc" qualifies, a whole URL does not.
bool IsShortenable(std::string_view target) { return target.starts_with("g=") || target.starts_with("gl="); }

bool CarriesShortId(std::string_view text) {
  const auto shortId = GameShareCodec::ExtractShortParam(text);
  // A short parameter that is present but empty counts as no id.
  return shortId && !shortId->empty();
}

// A message typed into a form: none or empty removes it.
std::optional<std::string> ClampedOrNone(std::optional<std::string_view> msg) {
  if (!msg || msg->empty()) return std::nullopt;
  return GameMessage::Clamp(msg);
}

std::optional<GameEntries> StateFor(const Game& game, GameSaveKind kind) {
  // Call it after ApplyLoadSaveKind, which may change the game; for the other kinds no state is
  // passed to the serializer.
  return kind == GameSaveKind::WithState ? game.st : std::nullopt;
}

// Counts a routine as in flight for as long as its frame lives, however it ends.
class PendingGuard {
 public:
  explicit PendingGuard(std::weak_ptr<UserGamesSharing::Core> core) : core_(std::move(core)) {}
  ~PendingGuard();
  // A copy would lower the count a second time for the same routine.
  PendingGuard(const PendingGuard&) = delete;
  PendingGuard& operator=(const PendingGuard&) = delete;

 private:
  std::weak_ptr<UserGamesSharing::Core> core_;
};

PendingGuard::~PendingGuard() {
  // If the Core is gone, its count went with it and nothing is left to lower.
  if (auto core = core_.lock()) --core->pending;
}

}  // namespace

// A null dispatcher is accepted: without a configuration the share format is Classic, and without
// a routine host no link is shortened or resolved.
UserGamesSharing::UserGamesSharing(UserGamesSharingHost& host, DispatcherScript* disp)
    : UserGamesSharing(host, disp, disp ? disp->MyUserConf : nullptr) {}

UserGamesSharing::UserGamesSharing(UserGamesSharingHost& host, eng::Component* routineHost, const UserConf* userConf)
    : core_(std::make_shared<Core>(Core{this, &host, routineHost, userConf})) {}

UserGamesSharing::~UserGamesSharing() = default;

int UserGamesSharing::PendingRoutines() const { return core_->pending; }

void UserGamesSharing::Show(const std::string& text) const { core_->host->ShowMessage(text); }

void UserGamesSharing::StartOnDispatcher(eng::Routine routine) const {
  // Counted before the start, so that a routine finishing at once cannot take the count below
  // zero. Callers check first that the dispatcher is alive, as it is dereferenced here.
  ++core_->pending;
  core_->disp.get()->StartRoutine(std::move(routine));
}

std::string UserGamesSharing::NodeName(std::string_view path) {
  const auto slash = path.rfind('/');
  // "a/b" gives "b" and a path without a slash comes back whole. A trailing slash gives an empty
  // name, for which ShareStoredGame has a fallback.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string UserGamesSharing::LongLinkOf(std::string_view target) {
  return ApplicationSettings::GameWebGlShareBaseUrl() + "?" + std::string(target);
}

GameShareFormat UserGamesSharing::GetShareFormat() const {
  const UserConf* conf = core_->conf;
  if (!conf || !conf->MyGameSettings) return GameShareFormat::Classic;
  return conf->MyGameSettings->ShareFormat;
}

std::string UserGamesSharing::GetShareBaseName() const {
  // The typed name comes first, then the host's default, then the local time. Trimming makes a
  // field of blanks count as empty.
  std::string name(TrimWhiteSpace(core_->host->NameFieldValue()));
  if (name.empty()) name = core_->host->DefaultShareBaseName();
  if (name.empty()) name = LocalTimeName();
  return name;
}

// ---- sharing as a file ----

std::optional<std::string> UserGamesSharing::FieldRecord(std::optional<std::string_view> msg, GameSaveKind kind,
                                                         bool currentGameOnly) {
  UserGamesSharingHost& host = *core_->host;
  if (!host.CanShareField()) {
    Show(Localized("msg.nothing_to_share_no_serializer"));
    return std::nullopt;
  }
  host.SetSelectedSaveKind(kind);
  // GetJsonForKind has no parameter for this choice, so it reaches the host only through the
  // selection and must be set before the text is fetched.
  host.SetSelectedCurrentGameOnly(currentGameOnly);
  std::optional<std::string> text = host.GetJsonForKind(kind, msg);
  if (text && !text->empty()) return text;
  // Both failures are reported in here, so callers simply stop when they get nothing.
  host.ShowSaveKindEmptyMessage();
  return std::nullopt;
}

void UserGamesSharing::ShareFieldContent(std::optional<std::string_view> msg, GameSaveKind kind, bool currentGameOnly) {
  if (const auto text = FieldRecord(msg, kind, currentGameOnly)) SharePayload(*text, GetShareBaseName());
}

void UserGamesSharing::ShareStoredGame(std::string_view filePath, std::optional<std::string_view> msg, GameSaveKind kind) {
  const std::optional<std::string> text = BuildStoredSharePayload(filePath, kind, msg);
  if (!text || text->empty()) return core_->host->ShowSaveKindEmptyMessage();
  std::string baseName = NodeName(filePath);
  if (baseName.empty()) baseName = GetShareBaseName();
  SharePayload(*text, baseName);
}

std::optional<std::string> UserGamesSharing::BuildStoredSharePayload(std::string_view path, GameSaveKind kind,
                                                                     std::optional<std::string_view> msg) {
  const UserGamesSharingHost& host = *core_->host;
  std::string error;
  std::optional<GameList> list;
  // The file is tried as a list first, then as a single game. The loaders' error texts are
  // dropped, because the caller shows one message for every failure.
  if (host.TryLoadStoredList(path, list, error) && list) {
    list->ApplyLoadSaveKind(kind);
    // A list keeps its stored message when none was typed, whereas a single game below loses its
    // message in that case.
    if (msg && !msg->empty()) list->msg = GameMessage::Clamp(msg);
    return GameRecordIo::SerializeList(*list, GetShareFormat());
  }
  std::optional<Game> game;
  if (host.TryLoadStoredGame(path, game, error) && game) {
    game->ApplyLoadSaveKind(kind);
    game->msg = ClampedOrNone(msg);
    return GameRecordIo::Serialize(*game, kind, StateFor(*game, kind), game->msg, GetShareFormat());
  }
  return std::nullopt;
}

void UserGamesSharing::SharePayload(std::string_view text, std::string_view baseName) {
  if (text.empty()) return Show(Localized("msg.nothing_to_share_empty"));
  // Only Base64Url payloads without a short id go to the service, and only while the dispatcher
  // lives; everything else is shared at once as it stands.
  if (GetShareFormat() == GameShareFormat::Base64Url && !CarriesShortId(text) && core_->disp.get()) {
    const auto target = GameShareCodec::ExtractQueryTarget(QrShareUrlBuilder::EnsurePlayableUrl(text));
    if (target && IsShortenable(*target)) {
      // The routine outlives this call, so it gets strings of its own; the views passed in may be
      // gone by the time the reply comes.
      StartOnDispatcher(ShareShortenedUrlRoutine(core_, *target, std::string(baseName)));
      return;
    }
  }
  SharePayloadImmediate(text, baseName);
}

eng::Routine UserGamesSharing::ShareShortenedUrlRoutine(std::weak_ptr<Core> weak, std::string target,
                                                        std::string baseName) {
  PendingGuard guard(weak);
  std::string shortId;
  bool success = false;
  // The reply is put into locals of the routine and judged after the wait.
  co_await OnlineServices::Current().CreateUrlShort(target, [&](ApiResult result, std::string id) {
    success = result.Success;
    shortId = std::move(id);
  });
  // Locked only after the wait. A strong reference held across it would keep the Core alive past
  // its owner and leave `owner` dangling.
  const auto core = weak.lock();
  if (!core) co_return;
  // A success with a blank id is treated as a failure. The long link is then shared instead, and
  // the notice follows the share so that it is the last message shown.
  if (success && !TrimWhiteSpace(shortId).empty()) {
    core->owner->SharePayloadImmediate(GameShareCodec::BuildShortShareUrl(shortId), baseName);
  } else {
    core->owner->SharePayloadImmediate(LongLinkOf(target), baseName);
    core->owner->Show(Localized("gamelist.host_failed_fallback"));
  }
}

void UserGamesSharing::SharePayloadImmediate(std::string_view text, std::string_view baseName) {
  if (text.empty()) return Show(Localized("msg.nothing_to_share_empty"));
  // Exporting the file can throw; the failure becomes a message here and does not travel up into
  // the caller or the routine.
  try {
    const std::filesystem::path path = GamePayloadFile::ExportPayloadJsonToShareFolder(text, baseName);
    if (NativeFileShare::TryShareFile(path.string(), NativeFileShare::DefaultContentType,
                                      NativeFileShare::DefaultChooserTitle())) {
      return Show(HexLocalization::Format("msg.choose_app_share", {"filename", path.filename().string()}));
    }
    // The file already exists at this point, so its path goes to the clipboard and the player can
    // still get at it.
    eng::Clipboard::SetText(path.string());
    const std::string reason = NativeFileShare::LastError.empty() ? Localized("msg.unknown_error") : NativeFileShare::LastError;
    Show(HexLocalization::Format("msg.share_failed_reason", {"reason", reason}));
  } catch (const std::exception& e) {
    Show(HexLocalization::Format("msg.share_failed", {"detail", e.what()}));
  }
}

// ---- QR codes ----

void UserGamesSharing::GenerateQrFromField(std::optional<std::string_view> msg, GameSaveKind kind, bool currentGameOnly) {
  const auto text = FieldRecord(msg, kind, currentGameOnly);
  if (!text) return;
  // The field's text follows the chosen share format, but a code has to hold a link, so it is
  // converted whatever the format.
  const std::string payload = ForceBase64UrlPayload(*text, kind);
  if (payload.empty()) return core_->host->ShowSaveKindEmptyMessage();
  BeginQrFromPayload(payload);
}

std::string UserGamesSharing::ForceBase64UrlPayload(std::string_view payload, GameSaveKind kind) {
  if (payload.empty()) return std::string(payload);
  const std::string_view text = TrimWhiteSpace(payload);
  // A link is passed through untouched, so the save kind has no effect on it. List JSON is tried
  // next, then a game, and the remaining text is left to EnsurePlayableUrl.
  if (IsWebLink(text)) return std::string(text);
  std::string error;
  std::optional<GameList> list;
  if (GameList::LooksLikeListJson(text) && GameList::TryParse(text, list, error) && list) {
    list->ApplyLoadSaveKind(kind);
    return QrShareUrlBuilder::BuildFromList(*list);
  }
  std::optional<Game> game;
  if (GamePayload::TryParseGameFromLegacyOrPayload(text, game, error) && game) {
    game->ApplyLoadSaveKind(kind);
    // The typed message was already handed to the host in FieldRecord, so the one in the parsed
    // game is used.
    return QrShareUrlBuilder::BuildFromGame(*game, kind, StateFor(*game, kind), game->msg);
  }
  return QrShareUrlBuilder::EnsurePlayableUrl(text);
}

void UserGamesSharing::GenerateQrFromStoredFile(std::string_view filePath, std::optional<std::string_view> msg,
                                                GameSaveKind kind) {
  UserGamesSharingHost& host = *core_->host;
  std::string payload;
  std::string error;
  std::optional<GameList> list;
  std::optional<Game> game;
  // Loads in the same order and with the same message rules as BuildStoredSharePayload, but builds
  // a link whatever the share format.
  if (host.TryLoadStoredList(filePath, list, error) && list) {
    list->ApplyLoadSaveKind(kind);
    if (msg && !msg->empty()) list->msg = GameMessage::Clamp(msg);
    payload = QrShareUrlBuilder::BuildFromList(*list);
  } else if (host.TryLoadStoredGame(filePath, game, error) && game) {
    game->ApplyLoadSaveKind(kind);
    game->msg = ClampedOrNone(msg);
    payload = QrShareUrlBuilder::BuildFromGame(*game, kind, StateFor(*game, kind), game->msg);
  }
  if (payload.empty()) {
    // The empty message takes no argument, so the kind it concerns is first put into the host's
    // selection.
    host.SetSelectedSaveKind(kind);
    return host.ShowSaveKindEmptyMessage();
  }
  BeginQrFromPayload(payload);
}

void UserGamesSharing::BeginQrFromPayload(std::string_view payload) {
  const std::string link = QrShareUrlBuilder::EnsurePlayableUrl(payload);
  if (IsBlank(link)) return Show(Localized("msg.nothing_to_share_empty"));
  // A link that is already short, or has no target to shorten, is drawn directly. The others need
  // the service, and unlike file sharing there is no fallback to the long link: a failure ends in
  // a message.
  if (CarriesShortId(link)) return ShowQrFromUrl(link);
  const auto target = GameShareCodec::ExtractQueryTarget(link);
  if (!target || !IsShortenable(*target)) return ShowQrFromUrl(link);
  if (!core_->disp.get()) return Show(Localized("msg.qr_shorten_failed"));
  StartOnDispatcher(QrShortenedUrlRoutine(core_, *target));
}

eng::Routine UserGamesSharing::QrShortenedUrlRoutine(std::weak_ptr<Core> weak, std::string target) {
  PendingGuard guard(weak);
  // Stays empty if the callback never ran, which keeps "no reply" apart from a reply that reports
  // an error.
  std::optional<ApiResult> outcome;
  std::string shortId;
  co_await OnlineServices::Current().CreateUrlShort(target, [&](ApiResult result, std::string id) {
    outcome = std::move(result);
    shortId = std::move(id);
  });
  const auto core = weak.lock();
  if (!core) co_return;
  if (outcome && outcome->Success && !TrimWhiteSpace(shortId).empty()) {
    core->owner->ShowQrFromUrl(GameShareCodec::BuildShortShareUrl(shortId));
    co_return;
  }
  const std::string detail = outcome && !outcome->ErrorDetail.empty() ? outcome->ErrorDetail : Localized("msg.unknown_error");
  eng::Log::Warning("QR url-short create failed: " + detail);
  core->owner->Show(HexLocalization::Format("msg.qr_shorten_failed_detail", {"detail", detail}));
}

void UserGamesSharing::ShowQrFromUrl(std::string_view url) {
  std::optional<QrMatrix> matrix;
  std::string error;
  // Failure shows the encoder's own text if it gave one, otherwise the general "too large"
  // message.
  if (!QrCodeEncoder::TryEncode(url, matrix, error, QrErrorCorrectionLevel::M, QrCodeEncoder::QuietZoneModules) ||
      !matrix) {
    return Show(error.empty() ? Localized("msg.qr_too_large") : error);
  }
  bool copied = false;
  std::shared_ptr<eng::Texture2D> plain;
  try {
    {
      // The captioned picture is only for the clipboard; the overlay gets the plain one, as it
      // draws the link in its own label. The inner block drops the captioned texture before the
      // plain one is made.
      const std::shared_ptr<eng::Texture2D> captioned = QrCaptionImageBuilder::Create(&*matrix, url, QrPixelsPerModule);
      copied = captioned && PlatformGameIO::CopyImageToClipboard(captioned->EncodeToPNG());
    }
    plain = QrCodeTextureFactory::Create(&*matrix, QrPixelsPerModule);
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("QR picture failed: ") + e.what());
    return Show(Localized("msg.qr_too_large"));
  }
  // The overlay opens even when copying failed; only the message afterwards differs.
  core_->host->ShowQrOverlay(std::move(plain), std::string(url));
  Show(Localized(copied ? "msg.qr_copied_clipboard" : "msg.could_not_copy_qr_clipboard"));
}

// ---- taking records in from the clipboard ----

bool UserGamesSharing::TryBeginResolveShareClipboard(std::string_view text, std::function<void(std::string)> onResolved) {
  // The result says whether the text was dealt with. False hands it back to the caller to parse as
  // a record; true means that onResolved may follow later or that a message has been shown.
  if (!onResolved || IsBlank(text)) return false;
  std::string shortId = GameShareCodec::ExtractShortParam(text).value_or("");
  std::string glId = shortId.empty() ? GameShareCodec::ExtractGameListIdParam(text).value_or("") : "";
  if (shortId.empty() && glId.empty()) return false;
  if (!core_->disp.get()) {
    Show(Localized("clipboard.no_zintola"));
    // Still true without a dispatcher: the player has been told, and the caller must not go on to
    // parse the link as a record.
    return true;
  }
  StartOnDispatcher(ResolveShareClipboardRoutine(core_, std::move(shortId), std::move(glId), std::move(onResolved)));
  return true;
}

eng::Routine UserGamesSharing::ResolveShareClipboardRoutine(std::weak_ptr<Core> weak, std::string shortId,
                                                            std::string glId,
                                                            std::function<void(std::string)> onResolved) {
  PendingGuard guard(weak);
  const auto fail = [&weak] {
    if (const auto core = weak.lock()) core->owner->Show(Localized("clipboard.no_zintola"));
  };
  if (!shortId.empty()) {
    bool success = false;
    std::string target;
    co_await OnlineServices::Current().GetUrlShort(shortId, [&](ApiResult result, std::string found) {
      success = result.Success;
      target = std::move(found);
    });
    std::string_view query = TrimWhiteSpace(target);
    // `query` is a view into `target`, which must stay unchanged while it is in use. A stored
    // "?g=abc" is read as "g=abc".
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    if (!success || query.empty()) {
      fail();
      co_return;
    }
    if (query.starts_with("g=")) {
      // A "g=" target carries the game itself, so it is turned back into a long link and no second
      // request is made.
      if (weak.lock()) onResolved(LongLinkOf(query));
      co_return;
    }
    if (!query.starts_with("gl=")) {
      fail();
      co_return;
    }
    // The id is percent-encoded in the query and the service takes it plain: "gl=a%20b" gives "a
    // b".
    glId = UriText::UnescapeDataString(query.substr(3));
  }
  bool success = false;
  std::string listJson;
  // Reached with a list id taken straight from the pasted text or found behind a short id.
  co_await OnlineServices::Current().GetGameList(glId, [&](ApiResult result, std::string json) {
    success = result.Success;
    listJson = std::move(json);
  });
  if (!success || listJson.empty()) {
    fail();
    co_return;
  }
  if (weak.lock()) onResolved(std::move(listJson));
}

void UserGamesSharing::HandlePastedGameJson(std::string_view text) {
  const std::weak_ptr<Core> weak = core_;
  // The callback may run long after this call, so it holds the Core weakly and drops the record if
  // the owner has gone.
  const bool started = TryBeginResolveShareClipboard(text, [weak](std::string resolved) {
    if (const auto core = weak.lock()) core->owner->HandlePastedGameJsonResolved(resolved);
  });
  if (!started) HandlePastedGameJsonResolved(std::string(text));
}

void UserGamesSharing::HandlePastedGameJsonResolved(const std::string& text) {
  UserGamesSharingHost& host = *core_->host;
  try {
    std::optional<Game> game;
    std::optional<GameList> list;
    std::string error;
    if (!GameRecordIo::TryDeserializeRecord(text, game, list, error)) {
      return Show(error.empty() ? Localized("msg.no_valid_game_clipboard") : error);
    }
    // The player may have closed the library and gone on playing while the server answered.
    if (!host.IsOpen()) {
      eng::Log::Info("A pasted record arrived after the library closed; the game being played stays.");
      return;
    }
    // Reached only with a parsed record and an open library, so a failed or late paste changes
    // nothing in the tree.
    host.RequestTreeRefresh();
    // A pasted record has no file behind it; this fixed path stands in for one when the host loads
    // it.
    const std::string path(ClipboardLoadPath);
    if (list) {
      host.OnListLoaded(*list, path);
    } else if (game) {
      host.OnGameLoaded(*game, path);
    }
    Show(Localized("msg.pasted_successfully"));
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("HandlePastedGameJson failed: ") + e.what());
    Show(Localized("msg.no_valid_game_clipboard"));
  }
}

void UserGamesSharing::PasteClipboardToFolder(std::string_view folderPath, std::string_view name, std::string_view text) {
  const std::weak_ptr<Core> weak = core_;
  const bool started = TryBeginResolveShareClipboard(
      text, [weak, folder = std::string(folderPath), entry = std::string(name)](std::string resolved) {
        if (const auto core = weak.lock()) core->owner->PasteClipboardToFolderResolved(folder, entry, resolved);
      });
  if (!started) PasteClipboardToFolderResolved(std::string(folderPath), std::string(name), std::string(text));
}

void UserGamesSharing::PasteClipboardToFolderResolved(const std::string& folderPath, const std::string& name,
                                                      const std::string& text) {
  std::optional<Game> game;
  std::optional<GameList> list;
  std::string error;
  if (!GameRecordIo::TryDeserializeRecord(text, game, list, error)) {
    return Show(error.empty() ? Localized("msg.no_valid_game_clipboard") : error);
  }
  std::string record;
  if (list) {
    // A list stays list JSON whatever the share format.
    record = list->ToJson();
  } else if (game) {
    // No save kind was chosen for pasted text, so it is inferred from the game itself.
    const GameSaveKind kind = GameSaveKindSupport::InferPreferredKind(&*game);
    record = GameRecordIo::Serialize(*game, kind, game->st, game->msg, GetShareFormat());
  }
  // The callback owns a copy of the text, so it does not depend on this function's locals whenever
  // the host calls it.
  core_->host->WriteJsonToFolder(folderPath, name, [record]() -> std::optional<std::string> { return record; });
}

}  // namespace qm
