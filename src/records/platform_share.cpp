/*
 * Shares a file by showing it in its folder and, when that fails, by copying its text to the
 * clipboard; it also exchanges pictures and text with the clipboard. A failed share leaves its
 * reason in the static LastError, which the next share clears, so callers read it straight after a
 * false result. Reading the clipboard returns its error through a parameter, and copying a picture
 * only logs. The public methods that touch files catch exceptions, which lets the text fallback
 * throw.
 */
#include "src/records/platform_share.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/file_reveal.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"

namespace qm {

namespace fs = std::filesystem;

std::string NativeFileShare::LastError;

std::string NativeFileShare::DefaultChooserTitle() { return HexLocalization::Get("dialog.share_chooser"); }

namespace {

// The fallback of a share that could not show the file: its text on the clipboard.
bool TryLaunchTextShare(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    NativeFileShare::LastError = "Read file: cannot open " + path.filename().string();
    eng::Log::Error("NativeFileShare text share: " + NativeFileShare::LastError);
    return false;
  }
  std::string text;
  // The reservation is capped, so a huge file does not claim its full size in memory. `file_size`
  // throws on failure, and the caller catches that.
  text.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(fs::file_size(path), PlatformGameIO::MaxClipboardBytes)));
  std::istreambuf_iterator<char> it(in), end;
  // Reads at most one byte past the limit, which is enough to tell the cases apart: 4194304 bytes
  // pass, while at 4194305 the loop stops and the text is refused.
  for (; it != end && text.size() <= PlatformGameIO::MaxClipboardBytes; ++it) text += *it;
  if (text.size() > PlatformGameIO::MaxClipboardBytes) {
    NativeFileShare::LastError = "Text share: file too large";
    eng::Log::Error("NativeFileShare text share: " + NativeFileShare::LastError);
    return false;
  }
  // Refused before the clipboard is touched, so an empty file does not wipe what the player had
  // there.
  if (text.empty()) {
    NativeFileShare::LastError = "File is empty";
    return false;
  }
  eng::Clipboard::SetText(text);
  // The caller has stored the reason why the folder could not be shown; a successful fallback must
  // not leave it behind.
  NativeFileShare::LastError.clear();
  return true;
}

}  // namespace

bool NativeFileShare::TryShareFile(std::string_view filePath, std::string_view, std::string_view) {
  LastError.clear();
  try {
    if (IsBlank(filePath)) {
      LastError = "Empty file path";
      return false;
    }
    const fs::path path{std::string(filePath)};
    std::error_code ec;
    // With `ec` this check returns false instead of throwing; a folder is turned away like a
    // missing file.
    if (!fs::is_regular_file(path, ec)) {
      LastError = "File not found";
      eng::Log::Error("NativeFileShare: file not found: " + path.string());
      return false;
    }
    std::string error;
    if (eng::FileReveal::RevealInFolder(path, error)) return true;
    // Kept before the fallback so that the warning can quote it; if the fallback fails too, its
    // own reason replaces this one.
    LastError = "File share: " + error;
    eng::Log::Error("NativeFileShare file share: " + error);
    eng::Log::Warning("NativeFileShare: file share failed (" + LastError + "), trying text fallback.");
    return TryLaunchTextShare(path);
  } catch (const std::exception& e) {
    LastError = e.what();
    eng::Log::Error(std::string("NativeFileShare: ") + e.what());
    return false;
  }
}

bool PlatformGameIO::CopyImageToClipboard(std::span<const uint8_t> pngBytes) {
  if (pngBytes.empty()) return false;
  try {
    const fs::path folder = eng::Application::temporaryCachePath() / std::string(ClipboardFolder);
    fs::create_directories(folder);
    const fs::path file = folder / std::string(ClipboardFile);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pngBytes.data()), static_cast<std::streamsize>(pngBytes.size()));
    // Buffered bytes may reach the disk only on closing, so the stream is tested afterwards; a
    // full disk would otherwise go unnoticed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    // Set only once the file is complete, so a failed write leaves the clipboard as it was.
    eng::Clipboard::SetText(file.string());
    return true;
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("CopyImageToClipboard failed: ") + e.what());
    return false;
  }
}

bool PlatformGameIO::TryReadClipboard(std::string& text, std::string& error) {
  text.clear();
  error.clear();
  std::string raw;
  if (!eng::Clipboard::TryGetText(raw)) {
    eng::Log::Warning("TryReadClipboard failed: the clipboard cannot be read");
    error = HexLocalization::Get("io.clipboard_denied");
    return false;
  }
  // The raw length counts, before trimming: a text of blanks above the limit is reported as not
  // valid, not as empty.
  if (raw.size() > MaxClipboardBytes) {
    error = HexLocalization::Get("clipboard.not_valid");
    return false;
  }
  if (IsBlank(raw)) {
    error = HexLocalization::Get("clipboard.empty");
    return false;
  }
  text = std::string(TrimWhiteSpace(raw));
  return true;
}

}  // namespace qm
