#include "engine/platform/clipboard.h"

#include <SDL_clipboard.h>
#include <SDL_error.h>
#include <SDL_stdinc.h>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace eng {
namespace {
std::string& MemoryClipboard() {
  static std::string text;
  return text;
}
}  // namespace

std::string Clipboard::GetText() {
  if (!Application::desktopServices()) return MemoryClipboard();
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

void Clipboard::SetText(std::string_view text) {
  if (!Application::desktopServices()) {
    MemoryClipboard() = text;
    return;
  }
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Log::Warning(std::string("Clipboard: cannot set text: ") + SDL_GetError());
  }
}

}  // namespace eng
