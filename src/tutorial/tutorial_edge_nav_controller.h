#pragma once

// The chapter buttons at the left and right edges of the screen: shown while the tutorial waits at
// the end of a chapter, hidden otherwise. Back restarts the chapter before the one just finished,
// forwards goes on. Built on the first run and kept, hidden, between runs.

#include "engine/core/object.h"

namespace eng {
class Button;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class TutorialSessionController;

class TutorialEdgeNavController final : public eng::Component {
 public:
  static constexpr const char* ObjectName = "TutorialEdgeNav";

  // Found anywhere below the parent (inactive too) or built there, bound to the session, in front
  // of the parent's other children; null without a parent or a session.
  static TutorialEdgeNavController* EnsureOn(eng::RectTransform* parent, TutorialSessionController* session,
                                             bool enableHover);

  void SetPersistentVisible(bool visible);
  void Hide();
  void ApplyLocalizedLabels();
  // The session always passes false; hover navigation is not offered.
  void SetHoverEnabled(bool enabled) { hoverEnabled = enabled; }

  bool IsPersistentVisible() const { return persistentVisible; }
  eng::Button* BackwardsButton() const { return leftButton; }
  eng::Button* ForwardsButton() const { return rightButton; }

 private:
  void Build();
  void SetButtonsActive(bool active);

  TutorialSessionController* session = nullptr;
  eng::GameObject* leftButtonGo = nullptr;
  eng::GameObject* rightButtonGo = nullptr;
  eng::Button* leftButton = nullptr;
  eng::Button* rightButton = nullptr;
  bool built = false;
  bool hoverEnabled = false;
  bool persistentVisible = false;
  eng::UiText* leftLabel = nullptr;
  eng::UiText* rightLabel = nullptr;
};

}  // namespace qm
