#pragma once

// The seam to the guided tutorial: the session component the dispatcher creates and ticks, the
// hooks through which the editing machine and the play screen let it restrict and observe input,
// and the rules engine's freeze. Its implementation is installed at start-up (app/); with nothing
// installed there is no session and nothing is frozen.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/foundation/service_slot.h"

namespace qm {

class DispatcherScript;

// The tutorial's session component on the dispatcher's object (TutorialSessionController).
class ITutorialSession : public eng::Component {
 public:
  bool active = false;

  // Loads and begins the named program ("START" for a blank name).
  virtual eng::Routine StartTutorialRoutine(std::string name) = 0;
  virtual void Tick(float deltaSeconds) = 0;
  virtual void NotifyCellCommitted(int x, int y, std::string text) = 0;
  virtual bool AllowsEditingCell(int x, int y) const = 0;
  virtual bool TryGetRecValTarget(int& x, int& y) const = 0;
  virtual void Stop() = 0;
  virtual void ApplyLocalizedLabels() = 0;
  // The program's text bars stand where the play screen's message and target bars are.
  virtual bool HidesGameBars() const { return false; }
};

class TutorialServices : public ServiceSlot<TutorialServices> {
 public:
  virtual ~TutorialServices() = default;

  // Gets or adds the session component on the dispatcher's object; null when there is none.
  virtual ITutorialSession* EnsureOn(DispatcherScript&) { return nullptr; }
  // TutorialGameLogicFreeze: a session exists and is active. The rules engine then re-checks
  // nothing and judges no move.
  virtual bool ShouldFreeze() const { return false; }
};

}  // namespace qm
