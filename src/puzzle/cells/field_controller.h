#pragma once

// What the fields and their cells ask of the layers above them. The play-screen controller and the
// rules engine are built on top of the cells, so the cells see them only through these views.

#include <cstdint>
#include <memory>
#include <string_view>

#include "src/foundation/game_modes.h"

namespace eng {
class Sprite;
}

namespace qm {

class Game;
class GameSettings;

// The state of the rules engine that the cell rules read.
class IGameLogicState {
 public:
  virtual ~IGameLogicState() = default;
  // The game on the field; null before the first set-up.
  virtual const Game* CurrentGame() const = 0;
  virtual int32_t CurrentTargetIndex() const = 0;
  virtual bool IsShowSolutionMode() const = 0;
};

// The play-screen controller as its fields see it.
class IFieldController {
 public:
  virtual ~IFieldController() = default;
  // The dispatcher's settings record; null without a dispatcher.
  virtual const GameSettings* DispatcherSettings() const = 0;
  // The dispatcher's game mode; Vezuzazuv without a dispatcher.
  virtual GameModeType DispatcherGameMode() const = 0;
  // The rules engine of the running game; null when there is none.
  virtual const IGameLogicState* RulesEngine() const = 0;
  // The icon of a keypad key's purpose (the keypad icon table); null when it has none.
  virtual std::shared_ptr<eng::Sprite> ChoiceIcon(std::string_view purpose) const = 0;
};

}  // namespace qm
