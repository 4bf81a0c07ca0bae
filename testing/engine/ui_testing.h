#pragma once

// Shared by the UI tests: a headless engine with one overlay canvas, and rectangle helpers.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "testing/harness.h"

namespace eng::test {

// A child's rectangle relative to its parent's top-left corner, y down: (left, top, width, height).
struct Placed {
  float x, y, w, h;
};

inline Placed PlacedIn(const RectTransform* child) {
  const Rect c = child->worldRect();
  const Rect p = child->parentRect()->worldRect();
  const Vec2 s = child->parentRect()->lossyScale();
  return {(c.x - p.x) / s.x, (p.yMax() - c.yMax()) / s.y, c.width / s.x, c.height / s.y};
}

inline void ExpectPlaced(const RectTransform* child, Placed want, float tolerance = 1e-3f) {
  const Placed got = PlacedIn(child);
  EXPECT_NEAR(got.x, want.x, tolerance) << child->name() << " x";
  EXPECT_NEAR(got.y, want.y, tolerance) << child->name() << " y";
  EXPECT_NEAR(got.w, want.w, tolerance) << child->name() << " width";
  EXPECT_NEAR(got.h, want.h, tolerance) << child->name() << " height";
}

class UiTest : public ::testing::Test {
 protected:
  explicit UiTest(qm::testing::Harness::Options options = {}) : h(options) {
    canvasRect = CreateUiObject("Canvas", static_cast<GameObject*>(nullptr));
    canvas = canvasRect->gameObject()->AddComponent<Canvas>();
    canvasRect->gameObject()->AddComponent<GraphicRaycaster>();
  }

  // A rectangle of a fixed size, anchored at its parent's top-left corner.
  RectTransform* Box(const std::string& name, Component* parent, Vec2 size, Vec2 topLeft = {}) {
    RectTransform* r = CreateUiObject(name, parent);
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({0, 1});
    r->SetPivot({0, 1});
    r->SetSizeDelta(size);
    r->SetAnchoredPosition({topLeft.x, -topLeft.y});
    return r;
  }
  static RectTransform* Stretch(RectTransform* r) {
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetOffsetMin({0, 0});
    r->SetOffsetMax({0, 0});
    return r;
  }
  // A solid, ray-catching image over a new rectangle.
  UiImage* Solid(const std::string& name, Component* parent, Vec2 size, Vec2 topLeft = {}, Color color = {1, 1, 1, 1}) {
    RectTransform* r = Box(name, parent, size, topLeft);
    UiImage* image = r->gameObject()->AddComponent<UiImage>();
    image->SetColor(color);
    return image;
  }

  qm::testing::Harness h;
  RectTransform* canvasRect;
  Canvas* canvas;
};

}  // namespace eng::test
