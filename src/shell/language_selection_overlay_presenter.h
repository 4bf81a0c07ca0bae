#pragma once

// The first-run language choice: a full-screen list of the languages by their own names, shown
// once by the start-up sequence before anything else asks the player a question. A tap stores the
// language, marks the choice as made and switches the whole app to it; there is no way to leave the
// list without choosing.

#include <array>
#include <string_view>
#include <utility>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class ScrollRect;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class LanguageSelectionOverlayPresenter final : public IStartupStepPresenter {
 public:
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> LanguageOptions{{
      {"en", "English"},
      {"de", "Deutsch"},
      {"it", "Italiano"},
      {"ru", "Русский"},
      {"fr", "Français"},
      {"es", "Español"},
  }};

  LanguageSelectionOverlayPresenter(eng::RectTransform* parent, DispatcherScript& disp) : parent(parent), disp(&disp) {}

  void EnsureBuilt();
  void RefreshLocalizedLabels() override;
  // Shows the list and ends once a language was chosen.
  eng::Routine RunUntilSelected();
  void Choose(std::string_view code);

  eng::GameObject* Root() const { return root; }
  bool IsShown() const;

 private:
  void BuildUi();
  void ApplyMetrics();

  eng::RectTransform* parent = nullptr;
  DispatcherScript* disp = nullptr;
  eng::GameObject* root = nullptr;
  eng::GameObject* panel = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* hintLabel = nullptr;
  bool resolved = false;
  DialogLayoutMetrics dialogMetrics;
  KolvuDialogInputScope* inputScope = nullptr;
  eng::Button* firstLanguageButton = nullptr;
  eng::ScrollRect* languageScrollRect = nullptr;
};

}  // namespace qm
