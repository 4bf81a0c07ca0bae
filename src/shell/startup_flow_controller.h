#pragma once

// The start-up sequence in its plain form: a full-screen overlay that blocks game input while the
// saved settings and games load, then the play screen and the upper menu are shown and the first
// game is requested at the saved level. The curtain, the first-run steps and the tutorial at first
// start come with the full sequence.

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class UiText;
}

namespace qm {

class DispatcherScript;

class StartupFlowController final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 200;

  // Builds and shows the overlay.
  void Init(DispatcherScript& disp);
  void Run();
  bool IsBlockingGameInput() const;
  void SetStatus(std::string_view text);

 private:
  eng::Routine RunStartupFlow();

  DispatcherScript* disp = nullptr;
  eng::GameObject* overlayRoot = nullptr;
  eng::UiText* statusLabel = nullptr;
};

}  // namespace qm
