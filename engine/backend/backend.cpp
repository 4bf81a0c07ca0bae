/*
 * Captures a frame by drawing the list and reading the pixels back, and hands input to the sink.
 */
#include "engine/backend/backend.h"

#include "engine/backend/draw_list_renderer.h"

namespace eng {

Backend::Backend() = default;
// Defined where DrawListRenderer is complete, as unique_ptr needs to delete it.
Backend::~Backend() = default;

Image Backend::Capture(const DrawList& list) {
  drawer_->Draw(list);
  return drawer_->ReadPixels();
}

void Backend::Emit(const RawInputEvent& event) const {
  if (sink_) sink_(event);
}

}  // namespace eng
