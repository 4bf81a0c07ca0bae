#pragma once

#include <string>
#include <string_view>

namespace eng {

// The system text clipboard while a window backend runs (Application::desktopServices()); an
// in-memory buffer otherwise, so headless runs never touch the desktop.
class Clipboard {
 public:
  static std::string GetText();
  // False when the clipboard cannot be read at all (as opposed to holding no text).
  static bool TryGetText(std::string& text);
  static void SetText(std::string_view text);
  // Makes the in-memory buffer refuse reads, as a desktop clipboard may (tests of that path).
  static void SetMemoryReadRefused(bool refused);
};

}  // namespace eng
