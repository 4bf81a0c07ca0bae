/*
 * Passes tutorial actions on to the objects that carry them out: texts to the two bars,
 * representation, mode and focus to the controller and its event machine, music to an audio object
 * found through the controller. The grid, the logic and the audio object are looked up anew on
 * each call and not kept, so a change on the screen is seen by the next command. PlayGrid and
 * Logic override hooks of the base class.
 */
#include "src/tutorial/tutorial_play_field_adapter.h"

#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/tutorial/tutorial_text_bar.h"

namespace qm {

const CellGrid* TutorialPlayFieldAdapter::PlayGrid() const {
  // Two links can be missing here, the controller or its field script; either one gives null.
  const FieldScript* field = controller ? controller->PlayFieldScript() : nullptr;
  return field ? field->HpArr() : nullptr;
}

GameLogic* TutorialPlayFieldAdapter::Logic() const { return controller ? controller->MyGameLogic() : nullptr; }

GameAudioController* TutorialPlayFieldAdapter::Audio() const {
  // The audio controller hangs on a dispatcher above the controller's game object, so the search
  // goes up through the parents.
  const auto* dispatcher = controller ? controller->gameObject()->GetComponentInParent<DispatcherScript>(true) : nullptr;
  return dispatcher ? dispatcher->GameAudioSCR : nullptr;
}

void TutorialPlayFieldAdapter::WriteTutorialText(const std::string& text) {
  if (textBar) textBar->ShowText(text);
}
void TutorialPlayFieldAdapter::ClearTutorialText() {
  if (textBar) textBar->ClearText();
}
void TutorialPlayFieldAdapter::ShowTopText() {
  if (textBar) textBar->Show();
}
void TutorialPlayFieldAdapter::HideTopText() {
  if (textBar) textBar->Hide();
}
void TutorialPlayFieldAdapter::WriteBottomText(const std::string& text) {
  if (bottomTextBar) bottomTextBar->ShowText(text);
}
void TutorialPlayFieldAdapter::ShowBottomText() {
  if (bottomTextBar) bottomTextBar->Show();
}
void TutorialPlayFieldAdapter::HideBottomText() {
  if (bottomTextBar) bottomTextBar->Hide();
}

void TutorialPlayFieldAdapter::SwitchChoiceField(const std::string& representationCode) {
  if (controller) controller->ForceTutorialRepresentation(representationCode);
}

void TutorialPlayFieldAdapter::SwitchMode(const std::string& mode) {
  if (controller) controller->ApplyTutorialMode(mode);
}

void TutorialPlayFieldAdapter::FocusCell(int x, int y) {
  HexaScript* cell = GetHex(x, y);
  UserEventMachine* machine = controller ? controller->MyUserEventMachine() : nullptr;
  // A non-null machine implies a non-null controller, which is why the last line can use the
  // controller unchecked. Without a cell the lens keeps its state.
  if (!cell || !machine) return;
  machine->DoFocusPlayFieldCell(cell);
  FocusLensGeometry::SetVisible(controller->FocusLensObject(), true);
}

void TutorialPlayFieldAdapter::SetFocusLensVisible(bool visible) {
  if (!controller) return;
  // Hiding also drops the focus, before the lens goes; showing brings back the lens alone and
  // selects no cell.
  if (!visible) {
    if (UserEventMachine* machine = controller->MyUserEventMachine()) machine->ClearPlayFieldFocus();
  }
  FocusLensGeometry::SetVisible(controller->FocusLensObject(), visible);
}

void TutorialPlayFieldAdapter::ClearPlayFieldFocus() { SetFocusLensVisible(false); }

void TutorialPlayFieldAdapter::BeginMusic(const std::string& kind, bool cyclic) {
  if (GameAudioController* audio = Audio()) audio->BeginTutorialMusic(kind, cyclic);
}

void TutorialPlayFieldAdapter::EndMusic(const std::optional<std::string>& kind) {
  // No kind is passed on as an empty string.
  if (GameAudioController* audio = Audio()) audio->EndTutorialMusic(kind.value_or(std::string()));
}

}  // namespace qm
