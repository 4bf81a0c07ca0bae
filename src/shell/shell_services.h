#pragma once

// What the shell needs of the library, online, bar and tutorial subsystems, which sit above it.
// Their screens are scene components that derive from the small bases below, so the dispatcher
// finds them by name and calls them without knowing their types; everything else goes through
// ShellServices, which those subsystems install at start-up. Until then (and in tests that install
// nothing) the built-in stand-in answers: no routine host registry, no sessions, no tutorial, no
// bars or mailbox, no library panel, never online, and routines that end at once.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"

namespace eng {
class RectTransform;
}

namespace qm {

class DispatcherScript;

// The upper menu bar of the play screen.
class IUpperMenuController : public eng::Component {
 public:
  virtual void Init(DispatcherScript& disp) = 0;
  virtual void RefreshLevelInfo() = 0;
  virtual void RefreshOnlineStatusIcon() = 0;
  virtual void RefreshMailboxIcon() = 0;
  virtual void MenuButtonClick() = 0;
};

// The account screen.
class ILoginProfileController : public eng::Component {
 public:
  virtual void Init(DispatcherScript& disp) = 0;
  virtual void OnConnectivityChanged() = 0;
  virtual void ApplyLocalizedLabels() = 0;
};

// The guided tutorial's session component on the dispatcher's object.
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
};

class ShellServices {
 public:
  virtual ~ShellServices() = default;

  // ---- online ----
  // The dispatcher, as the host of server and preference-sync routines.
  virtual void RegisterRoutineHost(eng::Component* host) = 0;
  virtual bool IsOnline() const = 0;
  // Raised with the new reachability.
  virtual eng::Signal<bool>& OnlineStateChanged() = 0;
  virtual void StartConnectivityMonitoring(eng::Component* host) = 0;
  virtual void StopConnectivityMonitoring() = 0;
  virtual void ProbeNow() = 0;

  // ---- sessions, bars and mailbox ----
  // The competition and game-list session components on the dispatcher's object.
  virtual void EnsureSessionComponents(DispatcherScript& disp) = 0;
  virtual bool IsCompetitionActive() const = 0;
  // The competition mailbox under the overlay root, built hidden.
  virtual void EnsureMailbox(eng::RectTransform* overlayRoot, DispatcherScript& disp) = 0;
  virtual void TickMailboxLayout() = 0;
  // The awards and target info bars under the upper menu's canvas.
  virtual void EnsureBars(DispatcherScript& disp) = 0;
  // The mailbox service's refresh, then the awards bar's.
  virtual eng::Routine RefreshCompetitionServicesRoutine(DispatcherScript& disp) = 0;
  virtual void HideAwardsGallery() = 0;

  // ---- library ----
  virtual bool IsLibraryPanelOpen() const = 0;

  // ---- tutorial ----
  // Gets or adds the session component on the dispatcher's object; null when there is none.
  virtual ITutorialSession* EnsureTutorialSession(DispatcherScript& disp) = 0;

  // Installs the process-wide implementation (not owned; null restores the stand-in).
  static void Install(ShellServices* services);
  static ShellServices& Current();
};

// The stand-in: offline, no sessions, bars, mailbox, library panel or tutorial. The subsystems
// above the shell derive from it and replace what they provide.
class OfflineShellServices : public ShellServices {
 public:
  void RegisterRoutineHost(eng::Component*) override {}
  bool IsOnline() const override { return false; }
  eng::Signal<bool>& OnlineStateChanged() override { return onlineStateChanged; }
  void StartConnectivityMonitoring(eng::Component*) override {}
  void StopConnectivityMonitoring() override {}
  void ProbeNow() override {}
  void EnsureSessionComponents(DispatcherScript&) override {}
  bool IsCompetitionActive() const override { return false; }
  void EnsureMailbox(eng::RectTransform*, DispatcherScript&) override {}
  void TickMailboxLayout() override {}
  void EnsureBars(DispatcherScript&) override {}
  eng::Routine RefreshCompetitionServicesRoutine(DispatcherScript& disp) override;
  void HideAwardsGallery() override {}
  bool IsLibraryPanelOpen() const override { return false; }
  ITutorialSession* EnsureTutorialSession(DispatcherScript&) override { return nullptr; }

 private:
  eng::Signal<bool> onlineStateChanged;
};

}  // namespace qm
