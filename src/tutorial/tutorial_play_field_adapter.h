#pragma once

// The tutorial's play field on the real play screen: the play field's cells, the two tutorial text
// bars, the representation and keypad, the player/creator mode, the editing focus and the tutorial
// music. It keeps nothing but its three references; each member acts at once and does nothing when
// what it needs is missing. Created with the command machine for one tutorial run.

#include <optional>
#include <string>

#include "src/tutorial/tutorial_cells_play_field.h"

namespace qm {

class GameAudioController;
class GameControllerScript;
class TutorialTextBarBottomController;
class TutorialTextBarController;

class TutorialPlayFieldAdapter final : public TutorialCellsPlayField {
 public:
  TutorialPlayFieldAdapter(GameControllerScript* controller, TutorialTextBarController* textBar,
                           TutorialTextBarBottomController* bottomTextBar)
      : controller(controller), textBar(textBar), bottomTextBar(bottomTextBar) {}

  void WriteTutorialText(const std::string& text) override;
  void ClearTutorialText() override;
  void ShowTopText() override;
  void HideTopText() override;
  void WriteBottomText(const std::string& text) override;
  void ShowBottomText() override;
  void HideBottomText() override;
  void SwitchChoiceField(const std::string& representationCode) override;
  void SwitchMode(const std::string& mode) override;
  void FocusCell(int x, int y) override;
  void SetFocusLensVisible(bool visible) override;
  void ClearPlayFieldFocus() override;
  void BeginMusic(const std::string& kind, bool cyclic) override;
  void EndMusic(const std::optional<std::string>& kind) override;

 protected:
  const CellGrid* PlayGrid() const override;
  GameLogic* Logic() const override;

 private:
  GameAudioController* Audio() const;

  GameControllerScript* const controller;
  TutorialTextBarController* const textBar;
  TutorialTextBarBottomController* const bottomTextBar;
};

}  // namespace qm
