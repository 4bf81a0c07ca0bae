/*
 * Routes text to SDL's clipboard or to a buffer in the process, asking
 * Application::desktopServices() anew on each call. The buffer and its refusal flag are
 * function-local statics, so they last for the whole process.
 */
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
bool& MemoryReadRefused() {
  static bool refused = false;
  return refused;
}
}  // namespace

bool Clipboard::TryGetText(std::string& text) {
  text.clear();
  if (!Application::desktopServices()) {
    if (MemoryReadRefused()) return false;
    text = MemoryClipboard();
    return true;
  }
  // The check at the end reads SDL's error text, so one left by an earlier call must not linger.
  SDL_ClearError();
  char* raw = SDL_GetClipboardText();
  if (!raw) return false;
  text = raw;
  // SDL allocated the string, so SDL has to free it once it is copied.
  SDL_free(raw);
  // SDL answers an empty text both for an empty clipboard and for one it could not read.
  return !(text.empty() && SDL_GetError()[0] != '\0');
}

void Clipboard::SetMemoryReadRefused(bool refused) { MemoryReadRefused() = refused; }

// A failed read gives an empty string here; callers that need to tell the two apart use
// TryGetText.
std::string Clipboard::GetText() {
  std::string text;
  TryGetText(text);
  return text;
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
