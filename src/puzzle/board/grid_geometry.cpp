/*
 * Builds the readable text of grid points and rectangles, with numbers written independently of
 * the locale.
 */
#include "src/puzzle/board/grid_geometry.h"

#include <charconv>

namespace qm {

namespace {

// Shortest text that reads back to the same number.
template <class F>
std::string NumberText(F value) {
  char buf[64];
  // Keeps the argument's own type, so a float 0.1 prints as 0.1 and not with the extra digits of
  // its double value. No terminator is written, hence the end pointer below.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace

std::string HexaPoint::ToString() const {
  return "{idx:[" + std::to_string(idxX_) + ";" + std::to_string(idxY_) + "], world:[" + NumberText(worldX_) +
         ";" + NumberText(worldY_) + "]}";
}

std::string Rectangle::ToString() const {
  return "RECT:{leftbottom:[" + NumberText(leftBottomX_) + "," + NumberText(leftBottomY_) + "],righttop:[" +
         NumberText(rightTopX_) + "," + NumberText(rightTopY_) + "]}";
}

}  // namespace qm
