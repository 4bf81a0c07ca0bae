#pragma once

// The system's share sheet and clipboard as the library uses them. On the desktop a share shows
// the file in its folder (the player sends it on from there), a text share puts the file's text on
// the clipboard, and a picture goes to the clipboard as a PNG file in the cache folder whose path
// is the clipboard's text. No operation throws; failures end as false with a reason and a log line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class NativeFileShare {
 public:
  static constexpr std::string_view DefaultContentType = "application/octet-stream";

  // The reason of the last failed share (English, shown inside a localised message); cleared at the
  // start of every share and by a successful one.
  static std::string LastError;
  // Blank title and content type take the defaults (the localised "dialog.share_chooser").
  static bool TryShareFile(std::string_view filePath, std::string_view mimeType = {},
                           std::string_view chooserTitle = {});
  static std::string DefaultChooserTitle();
};

class PlatformGameIO {
 public:
  // The clipboard picture: "qr.png" in "qr-clipboard" of the cache folder, rewritten every copy.
  static constexpr std::string_view ClipboardFolder = "qr-clipboard";
  static constexpr std::string_view ClipboardFile = "qr.png";
  // A clipboard text longer than this is no record anyone pasted on purpose.
  static constexpr std::size_t MaxClipboardBytes = std::size_t{4} << 20;

  static bool CopyImageToClipboard(std::span<const uint8_t> pngBytes);
  // The trimmed clipboard text, or a localised error ("io.clipboard_denied", "clipboard.empty",
  // "clipboard.not_valid" for a text too long to be a record).
  static bool TryReadClipboard(std::string& text, std::string& error);
};

}  // namespace qm
