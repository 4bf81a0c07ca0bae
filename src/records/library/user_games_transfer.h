#pragma once

// Hold-and-drag in the saved-games library: what can be dragged where (the planner), how a press
// is told apart as a tap, a scroll or an armed drag (the classifier), the host the pointer
// components report to, and the three components themselves. The classifier and the planner keep
// no state; the host follows each press to one outcome.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_math.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/string_store_ops.h"

namespace eng {
class UiImage;
}

namespace qm {

enum class UserGamesTransferSourceKind : int32_t {
  None = 0,
  FieldContent = 1,
  SharingClipboard = 2,
  StorageFile = 3,
  StorageFolder = 4,
};

enum class UserGamesTransferTargetKind : int32_t {
  None = 0,
  Folder = 1,
  SharingClipboard = 2,
  FieldContent = 3,
  StorageFile = 4,
  QrCode = 5,
};

enum class UserGamesTransferOp : int32_t {
  None = 0,
  SaveFieldToFolder = 1,
  ShareField = 2,
  ShareStoredFile = 3,
  LoadStoredFile = 4,
  PasteClipboardToFolder = 5,
  PasteClipboardToField = 6,
  MoveStoredItem = 7,
  UniteIntoGameList = 8,
  GenerateQrFromStoredFile = 9,
  GenerateQrFromField = 10,
};

enum class UserGamesPointerIntent : int32_t { Pending = 0, Scroll = 1, ArmDrag = 2 };

class UserGamesTapDragClassifier {
 public:
  static constexpr float DefaultHoldSeconds = 0.45f;
  static constexpr float DefaultHoldSlopPixels = 10;
  static constexpr float DefaultTapMaxPixels = GameSettings::CLICK_DEFINITION_MAX_PIXELS_DIFF_FOR_CLICK;

  // Movement wins over time: a press that travelled more than the slop is a scroll however long it
  // was held. Distances are |dx| + |dy| in screen pixels.
  static UserGamesPointerIntent ClassifyWhileHeld(eng::Vec2 down, eng::Vec2 current, float elapsedSeconds);
  static bool IsTapOnRelease(eng::Vec2 down, eng::Vec2 up);
  static bool CanArmDrag(UserGamesTransferSourceKind source, bool isFolder, bool canArmZone, bool isProtectedRoot);
  // False while the primary mouse button is held or the first touch is still on the screen.
  static bool ShouldHonorPointerEnd();
};

class UserGamesTransferPlanner {
 public:
  static UserGamesTransferOp Plan(UserGamesTransferSourceKind source, UserGamesTransferTargetKind target);
  static bool IsValidDrop(UserGamesTransferSourceKind source, UserGamesTransferTargetKind target) {
    return Plan(source, target) != UserGamesTransferOp::None;
  }
  // Refuses empty paths, the source itself or its own parent as destination, and a folder into its
  // own subtree.
  static bool IsValidStorageMove(std::string_view source, std::string_view dest, bool sourceIsFolder);
  // The text before the last '/', or empty when there is none after the first character.
  static std::string ParentPath(std::string_view path);
};

class UserGamesDropTarget;

// What the pointer components and tree rows tell the library panel.
class IUserGamesDragHost {
 public:
  using NodeInfo = StringStoreOps::NodeInfo;
  virtual ~IUserGamesDragHost() = default;

  virtual bool IsTransferActive() const = 0;
  virtual UserGamesTransferSourceKind ActiveSource() const = 0;
  virtual bool CanBeginFieldDrag() const = 0;
  virtual void BeginTransfer(UserGamesTransferSourceKind source, const std::string& storageFilePath) = 0;
  virtual void UpdateTransfer(const eng::PointerEventData& eventData) = 0;
  virtual void EndTransfer() = 0;
  virtual void CompleteDrop(UserGamesTransferTargetKind target, const std::string& folderPath) = 0;
  virtual void SetDropHover(UserGamesDropTarget* target, bool hovered) = 0;
  virtual void OnRowTapped(const NodeInfo* node) = 0;
  virtual void OnHoldPressBegan(UserGamesTransferSourceKind source, const std::string& storageFilePath,
                                const NodeInfo* node, eng::Vec2 screenPosition, bool canArm,
                                eng::UiImage* highlight) = 0;
  virtual void OnHoldPressEnded(eng::Vec2 screenPosition) = 0;
  virtual void OnHoldPressCancelled() = 0;
};

// On the sharing and field zones. The host outlives the zones (both belong to the panel).
class UserGamesDragSource final : public eng::Component,
                                  public eng::IPointerDownHandler,
                                  public eng::IPointerUpHandler,
                                  public eng::IPointerCancelHandler {
 public:
  UserGamesTransferSourceKind SourceKind = UserGamesTransferSourceKind::None;
  IUserGamesDragHost* Host = nullptr;
  eng::Handle<eng::UiImage> Highlight;

  void OnPointerDown(eng::PointerEventData& eventData) override;
  void OnPointerUp(eng::PointerEventData& eventData) override;
  void OnPointerCancel(eng::PointerEventData& eventData) override;
};

// On the three zones and on every tree row.
class UserGamesDropTarget final : public eng::Component,
                                  public eng::IDropHandler,
                                  public eng::IPointerEnterHandler,
                                  public eng::IPointerExitHandler {
 public:
  UserGamesTransferTargetKind TargetKind = UserGamesTransferTargetKind::None;
  std::string FolderPath;  // a row's full path; empty for a zone
  IUserGamesDragHost* Host = nullptr;
  eng::Handle<eng::UiImage> TargetGraphic;
  // A row's colour when not highlighted (a selected row keeps its selection colour); without it
  // rows take the field background and zones the button background.
  bool HasRestColor = false;
  eng::Color RestColor;

  void SetHighlighted(bool highlighted);
  bool IsRow() const;

  void OnDrop(eng::PointerEventData& eventData) override;
  void OnPointerEnter(eng::PointerEventData& eventData) override;
  void OnPointerExit(eng::PointerEventData& eventData) override;
};

// On every tree row; the tree view keeps Node current when it reuses the row for another entry.
class UserGamesTreeRowInteraction final : public eng::Component,
                                          public eng::IPointerDownHandler,
                                          public eng::IPointerUpHandler,
                                          public eng::IPointerCancelHandler {
 public:
  using NodeInfo = StringStoreOps::NodeInfo;
  NodeInfo Node{"", false, ""};
  bool HasNode = false;
  IUserGamesDragHost* Host = nullptr;

  void OnPointerDown(eng::PointerEventData& eventData) override;
  void OnPointerUp(eng::PointerEventData& eventData) override;
  void OnPointerCancel(eng::PointerEventData& eventData) override;
};

}  // namespace qm
