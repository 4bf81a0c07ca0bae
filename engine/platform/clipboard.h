#pragma once

#include <string>
#include <string_view>

namespace eng {

// The system text clipboard while a window backend runs (Application::desktopServices()); an
// in-memory buffer otherwise, so headless runs never touch the desktop.
class Clipboard {
 public:
  static std::string GetText();
  static void SetText(std::string_view text);
};

}  // namespace eng
