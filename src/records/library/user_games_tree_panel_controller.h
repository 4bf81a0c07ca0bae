#pragma once

// The saved-games library panel: a full-screen overlay with the tree, the three zones (sharing
// clipboard, QR code, field content), one message line and a close button. It hosts the presenter,
// the tree view, the context forms and the hold-and-drag layer, turns row taps into row menus and
// planned drops into forms and operations, and is the host of the sharing routines. The menu opens
// it with the play field's callbacks; while it is open the board takes no input.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/records/library/user_games_context_overlay.h"
#include "src/records/library/user_games_presenter_sharing_host.h"
#include "src/records/library/user_games_transfer.h"
#include "src/records/library/user_games_tree_presenter.h"
#include "src/records/user_games_sharing.h"

namespace eng {
class Button;
class Canvas;
class CanvasGroup;
class RectTransform;
class ScrollRect;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;
class UserGamesDragController;
class UserGamesQrOverlay;
class UserGamesTreeListView;

class UserGamesTreePanelController final : public eng::Component, public UserGamesPresenterSharingHost {
 public:
  using NodeInfo = StringStoreOps::NodeInfo;
  using GameLoaded = std::function<void(const Game&, const std::string&)>;
  using ListLoaded = std::function<void(const GameList&, const std::string&)>;

  static constexpr std::string_view ObjectName = "UserGamesTreePanel";
  static constexpr std::string_view ContentRootName = "VirtualScreenUserGamesContent";
  static constexpr int UiBuildVersion = 15;
  static constexpr int CanvasSortingOrder = 200;
  static constexpr float DimmedFieldAlpha = 0.45f;

  UserGamesTreePanelController();
  ~UserGamesTreePanelController() override;

  // Once, right after the object was made; a null dispatcher means no play field, no server work and
  // the process-wide user conf.
  void Init(DispatcherScript* dispatcher);
  void Open(GameLoaded onLoaded, UserGamesTreePresenter::JsonForSave jsonProvider,
            std::optional<SaveGameOptions> options, std::optional<std::string> defaultName,
            std::optional<std::string> initialMsg, std::function<void(const std::string&)> onSaved,
            std::function<void()> onClosed, std::function<bool()> canSaveCurrentField, ListLoaded onListLoaded);
  // A yes/no question in the panel's style; while the panel is closed only the question shows and
  // the panel stays closed.
  void RequestConfirm(const std::string& message, std::function<void()> onYes);
  void ClosePanel() { HidePanel(); }
  bool IsPanelOpen() const;
  // At quit: hides without callbacks or overlays.
  void ForceHideForQuit();
  void RefreshLocalizedUi();

  // The gesture layer's outcomes: a tap on a row, and a planned drop.
  void OnRowTapped(const NodeInfo& node);
  void HandleTransferOp(UserGamesTransferOp op, const std::string& filePath, const std::string& folderPath);
  void RefreshTree();
  void UpdateDropZoneStates();

  // Raised for every planned drop before its form or operation starts.
  eng::Signal<UserGamesTransferOp, const std::string&, const std::string&> TransferPlanned;

  UserGamesTreePresenter& Presenter() { return presenter; }
  UserGamesSharing* Sharing() const { return sharing.get(); }
  UserGamesTreeListView* TreeView() const { return treeListView.get(); }
  UserGamesContextOverlay* ContextOverlay() const { return contextOverlay.get(); }
  UserGamesQrOverlay* QrOverlay() const { return qrOverlay.get(); }
  UserGamesDragController* Drag() const { return drag.get(); }
  UserGamesDropTarget* SharingDrop() const { return sharingDrop.get(); }
  UserGamesDropTarget* FieldDrop() const { return fieldDrop.get(); }
  UserGamesDropTarget* QrDrop() const { return qrDrop.get(); }
  eng::CanvasGroup* FieldCanvasGroup() const { return fieldCanvasGroup.get(); }
  eng::UiText* MessageLabel() const { return messageLabel.get(); }
  eng::Button* CancelButton() const { return cancelButton.get(); }
  eng::RectTransform* ContentRoot() const { return contentRoot.get(); }
  eng::ScrollRect* OuterScroll() const { return outerScrollRect.get(); }
  const KolvuUgUiDialogScaffold::InsetScrollListResult& TreeList() const { return treeList; }
  KolvuDialogInputScope* InputScope() const { return inputScope.get(); }
  const DialogLayoutMetrics& Metrics() const { return dialogMetrics; }
  bool IsTransientConfirmation() const { return transientConfirm; }

  void Update() override;
  void OnDestroy() override;

  // ---- UserGamesSharingHost (the presenter's part is forwarded by the base) ----
  bool IsOpen() const override { return IsPanelOpen(); }
  void ShowMessage(const std::string& text) override;
  void RequestTreeRefresh() override { RefreshTree(); }
  void OnGameLoaded(const Game& game, const std::string& path) override;
  void OnListLoaded(const GameList& list, const std::string& path) override;
  void ShowQrOverlay(std::shared_ptr<eng::Texture2D> texture, const std::string& url) override;

 private:
  void WirePresenter();
  void BuildUiIfNeeded();
  void BuildZones(eng::RectTransform* parent);
  UserGamesDropTarget* CreateZone(eng::RectTransform* parent, const std::string& name,
                                  UserGamesTransferTargetKind target, UserGamesTransferSourceKind source);
  void WireDrag();
  void ApplyUnifiedUi();
  void ApplyVirtualScreenLayout();
  void HidePanel();
  void SetShown(bool shown);
  void RestoreFromTransientConfirm();
  // Only the question (the forms' overlay) stays while the panel is closed.
  void SetTransientChildrenActive(bool active);
  void OnThemeChanged();
  float MinimalYXRatio() const;
  void HandleContextItem(UserGamesContextMenuItem item, const NodeInfo& node);
  void BeginClipboardToFolder(const std::string& folder);
  void BeginClipboardToField();
  // The clipboard's text, or none with its error shown.
  std::optional<std::string> ReadClipboard();
  void BeginUniteIntoGameList(const std::string& source, const std::string& target);
  void ShowShareForm(bool stored, const std::string& filePath, bool qr);

  DispatcherScript* disp = nullptr;
  UserGamesTreePresenter presenter;
  std::unique_ptr<UserGamesSharing> sharing;
  GameLoaded openerGameLoaded;
  ListLoaded openerListLoaded;

  eng::Handle<eng::Canvas> panelCanvas;
  eng::Handle<eng::RectTransform> contentRoot;
  eng::Handle<eng::RectTransform> scrollContent;
  bool uiBuilt = false;
  int builtUiVersion = 0;
  bool isOpen = false;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  DialogLayoutMetrics dialogMetrics;
  eng::Handle<eng::UiText> headerLabel;
  std::unique_ptr<UserGamesTreeListView> treeListView;
  KolvuUgUiDialogScaffold::InsetScrollListResult treeList;
  eng::Handle<eng::UiText> messageLabel;
  eng::Handle<eng::Button> cancelButton;
  eng::Handle<eng::Button> treeFocusButton;
  eng::Handle<eng::ScrollRect> outerScrollRect;
  eng::Handle<UserGamesDropTarget> sharingDrop, fieldDrop, qrDrop;
  eng::Handle<eng::UiText> sharingLabel, fieldLabel, qrLabel;
  eng::Handle<eng::CanvasGroup> fieldCanvasGroup;
  eng::Handle<KolvuDialogInputScope> inputScope;
  std::unique_ptr<UserGamesContextOverlay> contextOverlay;
  std::unique_ptr<UserGamesQrOverlay> qrOverlay;
  eng::Handle<UserGamesDragController> drag;

  bool transientConfirm = false;
  // The selected entry last opened up to in the tree.
  std::optional<std::string> revealedPath;
  eng::Subscription themeSubscription;
  eng::Subscription selectionSubscription;
  eng::Subscription expandSubscription;
};

}  // namespace qm
