/*
 * Interprets a tutorial program that can pause: commands run in a row until one has to wait, and
 * the end of the wait resumes from the same place. That place is a stack of frames, with the
 * program's own list at the bottom and one frame on top for each open branch or loop body. Tick,
 * committed cell text and the chapter calls end waits or jump, and all come back to
 * RunUntilWaitOrEnd. Frames hold bare pointers into the program's command lists, so the program
 * must outlive them.
 */
#include "src/tutorial/tutorial_command_machine.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "src/foundation/unicode_text.h"

namespace qm {
namespace {

using C = TutorialCommandCodes;

// These step their own frame past themselves, or remove it.
bool StepsItsOwnFrame(std::string_view code) {
  return code == C::IFELSE || code == C::CHKVAR || code == C::STRLOO || code == C::EXILOO;
}

std::size_t Count(const TutorialCommandMachine::Frame& frame) { return frame.Commands ? frame.Commands->size() : 0; }

// A negative index counts as 0, so the cast to an unsigned type cannot turn it into a huge one.
bool IsDone(const TutorialCommandMachine::Frame& frame) {
  return static_cast<std::size_t>(std::max(frame.Index, 0)) >= Count(frame);
}

// Signed overflow is undefined in C++, so the sum is taken unsigned: the largest value plus 1
// gives the smallest.
int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

void TutorialCommandMachine::Start(TutorialProgram program) {
  program_ = std::make_shared<const TutorialProgram>(std::move(program));
  // Variables are cleared here and in Stop but not in GotoBlock, so they carry over from chapter
  // to chapter, also when one is replayed.
  vars_.clear();
  RebuildBlockStarts();
  if (program_->Commands.empty()) {
    RaiseFinished();
    return;
  }
  GotoBlock(0);
}

// Ends without emitting Finished. The frames go before the program they point into.
void TutorialCommandMachine::Stop() {
  CancelWait();
  frames_.clear();
  vars_.clear();
  program_.reset();
  state_ = TutorialMachineState::Idle;
  blockIndex_ = 0;
  blockStarts_.clear();
  lastResult_ = true;
}

void TutorialCommandMachine::Tick(float deltaSeconds) {
  const float elapsedMs = deltaSeconds * 1000.0f;
  if (state_ == TutorialMachineState::WaitingRecVal) {
    recTimeoutMs_ -= elapsedMs;
    if (recTimeoutMs_ > 0) return;
    // Time is up: the machine answers for the player.
    if (const std::optional<TutorialCellValue> target = recTarget_) {
      // The target is a copy, so the second call still has its values if the first should end the
      // wait and reset recTarget_.
      field_.ActivateCell(target->X, target->Y);
      field_.SetCellText(target->X, target->Y, target->Value);
    }
    // If writing the value led to OnCellTextCommitted, the wait is already completed as a success
    // and must not be stepped twice. Otherwise the result is false, and an IFELSE right after
    // takes its else branch.
    if (state_ == TutorialMachineState::WaitingRecVal) CompleteRecVal(false);
  } else if (state_ == TutorialMachineState::WaitingMs) {
    waitRemainingMs_ -= elapsedMs;
    if (waitRemainingMs_ > 0) return;
    waitRemainingMs_ = 0;
    lastResult_ = true;
    // The index still stands on the WAIMSE, which would otherwise start its wait again. A 500 ms
    // wait with ticks of 0.25 s ends on the second tick, as 0 counts as over.
    StepTop();
    state_ = TutorialMachineState::Running;
    RunUntilWaitOrEnd();
  }
}

// During a chapter this drops all open frames and jumps to the next one. At a chapter pause it
// resumes through the frames instead, stepping past the BLKSEP, and keeps lastResult_.
void TutorialCommandMachine::NextChapter() {
  if (state_ != TutorialMachineState::WaitingForBlockNav) {
    GotoBlock(blockIndex_ + 1);
    return;
  }
  StepTop();
  state_ = TutorialMachineState::Running;
  if (blockIndex_ + 1 < ChapterCount()) ++blockIndex_;
  RunUntilWaitOrEnd();
}

// In the first chapter this restarts it, as the index stays at 0.
void TutorialCommandMachine::PreviousChapter() { GotoBlock(std::max(0, blockIndex_ - 1)); }

// Ignores every cell but the awaited one. Letter case does not matter; a wrong text is cleared and
// the wait goes on with the time it has left.
void TutorialCommandMachine::OnCellTextCommitted(int x, int y, std::string_view text) {
  if (state_ != TutorialMachineState::WaitingRecVal || !recTarget_ || recTarget_->X != x || recTarget_->Y != y) return;
  if (UnicodeText::CompareOrdinalIgnoreCase(text, recTarget_->Value) == 0) {
    CompleteRecVal(true);
  } else {
    field_.ClearCellText(x, y);
  }
}

bool TutorialCommandMachine::AllowsEditingCell(int x, int y) const {
  return state_ == TutorialMachineState::WaitingRecVal && recTarget_ && recTarget_->X == x && recTarget_->Y == y;
}

// Zeros are written on failure too, so callers must go by the return value and not by the
// coordinates.
bool TutorialCommandMachine::TryGetRecValTarget(int& x, int& y) const {
  if (state_ == TutorialMachineState::WaitingRecVal && recTarget_) {
    x = recTarget_->X;
    y = recTarget_->Y;
    return true;
  }
  x = 0;
  y = 0;
  return false;
}

bool TutorialCommandMachine::CompareVar(int64_t left, std::string_view op, int64_t right) {
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == "=") return left == right;
  if (op == ">=") return left >= right;
  if (op == ">") return left > right;
  // An unknown operator compares as false, which sends CHKVAR to its else branch.
  return false;
}

void TutorialCommandMachine::RebuildBlockStarts() {
  blockStarts_.clear();
  const auto& commands = program_->Commands;
  if (commands.empty()) return;
  blockStarts_.push_back(0);
  // The last command is left out, since a BLKSEP there has no chapter after it. With five commands
  // and BLKSEP at 1 and 4, the starts are 0 and 2.
  for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
    if (commands[i].Code == C::BLKSEP) blockStarts_.push_back(static_cast<int32_t>(i + 1));
  }
}

void TutorialCommandMachine::GotoBlock(int32_t index) {
  if (!program_ || program_->Commands.empty() || blockStarts_.empty()) {
    RaiseFinished();
    return;
  }
  index = std::max(index, 0);
  if (index >= ChapterCount()) {
    EndTutorial();
    return;
  }
  CancelWait();
  blockIndex_ = index;
  lastResult_ = true;
  frames_.clear();
  // The frame covers the whole program from this start on; it is the next BLKSEP that halts it at
  // the chapter's end.
  frames_.push_back(Frame{&program_->Commands, blockStarts_[static_cast<std::size_t>(index)]});
  state_ = TutorialMachineState::Running;
  RunUntilWaitOrEnd();
}

void TutorialCommandMachine::RunUntilWaitOrEnd() {
  // A field call may stop the machine; the commands being run stay alive until this call returns.
  const std::shared_ptr<const TutorialProgram> keepAlive = program_;
  // Counted per call, so each wait gives the program a fresh budget.
  int32_t steps = 0;
  const auto overBudget = [&] {
    if (++steps <= MaxStepsWithoutWait) return false;
    const Frame& top = frames_.back();
    eng::Log::Error("TutorialCommandMachine: more than " + std::to_string(MaxStepsWithoutWait) +
                    " commands ran without a wait (chapter " + std::to_string(blockIndex_) + ", command " +
                    std::to_string(top.Index) + (top.IsLoop ? " of a loop body" : " of its list") +
                    "); ending the tutorial.");
    EndTutorial();
    return true;
  };

  while (state_ == TutorialMachineState::Running) {
    if (!program_) {
      EndTutorial();
      return;
    }
    while (!frames_.empty() && IsDone(frames_.back())) {
      Frame& top = frames_.back();
      if (!top.IsLoop || top.ExitRequested) {
        // Read before the pop, which destroys the frame. A finished branch leaves true behind, so
        // a false from inside it does not steer an IFELSE that follows.
        const bool setTrue = top.SetTrueOnComplete;
        frames_.pop_back();
        if (setTrue) lastResult_ = true;
        continue;
      }
      // The first pass is not counted, so the body can run once more than the limit. Going over it
      // ends the whole tutorial, not just the loop.
      if (++top.LoopRestarts > MaxLoopIterations) {
        eng::Log::Error("TutorialCommandMachine: STRLOO exceeded max iterations (" + std::to_string(MaxLoopIterations) +
                        "); exiting loop.");
        frames_.pop_back();
        EndTutorial();
        return;
      }
      top.Index = 0;
      // Restarts count too; an empty loop body executes no command and would otherwise escape the
      // budget.
      if (overBudget()) return;
    }
    if (frames_.empty()) {
      EndTutorial();
      return;
    }
    if (overBudget()) return;

    const std::size_t depth = frames_.size() - 1;
    const TutorialCommand& command = (*frames_[depth].Commands)[static_cast<std::size_t>(frames_[depth].Index)];
    const bool stepsItself = StepsItsOwnFrame(command.Code);
    const Outcome outcome = Execute(command);
    if (outcome == Outcome::Ended) return;
    if (outcome == Outcome::Wait || state_ != TutorialMachineState::Running) return;
    // Steps only if no frame was added or removed. A waiting command has returned above with its
    // index unmoved, and whoever ends the wait steps it.
    if (!stepsItself && frames_.size() == depth + 1) ++frames_[depth].Index;
  }
}

TutorialCommandMachine::Outcome TutorialCommandMachine::Execute(const TutorialCommand& command) {
  const std::string& code = command.Code;
  const auto& at = command.Addresses;

  // Even a wait of 0 ms lasts until the next Tick.
  if (code == C::WAIMSE) {
    state_ = TutorialMachineState::WaitingMs;
    waitRemainingMs_ = static_cast<float>(command.IntArg);
    return Outcome::Wait;
  }
  if (code == C::RECVAL) {
    const TutorialCellValue target = command.RecCell.value_or(TutorialCellValue());
    recTarget_ = target;
    recTimeoutMs_ = static_cast<float>(command.IntArg);
    // Set before the field calls, so that AllowsEditingCell already accepts the target while the
    // focus moves there.
    state_ = TutorialMachineState::WaitingRecVal;
    // Undo a disabled state first: the editing focus does not land on a disabled cell.
    field_.ActivateCell(target.X, target.Y);
    field_.FocusCell(target.X, target.Y);
    field_.SetFocusLensVisible(true);
    return Outcome::Wait;
  }
  if (code == C::BLKSEP) {
    const Frame& top = frames_.back();
    // As the last command of its list a BLKSEP ends the tutorial: at index 2 of three commands, 2
    // + 1 is not below 3.
    if (static_cast<std::size_t>(top.Index) + 1 < Count(top)) {
      CancelWait();
      state_ = TutorialMachineState::WaitingForBlockNav;
      return Outcome::Wait;
    }
    EndTutorial();
    return Outcome::Ended;
  }
  if (code == C::IFELSE) {
    // The step comes before the push; afterwards it would move the branch's own index and skip its
    // first command.
    StepTop();
    PushBranch(lastResult_ ? command.ThenCommands : command.ElseCommands);
    return Outcome::Continue;
  }
  if (code == C::CHKVAR) {
    const auto found = vars_.find(command.VarName);
    // A variable that was not set compares as 0.
    lastResult_ = CompareVar(found == vars_.end() ? 0 : found->second, command.CompareOp, command.VarValue);
    StepTop();
    PushBranch(lastResult_ ? command.ThenCommands : command.ElseCommands);
    return Outcome::Continue;
  }

  if (code == C::DISALL) {
    field_.DisableAllCells();
  } else if (code == C::ENAALL) {
    field_.EnableAllCells();
  } else if (code == C::VISALL || code == C::INVALL) {
    field_.SetAllCellsVisible(code == C::VISALL);
  } else if (code == C::CLRALL) {
    field_.ClearAllCellValues();
  } else if (code == C::DISLST) {
    field_.DisableCells(at);
  } else if (code == C::ENALST) {
    field_.EnableCells(at);
  } else if (code == C::VISLST || code == C::INVLST) {
    field_.SetCellsVisible(at, code == C::VISLST);
  } else if (code == C::CLRLST) {
    field_.ClearCellValues(at);
  } else if (code == C::WRITXT) {
    if (command.TextArg && !command.TextArg->empty()) {
      field_.WriteTutorialText(*command.TextArg);
    } else {
      field_.ClearTutorialText();
    }
  } else if (code == C::SHOTXT) {
    field_.ShowTopText();
  } else if (code == C::HIDTXT) {
    field_.HideTopText();
  } else if (code == C::WRITXB) {
    field_.WriteBottomText(command.TextArg.value_or(""));
  } else if (code == C::SHOTXB) {
    field_.ShowBottomText();
  } else if (code == C::HIDTXB) {
    field_.HideBottomText();
  } else if (code == C::PUTLST) {
    field_.PutCells(command.CellValues);
  } else if (code == C::SWCFLD) {
    field_.SwitchChoiceField(command.StringArg.value_or(""));
  } else if (code == C::SWMODE) {
    field_.SwitchMode(command.StringArg.value_or(""));
  } else if (code == C::BEGMUS) {
    field_.BeginMusic(command.StringArg.value_or(""), command.BoolArg);
  } else if (code == C::ENDMUS) {
    field_.EndMusic(command.StringArg);
  } else if (code == C::SETSRC) {
    field_.SetSourceCells(at);
  } else if (code == C::SETTRG) {
    field_.SetTargetCells(at);
  } else if (code == C::RSTATT || code == C::USETAT) {
    field_.UnsetAttributeCells(at);
  } else if (code == C::SETCOL) {
    field_.SetCellColors(at, command.ColorArg);
  } else if (code == C::RSTCOL) {
    field_.ResetCellColors(at);
  } else if (code == C::RSTALA) {
    field_.UnsetAllAttributeCells();
  } else if (code == C::RSTALC) {
    field_.ResetAllCellColors();
  } else if (code == C::SETVAR) {
    vars_[command.VarName] = command.VarValue;
  } else if (code == C::ADDVAR) {
    // An unset variable starts at 0 here, so adding 5 gives 5.
    int64_t& value = vars_[command.VarName];
    value = WrappingAdd(value, command.VarValue);
  } else if (code == C::STRLOO) {
    // Stepped first, so that leaving the loop continues with the command after it.
    StepTop();
    frames_.push_back(Frame{.Commands = &command.LoopCommands, .IsLoop = true});
  } else if (code == C::EXILOO) {
    ExitLoop();
  } else {
    eng::Log::Warning("TutorialCommandMachine: unhandled command code '" + code + "'.");
  }
  // Every command that reaches this point leaves true, so an IFELSE must directly follow the
  // RECVAL it tests. With a WRITXT in between, the then branch is taken even after a timeout.
  lastResult_ = true;
  return Outcome::Continue;
}

// Drops the innermost loop together with the branches open inside it: base, loop, branch becomes
// base alone. The frame below already stands past the STRLOO.
void TutorialCommandMachine::ExitLoop() {
  for (std::size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].IsLoop) {
      frames_[i].ExitRequested = true;
      frames_.resize(i);
      return;
    }
  }
  eng::Log::Warning("TutorialCommandMachine: EXILOO with no active STRLOO.");
  // Stepped past here: it steps its own frame, and would otherwise run again and again.
  StepTop();
}

void TutorialCommandMachine::PushBranch(const std::vector<TutorialCommand>& commands) {
  frames_.push_back(Frame{.Commands = &commands, .SetTrueOnComplete = true});
}

void TutorialCommandMachine::StepTop() {
  if (!frames_.empty()) ++frames_.back().Index;
}

// Leaves state_ alone, so callers must set the next state themselves.
void TutorialCommandMachine::CancelWait() {
  waitRemainingMs_ = 0;
  recTarget_.reset();
  recTimeoutMs_ = 0;
  field_.ClearPlayFieldFocus();
}

void TutorialCommandMachine::CompleteRecVal(bool success) {
  field_.ClearPlayFieldFocus();
  CancelWait();
  // The result must be in place before the run resumes, as the next command may be the IFELSE that
  // reads it.
  lastResult_ = success;
  StepTop();
  state_ = TutorialMachineState::Running;
  RunUntilWaitOrEnd();
}

void TutorialCommandMachine::EndTutorial() {
  CancelWait();
  RaiseFinished();
}

// The program and its variables are kept, so a chapter call can still start a chapter after the
// end. Emit comes last, once the state is settled, because a listener may call back into the
// machine.
void TutorialCommandMachine::RaiseFinished() {
  frames_.clear();
  state_ = TutorialMachineState::Finished;
  Finished.Emit();
}

}  // namespace qm
