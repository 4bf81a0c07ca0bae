#pragma once

// A 3-unit frame around the control that has the keyboard selection.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace eng {
class Selectable;
}

namespace qm {

class KolvuSelectableFocusRing final : public eng::Component, public eng::ISelectHandler, public eng::IDeselectHandler {
 public:
  static constexpr float BorderWidth = 3;

  // Suppresses the control's selected tint and gives it a ring when it has none.
  static void Ensure(eng::Selectable* control);
  // The same, with a ring that shows on a background of the theme ring's own colour.
  static void Ensure(eng::Selectable* control, eng::Color ringColor);

  eng::GameObject* ringRoot() const { return ringRoot_.get(); }

  void Start() override;
  void OnEnable() override;
  void OnSelect(eng::BaseEventData& eventData) override;
  void OnDeselect(eng::BaseEventData& eventData) override;

 private:
  void Build();
  void Show(bool visible);
  eng::Handle<eng::GameObject> ringRoot_;
  eng::Color ringColor_ = KolvuUiTheme::KeyboardFocusRingColor;
};

}  // namespace qm
