/*
 * Compares each draw list with a stored copy of the last, and spaces frames by sleeping.
 */
#include "engine/backend/present_gate.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace eng {

DrawListMemo::Seen DrawListMemo::Of(const DrawQuad& quad) {
  Seen seen;
  if (quad.image) {
    seen.imageId = quad.image->id;
    seen.imageVersion = quad.image->version;
    seen.source = quad.source;
  }
  seen.corners = quad.corners;
  seen.tint = quad.tint;
  seen.clip = quad.clip;
  // A rectangle that is not in use stays at its default, so a change to it does not count as a new
  // picture.
  if (quad.clip) seen.clipRect = quad.clipRect;
  return seen;
}

bool DrawListMemo::Changed(const DrawList& list) {
  const auto& quads = list.Quads();
  bool same = valid_ && clearColor_ == list.clearColor && quads_.size() == quads.size();
  for (size_t i = 0; same && i < quads.size(); ++i) same = quads_[i] == Of(quads[i]);
  if (same) return false;
  valid_ = true;
  clearColor_ = list.clearColor;
  quads_.clear();
  for (const DrawQuad& quad : quads) quads_.push_back(Of(quad));
  return true;
}

FramePacer::FramePacer(double minInterval, Now now, Sleep sleep)
    : minInterval_(minInterval), now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::Wait() {
  const double now = now_();
  // A negative last time marks the first call, which never sleeps.
  if (last_ >= 0 && now - last_ < minInterval_) {
    sleep_(minInterval_ - (now - last_));
    // With last 1.000 and interval 0.020, a sleep that wakes early at 1.018 records 1.020, and one
    // that wakes late at 1.023 records 1.023.
    last_ = std::max(now_(), last_ + minInterval_);
  } else {
    last_ = now;
  }
}

bool IsWindowlessVideoDriver(const char* driver) {
  const std::string_view name = driver ? driver : "";
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

}  // namespace eng
