/*
 * Switches between full-screen objects and decides from them, and from the open tests of the
 * modals, whether the board may have the input. Nothing about visibility is cached: each query
 * asks the objects and the tests again, so a screen toggled elsewhere still counts.
 */
#include "src/shell/screen_stack.h"

#include "engine/ui/event_system.h"
#include "src/puzzle/editing/input_state.h"

namespace qm {

void ScreenStack::SetScreens(eng::GameObject* playScreen, std::initializer_list<eng::GameObject*> others) {
  screens.clear();
  // The play screen is stored even when null, because index 0 is its fixed place:
  // IsPlayScreenShown reads the front and BlockingLayer starts at 1.
  screens.emplace_back(playScreen);
  for (eng::GameObject* go : others) {
    if (go) screens.emplace_back(go);
  }
}

void ScreenStack::ShowOnly(eng::GameObject* screen) {
  for (const eng::Handle<eng::GameObject>& handle : screens) {
    if (eng::GameObject* go = handle.get(); go && go != screen) go->SetActive(false);
  }
  if (!screen) return;
  screen->SetActive(true);
  if (onShown) onShown(*screen);
}

eng::GameObject* ScreenStack::ShownScreen() const {
  for (const eng::Handle<eng::GameObject>& handle : screens) {
    if (eng::GameObject* go = handle.get(); go && go->activeInHierarchy()) return go;
  }
  return nullptr;
}

bool ScreenStack::IsPlayScreenShown() const {
  const eng::GameObject* play = screens.empty() ? nullptr : screens.front().get();
  return play && play->activeInHierarchy();
}

void ScreenStack::AddModal(std::string name, std::function<bool()> isOpen) {
  modals.push_back({std::move(name), std::move(isOpen)});
}

const char* ScreenStack::BlockingLayer() const {
  for (size_t i = 1; i < screens.size(); ++i) {
    if (const eng::GameObject* go = screens[i].get(); go && go->activeInHierarchy()) return go->name().c_str();
  }
  for (const Modal& modal : modals) {
    if (modal.isOpen && modal.isOpen()) return modal.name.c_str();
  }
  return nullptr;
}

bool ScreenStack::BoardTakesInput() const {
  return IsPlayScreenShown() && !IsStartupOpen() && !IsBlockingGameInputForOverlay();
}

bool ScreenStack::IsUiControlAt(eng::Vec2 screenPoint) {
  const eng::EventSystem* events = eng::EventSystem::current();
  return events && !events->RaycastAll(screenPoint).empty();
}

void ScreenStack::KeepUiPointerFromBoard(InputState& input) {
  // The test uses the point where the press began, so a drag that starts on a control and leaves
  // it still does not pan the board.
  if ((input.derClick0 || input.derDrop0 || input.low0 || input.derDrag0) && IsUiControlAt(input.lastDownPos0)) {
    input.suppressPointer0Click = true;
    input.panDeltaScreen = {0, 0};
  }
  if (input.pinchActive && IsUiControlAt(input.pinchCentroid)) {
    input.pinchActive = false;
    // A factor of 1 means no zoom.
    input.pinchScaleFactor = 1;
  }
}

}  // namespace qm
