#pragma once

// The library panel's side of hold-and-drag: follows each press of a zone or tree row to exactly
// one outcome (a tap, a scroll, or an armed drag with a ghost that ends in one drop), deciding a
// release and a drop only at the end of the frame so that the pointer-up and the drop event of one
// release make one outcome. The panel adds it to its object and wires it; it then is the drag host
// of the zones and of the tree view's rows.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/records/library/user_games_transfer.h"

namespace eng {
class RectTransform;
class ScrollRect;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class UserGamesDragController final : public eng::Component, public IUserGamesDragHost {
 public:
  struct Wiring {
    std::function<bool()> IsOpen;          // the per-frame steps run only while this holds
    std::function<bool()> IsFormShowing;   // a visible form blocks new presses and drags
    std::function<bool()> CanSaveField;    // whether the play field may be dragged out
    std::function<void(const NodeInfo&)> RowTapped;
    std::function<void(UserGamesTransferOp, const std::string& filePath, const std::string& folderPath)> TransferOp;
    std::function<void(const std::string&)> ShowMessage;
    eng::RectTransform* ContentRoot = nullptr;  // the ghost lives here
    eng::ScrollRect* TreeScroll = nullptr;
    eng::ScrollRect* OuterScroll = nullptr;
    std::vector<UserGamesDropTarget*> Zones;    // un-highlighted when a drag ends
  };

  // Builds the ghost ("DragGhost" with its "Text") on the content root; call once after wiring.
  void Wire(Wiring wiring, const DialogLayoutMetrics& metrics);
  void SetMetrics(const DialogLayoutMetrics& metrics);

  // Closing the panel, quitting and every new press clean up whatever is left.
  void CleanupTransfer();

  // ---- IUserGamesDragHost ----
  bool IsTransferActive() const override { return transferActive; }
  UserGamesTransferSourceKind ActiveSource() const override { return activeSource; }
  bool CanBeginFieldDrag() const override;
  void BeginTransfer(UserGamesTransferSourceKind source, const std::string& storageFilePath) override;
  void UpdateTransfer(const eng::PointerEventData& eventData) override;
  void EndTransfer() override;
  void CompleteDrop(UserGamesTransferTargetKind target, const std::string& folderPath) override;
  void SetDropHover(UserGamesDropTarget* target, bool hovered) override;
  void OnRowTapped(const NodeInfo* node) override;
  void OnHoldPressBegan(UserGamesTransferSourceKind source, const std::string& storageFilePath, const NodeInfo* node,
                        eng::Vec2 screenPosition, bool canArm, eng::UiImage* highlight) override;
  void OnHoldPressEnded(eng::Vec2 screenPosition) override;
  void OnHoldPressCancelled() override;

  bool HasHold() const { return holdPointerDown; }
  bool IsScrollFrozen() const { return scrollAxesFrozen; }
  eng::RectTransform* Ghost() const { return dragGhost.get(); }
  eng::UiText* GhostLabel() const { return dragGhostLabel.get(); }
  UserGamesDropTarget* HoveredDrop() const { return hoveredDrop.get(); }

  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

  // The first touch's position when there is one, else the mouse's.
  static eng::Vec2 CurrentPointer();

 private:
  bool Open() const { return wiring.IsOpen && wiring.IsOpen(); }
  bool FormShowing() const { return wiring.IsFormShowing && wiring.IsFormShowing(); }
  void ArmHoldTransfer();
  void MoveGhostToScreen(eng::Vec2 screenPosition);
  UserGamesDropTarget* RaycastDropTarget(eng::Vec2 screenPosition) const;
  void SetScrollRectsEnabled(bool enabled);
  void ClearHold();
  void EndHoldFromPhysicalRelease(eng::Vec2 screenPosition);
  void ApplyDropNow(UserGamesTransferTargetKind target, const std::string& folderPath);
  void Unhover();

  Wiring wiring;
  // The wiring's objects, held so that a rebuilt panel interface leaves nothing dangling.
  eng::Handle<eng::RectTransform> contentRoot;
  eng::Handle<eng::ScrollRect> treeScroll, outerScroll;
  std::vector<eng::Handle<UserGamesDropTarget>> zones;
  DialogLayoutMetrics metrics;
  eng::Handle<eng::RectTransform> dragGhost;
  eng::Handle<eng::UiText> dragGhostLabel;

  // Transfer (a drag with a ghost).
  UserGamesTransferSourceKind activeSource = UserGamesTransferSourceKind::None;
  std::string activeFilePath;
  bool transferActive = false;
  bool dropHandled = false;
  eng::Handle<UserGamesDropTarget> hoveredDrop;
  // Hold (a press not resolved yet).
  bool holdPointerDown = false;
  bool holdCanArm = false;
  bool holdScrollStarted = false;
  UserGamesTransferSourceKind holdSource = UserGamesTransferSourceKind::None;
  std::string holdFilePath;
  bool holdHasNode = false;
  NodeInfo holdNode{"", false, ""};
  eng::Vec2 holdDownPos;
  double holdStartTime = 0;
  eng::Handle<eng::UiImage> holdHighlight;
  eng::Color holdHighlightRest{1, 1, 1, 1};
  bool holdPainted = false;
  // Scroll freezing.
  bool scrollAxesFrozen = false;
  bool treeScrollVerticalSaved = true;
  bool outerScrollVerticalSaved = true;
  // Deferred pointer decisions.
  bool pendingPhysicalRelease = false;
  eng::Vec2 pendingReleasePos;
  bool pendingDrop = false;
  UserGamesTransferTargetKind pendingDropTarget = UserGamesTransferTargetKind::None;
  std::string pendingDropFolder;
};

}  // namespace qm
