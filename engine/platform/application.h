#pragma once

// The running application: its folders, quitting, opening links, the link it was started with and
// the internet reachability flag. Process-wide; Reset() restores the start state for tests.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  // The folder for data that must survive restarts: set by --data-dir, else $XDG_DATA_HOME/quelmira
  // or ~/.local/share/quelmira. Created on first use (a failure is logged once).
  static const std::filesystem::path& persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  // A per-user folder for files that may be lost: $XDG_CACHE_HOME/quelmira or ~/.cache/quelmira, or
  // a private folder under the temporary directory when there is no home. Created on first use.
  static const std::filesystem::path& temporaryCachePath();
  static void SetTemporaryCachePath(std::filesystem::path path);

  // Asks the current engine to stop after this frame; recorded even without an engine.
  static void Quit();
  static bool quitRequested();
  // The window's close button and the system's back button. The app installs what they do (its own
  // quit, which may take a few frames); without a handler a close quits at once and a back does
  // nothing. Handlers are kept until Reset or replaced; an empty one removes it.
  static void SetCloseHandler(std::function<void()> handler);
  static void SetBackHandler(std::function<void()> handler);
  static void RequestClose();
  static void RequestBack();

  // Opens an http, https or mailto link in the desktop's browser or mail program when a window
  // backend runs; otherwise only records and logs it. Other schemes and malformed links are refused
  // with a warning. Returns whether the link was accepted.
  static bool OpenURL(std::string_view url);
  // Every link accepted by OpenURL, in order.
  static const std::vector<std::string>& openedURLs();

  // The link the application was started with (--open URL); empty when none.
  static const std::string& absoluteURL();
  static void SetAbsoluteURL(std::string url);

  // True from start until the frame loop ends.
  static bool isRunning();
  static void SetRunning(bool running);

  // Defaults to reachable over the local network.
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability reachability);

  // Set by the window backend while it runs: links and the clipboard then go to the desktop.
  static bool desktopServices();
  static void SetDesktopServices(bool enabled);

  // Forgets every setting and record above (folders go back to their defaults).
  static void Reset();
};

}  // namespace eng
