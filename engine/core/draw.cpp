/*
 * Allocates zeroed RGBA8 pixels and numbers images from 1; a negative side gives an empty buffer.
 */
#include "engine/core/draw.h"

#include <atomic>

namespace eng {

Image::Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * 4, 0) {
  static std::atomic<uint64_t> nextId{1};
  id = nextId++;
}

}  // namespace eng
