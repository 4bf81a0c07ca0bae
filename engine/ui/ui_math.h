#pragma once

// Plane geometry of the UI. Canvas space has its origin at the bottom-left of the screen with y up,
// in screen pixels; every rect transform maps its local space into it by a scale and an offset.

#include <algorithm>
#include <cmath>

#include "engine/core/draw.h"

namespace eng {

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2& operator+=(Vec2& a, Vec2 b) { return a = a + b; }
inline Vec2& operator-=(Vec2& a, Vec2 b) { return a = a - b; }
// Component-wise product.
inline Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
inline void Set(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

enum class Axis { Horizontal = 0, Vertical = 1 };

// An axis-aligned rectangle; (x, y) is its minimum corner. In a rect transform's local space
// the minimum corner is bottom-left.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  static Rect MinMax(float xMin, float yMin, float xMax, float yMax) { return {xMin, yMin, xMax - xMin, yMax - yMin}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The overlap; empty (zero size) when the rectangles do not meet.
  Rect Intersect(const Rect& o) const {
    const float x0 = std::max(xMin(), o.xMin()), y0 = std::max(yMin(), o.yMin());
    const float x1 = std::max(x0, std::min(xMax(), o.xMax())), y1 = std::max(y0, std::min(yMax(), o.yMax()));
    return MinMax(x0, y0, x1, y1);
  }
};

// Integer insets, as layout groups use them.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Where content sits inside a larger area, as a 3 x 3 grid (row-major from the top-left).
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

inline Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace eng
