#pragma once

// The screens and modals of the app and the one arbiter of input to the board.
//
// The screens are the full-screen objects of the dispatcher (the play screen first, then the menu,
// settings and account screens): exactly one is shown, and showing one hides the others. Above them
// sit modals, each known by a test of whether it is open now (an active dialog input scope, the
// library panel, the end-of-game overlay; the start-up overlay is a modal of its own kind, since
// the music ignores it). The board takes input only while the play screen is the shown screen and
// no modal is open; even then a press that lands on a UI control (a raycast target of a canvas) is
// the control's, not the board's.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace qm {

class InputState;

class ScreenStack {
 public:
  // The play screen, then the other full-screen objects; nulls are skipped.
  void SetScreens(eng::GameObject* playScreen, std::initializer_list<eng::GameObject*> others);
  // Shows `screen` and hides every other screen (null hides them all), then tells `onShown`.
  void ShowOnly(eng::GameObject* screen);
  std::function<void(eng::GameObject& screen)> onShown;
  // The screen shown, null when none is.
  eng::GameObject* ShownScreen() const;
  bool IsPlayScreenShown() const;

  // A modal above the screens, open while `isOpen` holds; tested in the order added.
  void AddModal(std::string name, std::function<bool()> isOpen);
  // The start-up overlay, which blocks the board but not the music.
  void SetStartupModal(std::function<bool()> isOpen) { startupOpen = std::move(isOpen); }
  bool IsStartupOpen() const { return startupOpen && startupOpen(); }
  // A screen other than the play screen is shown, or a modal is open; null without one.
  const char* BlockingLayer() const;
  bool IsBlockingGameInputForOverlay() const { return BlockingLayer() != nullptr; }

  // The play screen is shown and nothing above it is open.
  bool BoardTakesInput() const;
  // After the board's input was sampled: a press, drag or zoom over a UI control is the control's,
  // so the board sees no click, no pan and no zoom from it.
  static void KeepUiPointerFromBoard(InputState& input);
  // Whether a raycast target of a canvas lies under the screen point.
  static bool IsUiControlAt(eng::Vec2 screenPoint);

 private:
  struct Modal {
    std::string name;
    std::function<bool()> isOpen;
  };
  std::vector<eng::Handle<eng::GameObject>> screens;
  std::vector<Modal> modals;
  std::function<bool()> startupOpen;
};

}  // namespace qm
