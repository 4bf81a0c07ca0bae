#pragma once

// The guided tutorial's session, in its plain form: the program cannot be loaded yet, so a start
// ends at once with the session inactive, and an inactive session restricts nothing.

#include <string>

#include "src/puzzle/rules/tutorial_services.h"

namespace qm {

class TutorialSessionController final : public ITutorialSession {
 public:
  // Gets or adds the session on the dispatcher's object and binds the dispatcher.
  static TutorialSessionController* EnsureOn(DispatcherScript& disp);

  eng::Routine StartTutorialRoutine(std::string name) override;
  void Tick(float) override {}
  void NotifyCellCommitted(int, int, std::string) override {}
  bool AllowsEditingCell(int, int) const override { return true; }
  bool TryGetRecValTarget(int& x, int& y) const override;
  void Stop() override;
  void ApplyLocalizedLabels() override {}

 private:
  DispatcherScript* disp = nullptr;
};

}  // namespace qm
