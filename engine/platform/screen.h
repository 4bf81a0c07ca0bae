#pragma once

namespace eng {

// Physical screen (window) size in pixels and density. The backend writes it before each frame's
// updates (window resize, headless --size); tests set it through the harness.
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Dots per inch; 0 when unknown.
  static float dpi() { return dpi_; }
  static void Set(int width, int height, float dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline float dpi_ = 0;
};

}  // namespace eng
