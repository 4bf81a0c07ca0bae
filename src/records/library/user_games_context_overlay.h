#pragma once

// The library's one modal box: the action menu of a tree entry, name prompts, the save, share and
// load forms and a yes/no question, each built on demand inside the same box over the panel. While
// the box shows it has the keyboard (its own input scope); every callback runs after the box has
// hidden, with the texts exactly as typed. Checking names is the library operations' business.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/puzzle/record/game_save_kind.h"
#include "src/records/library/user_games_tree_presenter.h"

namespace eng {
class GameObject;
class InputField;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

enum class UserGamesContextMenuItem : int32_t {
  CreateFolder = 0,
  Rename = 1,
  Delete = 2,
  CreateListFromFolder = 3,
};

class UserGamesContextMenuRules {
 public:
  static std::vector<UserGamesContextMenuItem> ForNode(bool isFolder, bool isProtectedRoot);
  static std::vector<UserGamesContextMenuItem> ForPath(std::string_view path, bool isFolder);
  static std::string_view LabelKey(UserGamesContextMenuItem item);
  // "CreateFolder", ...: the item's enum name.
  static std::string_view Name(UserGamesContextMenuItem item);
};

class UserGamesContextOverlay {
 public:
  using NameCallback = std::function<void(const std::string&)>;
  using NameMsgCallback = std::function<void(const std::string& name, const std::string& message)>;
  using SaveCallback = std::function<void(const std::string& name, const std::string& message, GameSaveKind kind,
                                          bool currentGameOnly)>;
  using ShareCallback = std::function<void(const std::string& message, GameSaveKind kind, bool currentGameOnly)>;
  static constexpr int MessageCharacterLimit = 255;

  // Builds "ContextOverlay" over `parent`, hidden. `panelScope` gets the keyboard back whenever the
  // box hides, and `onHidden` runs after every hide.
  UserGamesContextOverlay(eng::RectTransform* parent, KolvuDialogInputScope* panelScope,
                          const DialogLayoutMetrics& metrics, std::function<void()> onHidden);
  UserGamesContextOverlay(const UserGamesContextOverlay&) = delete;
  UserGamesContextOverlay& operator=(const UserGamesContextOverlay&) = delete;

  // Titles and messages are display texts.
  void ShowActionMenu(const std::vector<UserGamesContextMenuItem>& items,
                      std::function<void(UserGamesContextMenuItem)> onItem);
  void ShowNamePrompt(std::string_view title, std::optional<std::string_view> initialValue, NameCallback onOk);
  void ShowNameMsgPrompt(std::string_view title, std::string_view defaultName, std::string_view defaultMsg,
                         NameMsgCallback onOk);
  void ShowSaveForm(std::string_view defaultName, std::optional<std::string> listMsg, std::optional<std::string> gameMsg,
                    const SaveKindUiState& state, GameSaveKind defaultKind, SaveCallback onOk);
  void ShowShareForm(std::optional<std::string> listMsg, std::optional<std::string> gameMsg,
                     const SaveKindUiState& state, GameSaveKind defaultKind, ShareCallback onOk, bool useScopedLabels);
  void ShowLoadForm(const SaveKindUiState& state, GameSaveKind defaultKind, std::function<void(GameSaveKind)> onOk);
  void ShowConfirm(std::string_view message, std::function<void()> onYes, std::function<void()> onCancel = nullptr);
  void Hide();
  bool IsVisible() const;
  void SetMetrics(const DialogLayoutMetrics& metrics);

  eng::GameObject* OverlayObject() const { return overlayGo.get(); }
  eng::RectTransform* Box() const { return boxRt.get(); }
  KolvuDialogInputScope* Scope() const { return overlayScope.get(); }

  // The kind a wanted kind falls back to when the scope cannot offer it.
  static GameSaveKind FallbackKind(GameSaveKind wanted, bool canSolution, bool canState);

 private:
  struct KindRadios;
  struct MessageBinding;

  void BeginForm();
  void ShowBox();
  void ApplyBoxSize();
  void AddCancel();
  eng::Button* AddButton(std::string name, std::string_view labelKey, std::function<void()> onClick);
  eng::UiText* AddLabel(std::string name, std::string_view text, bool centred);
  eng::InputField* AddField(std::string name, std::string_view value, int characterLimit);
  // Builds the radios and, when the state shows it, the current-game-only option; returns the form's
  // live choice.
  std::shared_ptr<KindRadios> BuildSaveKindRadios(const SaveKindUiState& state, GameSaveKind defaultKind);
  std::shared_ptr<MessageBinding> WireTogglingMessageField(const std::shared_ptr<KindRadios>& radios,
                                                           const SaveKindUiState& state,
                                                           std::optional<std::string> listMsg,
                                                           std::optional<std::string> gameMsg, eng::UiText* label,
                                                           eng::InputField* field, bool useScopedLabels);
  // Hides, then runs `action`.
  void Finish(const std::function<void()>& action);

  eng::Handle<eng::RectTransform> overlayRoot;
  eng::Handle<eng::GameObject> overlayGo;
  eng::Handle<eng::RectTransform> boxRt;
  eng::Handle<eng::GameObject> boxGo;
  eng::Handle<KolvuDialogInputScope> overlayScope;
  eng::Handle<KolvuDialogInputScope> panelScope;
  std::function<void()> onHidden;
  DialogLayoutMetrics metrics;
  std::function<void()> pendingYes;
  // What Escape runs besides hiding: a confirmation's No, so that a caller always hears an answer.
  std::function<void()> pendingCancel;
  std::function<void()> scopeApplier;
};

}  // namespace qm
