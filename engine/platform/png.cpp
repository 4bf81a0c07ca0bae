#include "engine/platform/png.h"

#include <SDL.h>
#include <SDL_image.h>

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

  static ByteSink& Of(SDL_RWops* context) { return *static_cast<ByteSink*>(context->hidden.unknown.data1); }

  static Sint64 SDLCALL Size(SDL_RWops* context) { return static_cast<Sint64>(Of(context).bytes.size()); }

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
  const int rc = IMG_SavePNG_RW(surface, stream, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    Log::Error(std::string("EncodeToPNG: ") + IMG_GetError());
    bytes.clear();
  }
  return bytes;
}

bool WritePNG(const Image& image, const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = EncodeToPNG(image);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    Log::Error("WritePNG: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace eng
