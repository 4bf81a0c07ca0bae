#pragma once

// Small placement and layout steps shared by the toolkit's builders.

#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace qm::kolvu_detail {

// Stretched over the parent, `l`, `r`, `t`, `b` units in from its edges.
inline eng::RectTransform* Stretch(eng::RectTransform* rect, float l = 0, float r = 0, float t = 0, float b = 0) {
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({l, b});
  rect->SetOffsetMax({-r, -t});
  return rect;
}

// A full-width strip at the top of the parent (anchors (0,1)..(1,1), pivot (0.5,1)).
inline eng::RectTransform* TopStrip(eng::RectTransform* rect) {
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
  return rect;
}

// Vertical only, clamped, scrolled `sensitivity` units per wheel step.
inline void ConfigureScrollView(eng::ScrollRect* scroll, eng::RectTransform* viewport, eng::RectTransform* content,
                                float sensitivity) {
  scroll->horizontal = false;
  scroll->vertical = true;
  scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = sensitivity;
  scroll->SetViewport(viewport);
  scroll->SetContent(content);
}

// A column that sizes its children's width (and their height when asked) and stretches their width.
inline eng::VerticalLayoutGroup* AddColumn(eng::RectTransform* rect, float spacing, eng::TextAnchor alignment,
                                           bool controlHeight) {
  auto* group = rect->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  group->SetSpacing(spacing);
  group->SetChildAlignment(alignment);
  group->SetChildControlWidth(true);
  group->SetChildControlHeight(controlHeight);
  group->SetChildForceExpandWidth(true);
  group->SetChildForceExpandHeight(false);
  return group;
}

inline void FitHeight(eng::RectTransform* rect) {
  rect->gameObject()->AddComponent<eng::ContentSizeFitter>()->SetVerticalFit(eng::ContentSizeFitter::FitMode::PreferredSize);
}

}  // namespace qm::kolvu_detail
