/*
 * Converts between Image pixel buffers and PNG file bytes by way of SDL_image. Encoding wraps the
 * pixels in a surface without copying them and lets SDL_image write through a custom stream into a
 * vector, which WritePNG then puts on disk. Decoding walks the chunk framing and checks the size
 * in the header before SDL_image sees the bytes, then converts the result to RGBA and copies it
 * out row by row. Encoding reports failure by an empty vector and a log entry, decoding by its
 * `error` string.
 */
#include "engine/platform/png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace eng {
namespace {

// A write-only SDL stream into a growing byte vector (SDL2 has no growable memory stream).
struct ByteSink {
  std::vector<uint8_t>& bytes;
  size_t position = 0;

  // EncodeToPNG stores the sink's address in data1, so the sink has to outlive the stream.
  static ByteSink& Of(SDL_RWops* context) { return *static_cast<ByteSink*>(context->hidden.unknown.data1); }

  static Sint64 SDLCALL Size(SDL_RWops* context) { return static_cast<Sint64>(Of(context).bytes.size()); }

  // Moves only the position; the vector grows on the next Write. With 10 bytes held, RW_SEEK_END
  // and -4 gives position 6. A target before the start fails and leaves the position alone.
  static Sint64 SDLCALL Seek(SDL_RWops* context, Sint64 offset, int whence) {
    ByteSink& sink = Of(context);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(sink.position);
    if (whence == RW_SEEK_END) base = static_cast<Sint64>(sink.bytes.size());
    const Sint64 target = base + offset;
    if (target < 0) return -1;
    sink.position = static_cast<size_t>(target);
    return target;
  }

  static size_t SDLCALL Read(SDL_RWops*, void*, size_t, size_t) { return 0; }

  // Overwrites from the position on and grows the vector only for what runs past its end: with 10
  // bytes held and position 6, writing 8 bytes resizes it to 14. SDL expects the number of items
  // back, not of bytes.
  static size_t SDLCALL Write(SDL_RWops* context, const void* data, size_t size, size_t count) {
    ByteSink& sink = Of(context);
    if (size == 0 || count == 0) return 0;
    const size_t length = size * count;
    if (sink.bytes.size() < sink.position + length) sink.bytes.resize(sink.position + length);
    std::memcpy(sink.bytes.data() + sink.position, data, length);
    sink.position += length;
    return count;
  }

  static int SDLCALL Close(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
  }
};

}  // namespace

std::vector<uint8_t> EncodeToPNG(const Image& image) {
  std::vector<uint8_t> bytes;
  // The sign tests come first because the casts to size_t would turn a negative side into a huge
  // one. The INT_MAX / 4 bound keeps the row pitch, width * 4, within an int.
  if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX / 4 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Error("EncodeToPNG: the image has no pixels or a buffer of the wrong size");
    return bytes;
  }
  // SDL only reads the pixels here.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_RWops* stream = surface ? SDL_AllocRW() : nullptr;
  if (!stream) {
    Log::Error(std::string("EncodeToPNG: ") + SDL_GetError());
    // The surface may be null here, which SDL_FreeSurface accepts.
    SDL_FreeSurface(surface);
    return bytes;
  }
  ByteSink sink{bytes};
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &sink;
  stream->size = ByteSink::Size;
  stream->seek = ByteSink::Seek;
  stream->read = ByteSink::Read;
  stream->write = ByteSink::Write;
  stream->close = ByteSink::Close;
  // The final 1 makes SDL_image close the stream, which frees it through ByteSink::Close, so
  // `stream` must not be used afterwards.
  const int rc = IMG_SavePNG_RW(surface, stream, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    Log::Error(std::string("EncodeToPNG: ") + IMG_GetError());
    // Drops partial output, since callers such as WritePNG take an empty result to mean failure.
    bytes.clear();
  }
  return bytes;
}

namespace {

// Each byte is widened before the shift; as an int, a first byte of 0x80 or more would be shifted
// into the sign bit.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool IsChunkType(const uint8_t* p, const char (&type)[5]) { return std::memcmp(p, type, 4) == 0; }

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::string CheckPNGFraming(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return "not a PNG image";
  size_t at = 8;
  bool first = true;
  bool sawData = false;
  while (true) {
    // `at` never passes the end of the buffer, so the subtraction cannot wrap. Twelve bytes are
    // the least a chunk takes: length, type and CRC around no data.
    if (bytes.size() - at < 12) return "truncated chunk at byte " + std::to_string(at);
    const uint32_t length = BigEndian32(bytes.data() + at);
    const uint8_t* type = bytes.data() + at + 4;
    if (length > 0x7FFFFFFFu) return "chunk length out of range at byte " + std::to_string(at);
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = type[i];
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "bad chunk type at byte " + std::to_string(at);
    }
    // Compares the length with what is left, rather than adding it to `at`, so the sum cannot
    // overflow.
    if (bytes.size() - at - 12 < length) return "chunk runs past the end at byte " + std::to_string(at);
    // One comparison catches both a first chunk that is not IHDR and a second IHDR later on.
    if (first != IsChunkType(type, "IHDR") || (first && length != 13)) return "IHDR is not the first chunk";
    first = false;
    if (IsChunkType(type, "IDAT")) sawData = true;
    at += 12 + static_cast<size_t>(length);
    if (IsChunkType(type, "IEND")) return sawData ? std::string() : "no image data";
  }
}

std::optional<Image> DecodePNG(std::span<const uint8_t> bytes, int maxSide, std::string& error) {
  error = CheckPNGFraming(bytes);
  if (!error.empty()) return std::nullopt;
  // The framing check has proved that IHDR comes first with 13 bytes of data. That data starts at
  // 8 + 4 + 4 = 16, with the width, and the height follows at 20.
  const uint32_t width = BigEndian32(bytes.data() + 16), height = BigEndian32(bytes.data() + 20);
  // Raises a zero or negative maxSide to 1; cast directly, a negative one would become a huge
  // limit.
  const auto limit = static_cast<uint32_t>(std::max(maxSide, 1));
  if (width < 1 || height < 1 || width > limit || height > limit ||
      int64_t{width} * int64_t{height} > kMaxPNGPixels) {
    error = "PNG of " + std::to_string(width) + " x " + std::to_string(height) + " exceeds " + std::to_string(limit) +
            " per side or " + std::to_string(kMaxPNGPixels) + " pixels";
    return std::nullopt;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "PNG too large";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  SDL_Surface* rgba = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (decoded) SDL_FreeSurface(decoded);
  if (!rgba || rgba->w != static_cast<int>(width) || rgba->h != static_cast<int>(height)) {
    error = std::string("cannot decode PNG: ") + IMG_GetError();
    if (rgba) SDL_FreeSurface(rgba);
    return std::nullopt;
  }
  Image image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  // The surface's pitch may be larger than a row of pixels, while the Image's rows are packed, so
  // one copy of the whole block would not do.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * row,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

bool WritePNG(const Image& image, const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = EncodeToPNG(image);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the one test below covers a failed open, write or
  // flush.
  out.close();
  if (!out) {
    Log::Error("WritePNG: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace eng
