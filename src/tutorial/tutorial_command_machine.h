#pragma once

// Runs a parsed tutorial program on the play field: command after command until one waits (a
// pause, an expected input, a chapter end), with a frame stack for branches and loops, integer
// variables and chapters split at the top-level BLKSEP commands.
//
// `Finished` is raised from inside the call that ended the program, as that call's last act: its
// handler may stop, restart or even destroy the machine.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/signal.h"
#include "src/tutorial/tutorial_play_field.h"
#include "src/tutorial/tutorial_program.h"

namespace qm {

enum class TutorialMachineState {
  Idle = 0,
  Running = 1,
  WaitingMs = 2,
  WaitingRecVal = 3,
  WaitingForBlockNav = 4,
  Finished = 5,
  Unavailable = 6,  // the session's, never the machine's
};

class TutorialCommandMachine {
 public:
  static constexpr int32_t MaxLoopIterations = 10000;
  // Commands (and loop restarts) one call may run before it reaches a wait; a program is
  // downloaded, and loops inside loops would otherwise stall the frame for as long as they like.
  static constexpr int32_t MaxStepsWithoutWait = 100000;

  struct Frame {
    const std::vector<TutorialCommand>* Commands = nullptr;
    int32_t Index = 0;
    bool SetTrueOnComplete = false;
    bool IsLoop = false;
    bool ExitRequested = false;
    int32_t LoopRestarts = 0;
  };

  explicit TutorialCommandMachine(ITutorialPlayField& field) : field_(field) {}
  TutorialCommandMachine(const TutorialCommandMachine&) = delete;
  TutorialCommandMachine& operator=(const TutorialCommandMachine&) = delete;

  // Runs the program from chapter 0; an empty program finishes at once.
  void Start(TutorialProgram program);
  // Forgets the program and returns to Idle without raising Finished.
  void Stop();
  void Tick(float deltaSeconds);
  void NextChapter();
  void PreviousChapter();
  void OnCellTextCommitted(int x, int y, std::string_view text);
  // Only the cell of a pending expected input may be edited.
  bool AllowsEditingCell(int x, int y) const;
  bool TryGetRecValTarget(int& x, int& y) const;

  static bool CompareVar(int64_t left, std::string_view op, int64_t right);

  TutorialMachineState State() const { return state_; }
  bool LastResult() const { return lastResult_; }
  int32_t BlockIndex() const { return blockIndex_; }
  int32_t ChapterCount() const { return static_cast<int32_t>(blockStarts_.size()); }

  eng::Signal<> Finished;

 private:
  enum class Outcome { Continue, Wait, Ended };

  void RebuildBlockStarts();
  void GotoBlock(int32_t index);
  void RunUntilWaitOrEnd();
  Outcome Execute(const TutorialCommand& command);
  void ExitLoop();
  void PushBranch(const std::vector<TutorialCommand>& commands);
  void StepTop();
  void CancelWait();
  void CompleteRecVal(bool success);
  // Each of these raises Finished last; the caller must return without touching the machine.
  void EndTutorial();
  void RaiseFinished();

  ITutorialPlayField& field_;
  std::vector<Frame> frames_;
  std::vector<int32_t> blockStarts_;
  std::unordered_map<std::string, int64_t> vars_;
  std::shared_ptr<const TutorialProgram> program_;
  int32_t blockIndex_ = 0;
  float waitRemainingMs_ = 0;
  std::optional<TutorialCellValue> recTarget_;
  float recTimeoutMs_ = 0;
  TutorialMachineState state_ = TutorialMachineState::Idle;
  bool lastResult_ = true;
};

// The rules engine stands still while a tutorial session exists and is active.
struct TutorialGameLogicFreeze {
  template <class Session>
  static bool ShouldFreeze(const Session* session) {
    return session != nullptr && session->active;
  }
};

}  // namespace qm
