#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// What a saved or shared record carries.
enum class GameSaveKind : int32_t {
  TaskOnly = 0,      // targets and sources only
  WithSolution = 1,  // plus the solution
  WithState = 2,     // plus the player's progress cells
};

// The options of one opening of the library panel.
struct SaveGameOptions {
  bool showTaskOnly = true;
  bool showWithSolution = false;
  bool showWithState = false;
  GameSaveKind defaultKind = GameSaveKind::TaskOnly;
  // May this kind be chosen for a save of the whole list; none = no test.
  std::function<bool(GameSaveKind)> canSelect;
  // The same test for the current game alone.
  std::function<bool(GameSaveKind)> canSelectCurrentGame;

  // Shows and selects exactly this kind, without tests.
  static SaveGameOptions ForcedKind(GameSaveKind kind) {
    SaveGameOptions options;
    options.showTaskOnly = kind == GameSaveKind::TaskOnly;
    options.showWithSolution = kind == GameSaveKind::WithSolution;
    options.showWithState = kind == GameSaveKind::WithState;
    options.defaultKind = kind;
    return options;
  }
};

// Whether the save form's message field edits the list message or the game message.
class SaveMessageFieldChoice {
 public:
  static constexpr std::string_view ListMessageLabelKey = "panel.list_message";
  static constexpr std::string_view GameMessageLabelKey = "panel.game_message_single";

  static bool EditsListMessage(bool showCurrentGameOnlyToggle, bool currentGameOnly) {
    return showCurrentGameOnlyToggle && !currentGameOnly;
  }
  static std::string_view LabelKey(bool showCurrentGameOnlyToggle, bool currentGameOnly) {
    return EditsListMessage(showCurrentGameOnlyToggle, currentGameOnly) ? ListMessageLabelKey : GameMessageLabelKey;
  }
  static std::string ResolveFieldValue(bool showCurrentGameOnlyToggle, bool currentGameOnly,
                                       const std::optional<std::string>& listMsg,
                                       const std::optional<std::string>& gameMsg) {
    const auto& chosen = EditsListMessage(showCurrentGameOnlyToggle, currentGameOnly) ? listMsg : gameMsg;
    return chosen.value_or(std::string());
  }
};

}  // namespace qm
