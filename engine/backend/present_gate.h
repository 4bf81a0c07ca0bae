#pragma once

// What decides whether and when a frame is shown: a frame that would show the same picture as the
// last one is not drawn again, and the loop never runs faster than the display, even when the
// driver says presenting waits for the display and it does not.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/draw.h"

namespace eng {

// Remembers the last draw list it saw, by value (images by id and version).
class DrawListMemo {
 public:
  // True when `list` draws something else than the list of the previous call (always on the first
  // call and after Forget); remembers `list`.
  bool Changed(const DrawList& list);
  // The next list counts as changed (the window's contents were lost or resized).
  void Forget() { valid_ = false; }

 private:
  struct Seen {
    uint64_t imageId = 0;
    uint64_t imageVersion = 0;
    RectF source;
    std::array<Vec2, 4> corners;
    Color tint;
    bool clip = false;
    RectF clipRect;
    bool operator==(const Seen&) const = default;
  };
  static Seen Of(const DrawQuad& quad);

  bool valid_ = false;
  Color clearColor_;
  std::vector<Seen> quads_;
};

// Holds each frame to at least a minimum interval by sleeping out the rest of it.
class FramePacer {
 public:
  using Now = std::function<double()>;          // seconds on a steady clock
  using Sleep = std::function<void(double)>;    // seconds

  FramePacer(double minInterval, Now now, Sleep sleep);
  // Returns no sooner than `minInterval` after the previous call returned; a frame that took longer
  // does not make the next ones shorter.
  void Wait();

 private:
  double minInterval_;
  Now now_;
  Sleep sleep_;
  double last_ = -1;
};

// SDL video drivers that open no window anyone can see.
bool IsWindowlessVideoDriver(const char* driver);

}  // namespace eng
