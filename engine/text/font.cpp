/*
 * Measures and renders single lines of text through SDL_ttf. FromFiles reads the font files into
 * memory and opens four faces, one per combination of bold and italic. MeasureEm takes a width
 * from the chosen face at a fixed reference size and caches it, while Render uses a font opened at
 * the wanted pixel size and keeps only its coverage. Both are const, yet they change the caches
 * inside the face. Load wraps FromFiles and turns its exceptions into a logged error and null.
 */
#include "engine/text/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/platform/resources.h"

namespace eng {
namespace {

// Widths are read at this size; 1/64 em is finer than any size a label is drawn at can show.
constexpr int kReferenceSize = 64;
// Sizes kept open per face for rendering; labels use few sizes, zooming walks through more.
constexpr size_t kRasterSizesPerFace = 12;
// The width cache is dropped when it grows past this many strings.
constexpr size_t kWidthCacheLimit = 50000;

// The static initialiser runs TTF_Init once; if it throws, the static stays unset and the next
// call tries again.
void EnsureTtf() {
  static const bool ready = [] {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init failed: ") + TTF_GetError());
    return true;
  }();
  (void)ready;
}

std::shared_ptr<const std::vector<uint8_t>> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read font " + path.string());
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes->empty()) throw std::runtime_error("empty font file " + path.string());
  return bytes;
}

// The is_transparent tag lets the width cache be searched with a string_view, so a hit builds no
// std::string.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// One face in one slant: the reference-size font for metrics and the fonts open for rendering.
struct Font::Face {
  Face(std::shared_ptr<const std::vector<uint8_t>> data, int ttfStyle) : bytes(std::move(data)), style(ttfStyle) {
    reference = Open(kReferenceSize);
  }
  ~Face() {
    TTF_CloseFont(reference);
    for (const Sized& sized : raster) TTF_CloseFont(sized.font);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  TTF_Font* Open(int size) const {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 hands rw to SDL_ttf, which closes it along with the font, or at once if opening fails.
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) throw std::runtime_error(std::string("cannot open font: ") + TTF_GetError());
    TTF_SetFontStyle(font, style);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return font;
  }

  // Returns the font open at this size, opening it on a miss. When the list is full, the least
  // recently used font is closed first, so a returned pointer is good only until a later call
  // evicts it.
  TTF_Font* AtSize(int size) {
    ++clock;
    for (Sized& sized : raster) {
      if (sized.size == size) {
        sized.lastUse = clock;
        return sized.font;
      }
    }
    if (raster.size() >= kRasterSizesPerFace) {
      auto oldest = std::min_element(raster.begin(), raster.end(), [](const Sized& a, const Sized& b) { return a.lastUse < b.lastUse; });
      TTF_CloseFont(oldest->font);
      // Erased right after closing, so if Open throws below, the list holds no closed font for the
      // destructor to close again.
      raster.erase(oldest);
    }
    raster.push_back({size, Open(size), clock});
    return raster.back().font;
  }

  struct Sized {
    int size;
    TTF_Font* font;
    uint64_t lastUse;
  };
  // Shared by the faces made from the same file. SDL reads this memory in place, so it must
  // outlive the fonts opened on it; the destructor body closes them before members are released.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  int style;
  TTF_Font* reference = nullptr;
  std::vector<Sized> raster;
  // Goes up by one per AtSize call, which makes the smallest lastUse the oldest font.
  uint64_t clock = 0;
  std::unordered_map<std::string, float, StringHash, std::equal_to<>> widths;
};

// Defined here because destroying the unique_ptr members needs the complete Face, which the header
// only declares.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFiles(const std::filesystem::path& regular, const std::filesystem::path& bold) {
  EnsureTtf();
  const auto regularBytes = ReadFile(regular);
  // An empty path means there is no bold file; a path that is given must be readable, or ReadFile
  // throws.
  const auto boldBytes = bold.empty() ? nullptr : ReadFile(bold);
  std::shared_ptr<Font> font(new Font);
  font->name_ = regular.stem().string();
  // Without a bold file the renderer emboldens the regular outlines.
  const auto& boldSource = boldBytes ? boldBytes : regularBytes;
  const int synthBold = boldBytes ? 0 : TTF_STYLE_BOLD;
  font->faces_[0] = std::make_unique<Face>(regularBytes, TTF_STYLE_NORMAL);
  font->faces_[1] = std::make_unique<Face>(boldSource, synthBold);
  font->faces_[2] = std::make_unique<Face>(regularBytes, TTF_STYLE_ITALIC);
  font->faces_[3] = std::make_unique<Face>(boldSource, synthBold | TTF_STYLE_ITALIC);
  TTF_Font* reference = font->faces_[0]->reference;
  font->ascent_ = static_cast<float>(TTF_FontAscent(reference)) / kReferenceSize;
  // SDL_ttf gives the descent as a negative number, so the sign is flipped: -15 at size 64 becomes
  // about 0.23.
  font->descent_ = static_cast<float>(-TTF_FontDescent(reference)) / kReferenceSize;
  font->lineHeight_ = static_cast<float>(TTF_FontLineSkip(reference)) / kReferenceSize;
  return font;
}

std::shared_ptr<Font> Font::Load(std::string_view regularResource, std::string_view boldResource) {
  const auto regular = Resources::Find(regularResource, {".ttf", ".otf"});
  if (!regular) {
    Log::Error("Font: resource not found: " + std::string(regularResource));
    return nullptr;
  }
  std::optional<std::filesystem::path> bold;
  if (!boldResource.empty()) {
    bold = Resources::Find(boldResource, {".ttf", ".otf"});
    if (!bold) Log::Warning("Font: bold face not found: " + std::string(boldResource));
  }
  try {
    // A bold resource that was not found arrives as an empty path, so the font still loads with
    // synthetic bold.
    return FromFiles(*regular, bold.value_or(std::filesystem::path{}));
  } catch (const std::exception& e) {
    Log::Error(std::string("Font: ") + e.what());
    return nullptr;
  }
}

const std::shared_ptr<Font>& Font::Default() {
  // A failed load is kept as well: null is returned from then on without another attempt.
  static const std::shared_ptr<Font> font = Load("fonts/DejaVuSans", "fonts/DejaVuSans-Bold");
  return font;
}

Font::Face& Font::FaceFor(FontStyle style) const {
  // Bold adds 1 and italic adds 2, matching the order of faces_, so bold italic is 3. Underline
  // and strikethrough do not affect the choice.
  const int index = (HasStyle(style, FontStyle::Bold) ? 1 : 0) + (HasStyle(style, FontStyle::Italic) ? 2 : 0);
  return *faces_[index];
}

float Font::MeasureEm(std::string_view text, FontStyle style) const {
  if (text.empty()) return 0;
  Face& face = FaceFor(style);
  if (auto it = face.widths.find(text); it != face.widths.end()) return it->second;
  std::string key(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(face.reference, key.c_str(), &w, &h) != 0) w = 0;
  // A width of 96 pixels at size 64 is stored as 1.5 em. A failed measurement is stored as 0.
  const float em = static_cast<float>(w) / kReferenceSize;
  // The whole cache goes at once, before the insert, so it never exceeds the limit.
  if (face.widths.size() >= kWidthCacheLimit) face.widths.clear();
  face.widths.emplace(std::move(key), em);
  return em;
}

GlyphBitmap Font::Render(std::string_view text, FontStyle style, float pixelSize) const {
  GlyphBitmap bitmap;
  // Also true for empty text, so neither case opens a font.
  if (text.find_first_not_of(' ') == std::string_view::npos) return bitmap;
  // 12.5 rounds to 13, and anything below 1 is drawn at 1.
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxPixelSize);
  TTF_Font* font = FaceFor(style).AtSize(size);
  const std::string str(text);
  // Drawn in white, so the alpha channel alone carries the coverage.
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, str.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return bitmap;
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    bitmap.width = argb->w;
    bitmap.height = argb->h;
    bitmap.ascent = TTF_FontAscent(font);
    bitmap.alpha.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      // Rows are stepped by pitch, which may be larger than four bytes times the width; the output
      // is packed without padding.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        // Alpha is the top byte of an ARGB8888 pixel: 0x80FFFFFF gives 0x80.
        bitmap.alpha[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
      }
    }
    SDL_UnlockSurface(argb);
    // Without a conversion argb is the same surface, which is freed once below.
    if (argb != surface) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(surface);
  return bitmap;
}

}  // namespace eng
