#pragma once

// One tutorial on the play screen: loads the program, shows a small panel when none can be had,
// prepares the play screen (the tutorial's text bars and chapter buttons, the game bars hidden, no
// pan or zoom), runs the command machine on the board, turns horizontal swipes into chapter
// navigation, hands the player's committed values to the machine and tells the editing machine
// which cell may be edited. When the program ends the tutorial is marked completed and, after
// start-up, a normal game follows.
//
// Every start and every stop begins a new run: a download that arrives for an earlier run is
// dropped. A run whose program ends inside a call into its machine is released only once that call
// has returned.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "src/foundation/game_modes.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/tutorial/tutorial_command_machine.h"
#include "src/tutorial/tutorial_swipe_detector.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class TutorialEdgeNavController;
class TutorialPlayFieldAdapter;
class TutorialTextBarBottomController;
class TutorialTextBarController;
struct TutorialProgram;

class TutorialSessionController final : public ITutorialSession {
 public:
  static constexpr const char* UnavailablePanelName = "TutorialUnavailable";

  // The session on the dispatcher's object, found or added, bound to it; null without one.
  static TutorialSessionController* EnsureOn(DispatcherScript* dispatcher);

  eng::Routine StartTutorialRoutine(std::string name) override;
  void Tick(float deltaSeconds) override;
  void NextChapter();
  void PreviousChapter();
  void NotifyCellCommitted(int x, int y, std::string text) override;
  bool AllowsEditingCell(int x, int y) const override;
  bool TryGetRecValTarget(int& x, int& y) const override;
  void Stop() override;
  void ApplyLocalizedLabels() override;
  bool HidesGameBars() const override { return gameBarsHidden; }

  static void HideFocusUnlessRecVal(TutorialMachineState state, ITutorialPlayField& field);

  // What a run shows, for the scene and its tests.
  const TutorialCommandMachine* Machine() const { return run ? run->machine.get() : nullptr; }
  TutorialEdgeNavController* EdgeNav() const { return edgeNav.get(); }
  TutorialTextBarController* TextBar() const { return textBar.get(); }
  TutorialTextBarBottomController* BottomTextBar() const { return bottomTextBar.get(); }
  eng::GameObject* UnavailablePanel() const { return unavailablePanel.get(); }
  eng::Button* UnavailableOkButton() const { return unavailableOk.get(); }

  void OnDestroy() override;

 private:
  // The adapter and the machine on it, with the machine's Finished subscription.
  struct Run {
    std::unique_ptr<TutorialPlayFieldAdapter> adapter;
    std::unique_ptr<TutorialCommandMachine> machine;
    eng::Subscription finished;
    ~Run();
  };

  void BeginWithProgram(TutorialProgram program);
  void OnTutorialFinished();
  void RefreshChapterNavButtons();
  void UpdateSwipeNavigation();
  // Calls into the running machine; a run stopped inside the call is freed after it.
  template <class Call>
  void WithMachine(Call call);
  void ReleaseRetiredRuns();
  void SetGameBarsActive(bool active);
  void EnsureUnavailablePanel();
  void ShowUnavailable();
  void HideUnavailable();
  bool IsUnavailableShown() const;

  DispatcherScript* disp = nullptr;
  std::unique_ptr<Run> run;
  std::vector<std::unique_ptr<Run>> retiredRuns;
  int machineCallDepth = 0;
  eng::Handle<TutorialTextBarController> textBar;
  eng::Handle<TutorialTextBarBottomController> bottomTextBar;
  eng::Handle<TutorialEdgeNavController> edgeNav;
  std::optional<TutorialSwipeDetector> swipeDetector;
  eng::Handle<eng::GameObject> unavailablePanel;
  eng::Handle<eng::UiText> unavailableLabel;
  eng::Handle<eng::UiText> unavailableOkLabel;
  eng::Handle<eng::Button> unavailableOk;
  bool useTouchSwipe = false;
  bool gameBarsHidden = false;
  // The dispatcher's mode when the running program began.
  GameModeType modeBeforeProgram = GameModeType::Tutorial;
  // Raised by every start and every stop; a load reports only to the run that asked for it.
  uint64_t runId = 0;
};

}  // namespace qm
