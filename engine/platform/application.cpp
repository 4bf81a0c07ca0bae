/*
 * Keeps process-wide application state behind static functions: data and cache folders, quit and
 * close handling, opened links, and a few flags set from outside. All of it lives in one lazily
 * built AppState that Reset replaces. Folder paths are resolved and created on first request, from
 * XDG variables, then the home folder, then a private temporary folder. Links are checked for form
 * before they are recorded, and reach the desktop only when desktop services are on.
 */
#include "engine/platform/application.h"

#include <SDL_error.h>
#include <SDL_misc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A folder chosen lazily and created on first use.
struct Folder {
  // Unset until the first request or an explicit Set, so the environment is not read before it is
  // needed.
  std::optional<fs::path> path;
  // Records that creation was attempted, not that it succeeded.
  bool ensured = false;
};

struct AppState {
  Folder data;
  Folder cache;
  bool quitRequested = false;
  std::function<void()> onClose;
  std::function<void()> onBack;
  std::vector<std::string> openedURLs;
  std::string absoluteURL;
  bool running = true;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  bool desktop = false;
};

// Built on the first call, so it can be used during static initialisation elsewhere.
AppState& State() {
  static AppState state;
  return state;
}

// XDG base directories must be absolute; a relative value is ignored.
std::optional<fs::path> XdgDir(const char* variable) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return fs::path(value);
  return std::nullopt;
}

std::optional<fs::path> HomeDir() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return fs::path(home);
  // The password database is asked when HOME is unset or relative.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return fs::path(pw->pw_dir);
  return std::nullopt;
}

// "<tmp>/quelmira-<uid>", only when it is a real folder of ours that no one else can enter;
// otherwise a fresh private folder. Shared temporary directories may hold planted names.
fs::path PrivateTempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec || base.empty()) base = "/tmp";
  const fs::path dir = base / ("quelmira-" + std::to_string(getuid()));
  // The result is ignored because the folder often exists from an earlier run; the check below
  // decides whether to use it.
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name is rejected. The mask 077
  // rejects any access for group or others: 0700 passes, 0755 does not.
  if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0) {
    return dir;
  }
  std::string pattern = (base / "quelmira-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data())) return fs::path(pattern);
  Log::Error("Application: no private temporary folder under " + base.string());
  return dir;
}

fs::path DefaultDataPath() {
  if (auto xdg = XdgDir("XDG_DATA_HOME")) return *xdg / "quelmira";
  if (auto home = HomeDir()) return *home / ".local" / "share" / "quelmira";
  return PrivateTempDir() / "data";
}

fs::path DefaultCachePath() {
  if (auto xdg = XdgDir("XDG_CACHE_HOME")) return *xdg / "quelmira";
  if (auto home = HomeDir()) return *home / ".cache" / "quelmira";
  return PrivateTempDir() / "cache";
}

const fs::path& Ensure(Folder& folder, fs::path (*fallback)()) {
  if (!folder.path) folder.path = fallback();
  if (!folder.ensured) {
    // Set before the attempt, so a failure is logged once and not on each call. The path is
    // returned either way.
    folder.ensured = true;
    std::error_code ec;
    fs::create_directories(*folder.path, ec);
    if (ec) Log::Error("Application: cannot create " + folder.path->string() + ": " + ec.message());
  }
  return *folder.path;
}

void Set(Folder& folder, fs::path path) {
  folder.path = std::move(path);
  // A new path has to be created again on its next use.
  folder.ensured = false;
}

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// An http(s) link with a host part or a mailto link, with no blanks or control characters (the
// desktop opener must see one well-formed argument).
bool IsOpenableURL(std::string_view url) {
  for (char c : url) {
    // Without the cast, bytes from 0x80 up could be negative and be rejected as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : url.substr(0, colon)) {
    if (!IsSchemeChar(c)) return false;
  }
  const std::string scheme = LowerAscii(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
  if (scheme == "mailto") return !rest.empty();
  return false;
}

}  // namespace

const fs::path& Application::persistentDataPath() { return Ensure(State().data, DefaultDataPath); }
void Application::SetPersistentDataPath(fs::path path) { Set(State().data, std::move(path)); }
const fs::path& Application::temporaryCachePath() { return Ensure(State().cache, DefaultCachePath); }
void Application::SetTemporaryCachePath(fs::path path) { Set(State().cache, std::move(path)); }

void Application::Quit() {
  // The flag is kept even when no engine exists yet.
  State().quitRequested = true;
  if (Engine* engine = Engine::CurrentOrNull()) engine->RequestQuit();
}

bool Application::quitRequested() { return State().quitRequested; }

void Application::SetCloseHandler(std::function<void()> handler) { State().onClose = std::move(handler); }
void Application::SetBackHandler(std::function<void()> handler) { State().onBack = std::move(handler); }

void Application::RequestClose() {
  // Calls a copy, so the handler may replace or clear itself while it runs.
  if (const auto handler = State().onClose) {
    handler();
  } else {
    Quit();
  }
}

void Application::RequestBack() {
  // Without a handler, back does nothing, whereas close falls through to Quit.
  if (const auto handler = State().onBack) handler();
}

bool Application::OpenURL(std::string_view url) {
  if (!IsOpenableURL(url)) {
    Log::Warning("Application: refused to open URL \"" + std::string(url) + "\"");
    return false;
  }
  AppState& state = State();
  // Recorded before the attempt, so a link the desktop fails to open is still listed; a refused
  // one is not.
  state.openedURLs.emplace_back(url);
  if (!state.desktop) {
    Log::Info("Application: open URL " + std::string(url));
    // With desktop services off, recording the link counts as success.
    return true;
  }
  // Uses the stored string because a string_view need not end in a null byte.
  if (SDL_OpenURL(state.openedURLs.back().c_str()) != 0) {
    Log::Warning("Application: cannot open URL " + std::string(url) + ": " + SDL_GetError());
    return false;
  }
  return true;
}

const std::vector<std::string>& Application::openedURLs() { return State().openedURLs; }

const std::string& Application::absoluteURL() { return State().absoluteURL; }
void Application::SetAbsoluteURL(std::string url) { State().absoluteURL = std::move(url); }

bool Application::isRunning() { return State().running; }
void Application::SetRunning(bool running) { State().running = running; }

NetworkReachability Application::internetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

bool Application::desktopServices() { return State().desktop; }
void Application::SetDesktopServices(bool enabled) { State().desktop = enabled; }

// Forgets handlers, chosen paths and the quit flag. Folders on disk stay, and a quit already
// passed to the engine is not withdrawn.
void Application::Reset() { State() = AppState{}; }

}  // namespace eng
