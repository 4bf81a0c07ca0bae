/*
 * Ties a modal panel for stored games to the presenter that does the storing, the tree view that
 * lists the entries and the drag controller that turns gestures into operations. Init wires
 * callbacks and builds the controls once, hidden; Open installs the opener's callbacks, refreshes
 * everything and shows the panel. Taps and drops come back here, a form in the context overlay
 * usually gathers the details, and its answer goes to the presenter or the sharing routines. The
 * presenter's selected path and revealedPath decide together when a refresh scrolls to an entry.
 */
#include "src/records/library/user_games_tree_panel_controller.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/records/library/user_games_drag_controller.h"
#include "src/records/library/user_games_tree_list_view.h"
#include "src/records/platform_share.h"
#include "src/records/user_games_qr_overlay.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"

namespace qm {

namespace {

using S = KolvuUgUiDialogScaffold;
using Op = UserGamesTransferOp;
using Source = UserGamesTransferSourceKind;
using Target = UserGamesTransferTargetKind;

std::string Text(std::string_view key) { return HexLocalization::Get(key); }

// Without a slash the whole path is the answer, and a trailing slash gives an empty string:
// "Tavrimel/Beta/inner" becomes "inner".
std::string LastSegment(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Null when there is no dispatcher or no game controller yet, so callers test the result before
// asking for the current game.
GameLogic* PlayLogic(DispatcherScript* disp) {
  return disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
}

bool IsCreator(DispatcherScript* disp) { return disp && disp->GameMode() == GameModeType::Hexcreator; }

// An empty session list counts as no list, which lets the callers go on to the creator's list or
// the single game. The call needs the index argument, but its value is not used here.
const GameList* PlayedList() {
  int32_t index = 0;
  const GameList* list = BarsServices::Current().GameListSessionList(index);
  return list && list->Count() > 0 ? list : nullptr;
}

// What stays on while a question shows over a closed panel: the forms' overlay.
bool KeptDuringTransientConfirm(const std::string& name) {
  // Matching is by part of the name, so renaming an overlay object can make it vanish with the
  // rest during such a question. "UserGamesScroll" contains neither word and is switched off.
  return name.find("Context") != std::string::npos || name.find("Overlay") != std::string::npos;
}

}  // namespace

// Base classes are constructed before members, so the base gets presenter before its constructor
// has run and must not call into it at that point.
UserGamesTreePanelController::UserGamesTreePanelController() : UserGamesPresenterSharingHost(presenter) {}
UserGamesTreePanelController::~UserGamesTreePanelController() = default;

// Read afresh on each call because the settings hang on the dispatcher's configuration; the
// standard settings stand in while any link of that chain is null.
float UserGamesTreePanelController::MinimalYXRatio() const {
  if (disp && disp->MyUserConf && disp->MyUserConf->MyGameSettings) {
    return disp->MyUserConf->MyGameSettings->MinimalYXRatioPercent;
  }
  return GameSettings::Standard().MinimalYXRatioPercent;
}

// The dispatcher must be stored first: building the controls computes the metrics from its
// settings, and the presenter's callbacks read it when they run.
void UserGamesTreePanelController::Init(DispatcherScript* dispatcher) {
  disp = dispatcher;
  // RefreshTree makes the same choice of configuration, so the tree shows the store the presenter
  // works on.
  presenter.SetUserConf(disp && disp->MyUserConf ? disp->MyUserConf : &UserConf::Instance());
  sharing = std::make_unique<UserGamesSharing>(*this, disp);
  WirePresenter();
  themeSubscription = KolvuUiStyleProvider::ThemeChanged().Connect([this] { OnThemeChanged(); });
  BuildUiIfNeeded();
  HidePanel();
}

// The callbacks capture this and look up the dispatcher, the overlay and the lists at call time,
// so one wiring survives a rebuild of the controls and a change of game mode.
void UserGamesTreePanelController::WirePresenter() {
  presenter.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
  presenter.RequestTreeRefresh = [this] { RefreshTree(); };
  presenter.RequestHide = [this] { HidePanel(); };
  presenter.RequestConfirm = [this](const std::string& text, std::function<void()> yes) {
    // Without an overlay the question is dropped and yes does not run.
    if (contextOverlay) contextOverlay->ShowConfirm(text, std::move(yes));
  };
  // The panel has no permanent name or message field, since the forms ask for both. Reads
  // therefore give the default name and the play field's message, and writes are ignored.
  presenter.GetNameFieldValue = [] { return UserGamesTreePresenter::DefaultGameName(); };
  presenter.SetNameFieldValue = [](const std::string&) {};
  presenter.SetMsgFieldValue = [](const std::string&) {};
  presenter.GetMsgFieldValue = [this] { return presenter.PeekPlayfieldMessage(); };

  // The play field as the dispatcher holds it: the played list, the creator's working list, the
  // running game.
  presenter.ActiveListCount = [this]() -> int32_t {
    // The played list outranks the creator's working list here, in the message callback and in the
    // write-back below. Keep the three in the same order, or the count and the message would
    // belong to different lists.
    if (const GameList* list = PlayedList()) return list->Count();
    if (IsCreator(disp)) return disp->GameListWorking.Count();
    return 0;
  };
  presenter.RunningGameMessage = [this]() -> std::optional<std::string> {
    const GameLogic* gl = PlayLogic(disp);
    const Game* game = gl ? gl->CurrentGame() : nullptr;
    return game ? game->msg : std::nullopt;
  };
  presenter.ActiveListMessage = [this]() -> std::optional<std::string> {
    if (PlayedList()) return BarsServices::Current().GameListMessageForDisplay();
    if (!IsCreator(disp)) return std::nullopt;
    // The working list is started before its message is read, as it is before the message is
    // written below.
    disp->GameListWorking.EnsureStarted();
    return disp->GameListWorking.List.msg;
  };
  presenter.ApplyMsgToPlayfield = [this](const std::optional<std::string>& msg, bool currentGameOnly) {
    if (!currentGameOnly) {
      // The played list takes its message with the save itself (the session's capture).
      if (PlayedList()) return BarsServices::Current().AwardsBarSyncListMessage();
      // Outside the creator and with no played list there is no list to carry the message, so
      // control falls through to the running game even though currentGameOnly is false.
      if (IsCreator(disp)) {
        disp->GameListWorking.EnsureStarted();
        disp->GameListWorking.List.msg = msg;
        return BarsServices::Current().AwardsBarSyncListMessage();
      }
    }
    // Reached for currentGameOnly or when no list took the message. Without a running game nothing
    // is written.
    GameLogic* gl = PlayLogic(disp);
    if (Game* game = gl ? gl->CurrentGame() : nullptr) game->msg = msg;
  };
}

// ---- building ----

void UserGamesTreePanelController::BuildUiIfNeeded() {
  // Cheap to call before every use: it returns at once while the controls exist and were built
  // with the current UiBuildVersion. Raising that constant forces a rebuild.
  if (uiBuilt && builtUiVersion == UiBuildVersion && contentRoot) return;
  // A rebuild discards the old root, and the overlay and tree view go with it because they were
  // created on objects beneath it. Both are made again below.
  if (eng::RectTransform* old = contentRoot.get()) eng::Destroy(old->gameObject());
  contextOverlay.reset();
  treeListView.reset();

  // Computed before the first control, since the scroll area, labels, buttons and tree view are
  // all created from these metrics.
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatio());
  auto* panelRect = gameObject()->GetComponent<eng::RectTransform>();
  if (!panelRect) panelRect = gameObject()->AddComponent<eng::RectTransform>();
  panelCanvas = S::EnsureOverlayCanvas(panelRect, CanvasSortingOrder);
  eng::RectTransform* root = S::CreatePanelRoot(panelRect, std::string(ContentRootName));
  contentRoot = root;
  KolvuDialogInputHub::EnsureExists();
  KolvuDialogInputScope* scope = S::EnsureInputScope(root);
  // The cancel key and the Close button both go through the presenter's OnCancel, so closing
  // follows one path.
  scope->SetCancelAction([this] { presenter.OnCancel(); });
  inputScope = scope;

  const S::ScrollAreaResult area = S::CreateScrollArea(root, dialogMetrics, "UserGamesScroll", true, scope);
  outerScrollRect = area.ScrollRect;
  scrollContent = area.Content;
  headerLabel = S::CreateTitle(area.Content, "Header", "", dialogMetrics);
  treeList = S::CreateInsetScrollList(area.Content, "TreeList", dialogMetrics, scope);

  treeListView = std::make_unique<UserGamesTreeListView>(treeList.Content, treeList.ScrollRect, dialogMetrics);
  // The handler belongs to the scope and looks the view up at each key press; with no view it
  // reports the key as not handled.
  scope->SetDirectionalKeyHandler([this](eng::KeyCode key) { return treeListView && treeListView->TryHandleDirectionalKey(key); });
  {
    // The list gets a button so that the keyboard scope can focus it, and it is the first focus.
    // It has no click action, and with no transition the list background does not change colour
    // under focus or press.
    auto* focus = treeList.Root->gameObject()->AddComponent<eng::Button>();
    focus->SetTransition(eng::Selectable::Transition::None);
    focus->SetTargetGraphic(treeList.Root->gameObject()->GetComponent<eng::UiImage>());
    S::RegisterFocusable(scope, focus);
    scope->SetFirstFocus(focus);
    treeFocusButton = focus;
  }
  // The presenter must take the node first, because the next statement copies its resulting path
  // into revealedPath. The next RefreshTree then finds the two equal and does not scroll a list
  // the player is working in.
  selectionSubscription = treeListView->SelectionChanged.Connect([this](const NodeInfo& node) {
    presenter.OnTreeNodeSelected(&node);
    // Chosen in the list, it is in sight already.
    revealedPath = presenter.SelectedFilePath;
    if (!node.FullPath.empty() && treeListView) treeListView->selectedPath = node.FullPath;
  });
  // The view has only noted the folder as open or closed; the refresh rebuilds the rows from that.
  expandSubscription = treeListView->ExpandToggled.Connect([this](const NodeInfo&) { RefreshTree(); });

  BuildZones(area.Content);

  eng::UiText* message = S::CreateLabel(area.Content, "Message", dialogMetrics, eng::FontStyle::Normal,
                                        eng::TextAnchor::UpperLeft);
  KolvuUgUiStyles::ApplyWarningLabel(message);
  MobileUiFontScale::ApplyTmpLabel(message, dialogMetrics, KolvuUiStyleProvider::Current().WarningText);
  KolvuUgUiStyles::SetWordWrapping(message, true);
  message->SetRaycastTarget(false);
  messageLabel = message;

  cancelButton = S::CreateActionButton(area.Content, "Cancel", Text("panel.close"), [this] { presenter.OnCancel(); },
                                       dialogMetrics, scope);
  // Runs after the last control has been added, so the message and the Close button are included
  // in the pass.
  S::ApplyDialogMetrics(area.Content, dialogMetrics);

  contextOverlay = std::make_unique<UserGamesContextOverlay>(root, scope, dialogMetrics, [this] { UpdateDropZoneStates(); });
  // Must follow BuildZones and the creation of the tree view, as it hands their current pointers
  // to the drag controller.
  WireDrag();

  uiBuilt = true;
  builtUiVersion = UiBuildVersion;
}

// Builds a button without a click action and adds the drop side, then the drag side if the zone
// has a source. The name also serves as the first label text, until ApplyUnifiedUi sets the
// localized one.
UserGamesDropTarget* UserGamesTreePanelController::CreateZone(eng::RectTransform* parent, const std::string& name,
                                                             Target target, Source source) {
  // Pressing a zone does nothing by itself: everything it does is a hold and a drop.
  eng::Button* button = S::CreateActionButton(parent, name, name, nullptr, dialogMetrics, nullptr);
  button->SetTransition(eng::Selectable::Transition::None);
  auto* image = button->GetComponent<eng::UiImage>();
  image->SetRaycastTarget(true);
  // The image takes the pointer for the whole zone; a label that also took it would cover part of
  // the zone.
  if (auto* label = button->GetComponentInChildren<eng::UiText>()) label->SetRaycastTarget(false);
  auto* drop = button->gameObject()->AddComponent<UserGamesDropTarget>();
  drop->TargetKind = target;
  drop->TargetGraphic = image;
  // A zone without a source can be dropped on but not dragged from, as with the QR zone.
  if (source != Source::None) {
    auto* dragSource = button->gameObject()->AddComponent<UserGamesDragSource>();
    dragSource->SourceKind = source;
    dragSource->Highlight = image;
  }
  return drop;
}

void UserGamesTreePanelController::BuildZones(eng::RectTransform* parent) {
  sharingDrop = CreateZone(parent, "SharingZone", Target::SharingClipboard, Source::SharingClipboard);
  qrDrop = CreateZone(parent, "QrZone", Target::QrCode, Source::None);
  fieldDrop = CreateZone(parent, "FieldZone", Target::FieldContent, Source::FieldContent);
  // A canvas group fades the zone's image and label together through one alpha value.
  fieldCanvasGroup = fieldDrop->gameObject()->AddComponent<eng::CanvasGroup>();
  sharingLabel = sharingDrop->gameObject()->GetComponentInChildren<eng::UiText>();
  qrLabel = qrDrop->gameObject()->GetComponentInChildren<eng::UiText>();
  fieldLabel = fieldDrop->gameObject()->GetComponentInChildren<eng::UiText>();
}

// The controller sits on the panel's own object, not under the content root, so it outlives a
// rebuild and is reused. The pointers in the wiring do not, which is why the wiring is made anew
// each time.
void UserGamesTreePanelController::WireDrag() {
  UserGamesDragController* layer = drag.get();
  if (!layer) {
    layer = gameObject()->AddComponent<UserGamesDragController>();
    drag = layer;
  }
  UserGamesDragController::Wiring wiring;
  wiring.IsOpen = [this] { return IsPanelOpen(); };
  wiring.IsFormShowing = [this] { return contextOverlay && contextOverlay->IsVisible(); };
  wiring.CanSaveField = [this] { return presenter.CanSave(); };
  wiring.RowTapped = [this](const NodeInfo& node) { OnRowTapped(node); };
  wiring.TransferOp = [this](Op op, const std::string& file, const std::string& folder) {
    HandleTransferOp(op, file, folder);
  };
  wiring.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
  wiring.ContentRoot = contentRoot.get();
  wiring.TreeScroll = treeList.ScrollRect;
  wiring.OuterScroll = outerScrollRect.get();
  wiring.Zones = {sharingDrop.get(), fieldDrop.get(), qrDrop.get()};
  layer->Wire(wiring, dialogMetrics);
  // Zones and drag sources report to their Host, so the controls of a rebuild need it set again.
  // Rows get theirs through the tree view's DragHost.
  for (UserGamesDropTarget* zone : wiring.Zones) zone->Host = layer;
  for (auto* source : gameObject()->GetComponentsInChildren<UserGamesDragSource>(true)) source->Host = layer;
  if (treeListView) treeListView->DragHost = layer;
}

// ---- labels, states and layout ----

void UserGamesTreePanelController::ApplyUnifiedUi() {
  // Every text is fetched again, which makes this the one routine to run after a change of
  // language. It also clears the message and closes an open form or menu, so it resets the panel
  // and is more than a relabelling.
  if (eng::UiText* header = headerLabel.get()) header->SetText(Text("panel.manage_games"));
  if (eng::UiText* label = sharingLabel.get()) label->SetText(Text("panel.sharing_clipboard"));
  if (eng::UiText* label = qrLabel.get()) label->SetText(Text("panel.qr_code"));
  if (eng::UiText* label = fieldLabel.get()) label->SetText(Text("panel.field_content"));
  if (eng::Button* button = cancelButton.get()) S::SetButtonLabel(button, Text("panel.close"));
  if (eng::UiText* message = messageLabel.get()) message->SetText("");
  if (contextOverlay) contextOverlay->Hide();
  UpdateDropZoneStates();
}

// The dimming is only a sign. Whether the field can be saved is asked separately by the drag
// controller, through CanSaveField.
void UserGamesTreePanelController::UpdateDropZoneStates() {
  if (eng::CanvasGroup* group = fieldCanvasGroup.get()) group->SetAlpha(presenter.CanSave() ? 1.0f : DimmedFieldAlpha);
  if (treeList.Root) S::SetInsetScrollListHeight(treeList, dialogMetrics.TreeViewportHeight);
}

void UserGamesTreePanelController::ApplyVirtualScreenLayout() {
  // Storing the size first tells Update that this size is handled; otherwise the layout would run
  // again on every frame.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  // The new metrics must be computed before they are passed on to the overlay, content, message,
  // tree view and drag controller. The closing refresh then rebuilds the rows with them.
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatio());
  if (contextOverlay) contextOverlay->SetMetrics(dialogMetrics);
  if (eng::RectTransform* root = contentRoot.get()) {
    VirtualScreenUiLayout::ApplyHorizontalBounds(root, 0, 1, MinimalYXRatio());
  }
  if (eng::RectTransform* content = scrollContent.get()) S::ApplyDialogMetrics(content, dialogMetrics);
  if (eng::UiText* message = messageLabel.get()) {
    MobileUiFontScale::ApplyTmpLabel(message, dialogMetrics, KolvuUiStyleProvider::Current().WarningText);
  }
  if (treeListView) treeListView->SetMetrics(dialogMetrics);
  if (UserGamesDragController* layer = drag.get()) layer->SetMetrics(dialogMetrics);
  RefreshTree();
}

void UserGamesTreePanelController::RefreshTree() {
  if (!treeListView) return;
  treeListView->EnsureRootExpanded();
  treeListView->DragHost = drag.get();
  // With nothing selected in the presenter, the view keeps the selection it has.
  if (presenter.SelectedFilePath) treeListView->selectedPath = presenter.SelectedFilePath;
  // An entry just saved, pasted or moved into a closed folder is shown; a folder the player closes
  // afterwards stays closed.
  const bool reveal = presenter.SelectedFilePath && presenter.SelectedFilePath != revealedPath;
  // Ancestors are opened before Rebuild, which lists only what lies in open folders, and the row
  // is scrolled to afterwards, when it exists. If the selection moves from "Tavrimel/zeta" to
  // "Tavrimel/Beta/inner", Beta opens and inner comes into view; at the next refresh the paths are
  // equal, so Beta stays closed if the player has closed it.
  if (reveal) treeListView->ExpandAncestorsOf(*presenter.SelectedFilePath);
  revealedPath = presenter.SelectedFilePath;
  const UserConf* conf = disp && disp->MyUserConf ? disp->MyUserConf : &UserConf::Instance();
  treeListView->Rebuild(&conf->MyUserGames);
  if (reveal) treeListView->RevealRow(*presenter.SelectedFilePath);
  UpdateDropZoneStates();
}

void UserGamesTreePanelController::Update() {
  if (!IsPanelOpen()) return;
  // The size is polled because no resize event is wired here. A closed panel skips this, as Open
  // lays it out anyway.
  if (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight) ApplyVirtualScreenLayout();
}

void UserGamesTreePanelController::OnThemeChanged() {
  if (IsPanelOpen()) ApplyUnifiedUi();
}

void UserGamesTreePanelController::RefreshLocalizedUi() {
  if (IsPanelOpen()) ApplyUnifiedUi();
}

// The handlers capture this, so they must be disconnected before the controller is gone; the theme
// signal in particular belongs to the style provider and not to the panel.
void UserGamesTreePanelController::OnDestroy() {
  themeSubscription.Disconnect();
  selectionSubscription.Disconnect();
  expandSubscription.Disconnect();
}

// ---- opening and closing ----

void UserGamesTreePanelController::Open(GameLoaded onLoaded, UserGamesTreePresenter::JsonForSave jsonProvider,
                                        std::optional<SaveGameOptions> options, std::optional<std::string> defaultName,
                                        std::optional<std::string> initialMsg,
                                        std::function<void(const std::string&)> onSaved, std::function<void()> onClosed,
                                        std::function<bool()> canSaveCurrentField, ListLoaded onListLoaded) {
  // A question over the closed panel has switched off the panel's children. They must be restored
  // first, or the panel would open without its content.
  if (transientConfirm) RestoreFromTransientConfirm();
  // A game or list taken over may change what the field can save.
  openerGameLoaded = [this, onLoaded = std::move(onLoaded)](const Game& game, const std::string& path) {
    if (onLoaded) onLoaded(game, path);
    UpdateDropZoneStates();
  };
  openerListLoaded = [this, onListLoaded = std::move(onListLoaded)](const GameList& list, const std::string& path) {
    if (onListLoaded) onListLoaded(list, path);
    UpdateDropZoneStates();
  };
  // The two loaded callbacks are passed as copies because the members are needed again: games and
  // lists that arrive through the sharing routines reach the opener through them.
  presenter.Open(openerGameLoaded, std::move(jsonProvider), std::move(options), std::move(defaultName),
                 std::move(initialMsg), std::move(onSaved), std::move(onClosed), std::move(canSaveCurrentField),
                 openerListLoaded);
  if (disp && disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  // The controls must exist before they are labelled, filled and laid out, and all of that happens
  // before the panel is shown. The keyboard scope is activated last, on a visible panel.
  BuildUiIfNeeded();
  ApplyUnifiedUi();
  RefreshTree();
  ApplyVirtualScreenLayout();
  isOpen = true;
  SetShown(true);
  if (KolvuDialogInputScope* scope = inputScope.get()) scope->Activate();
}

// The canvas alone does not decide, because a question over a closed panel also enables it. In
// that state isOpen is false, so layout updates, theme changes and QR codes still treat the panel
// as closed.
bool UserGamesTreePanelController::IsPanelOpen() const {
  const eng::Canvas* canvas = panelCanvas.get();
  return isOpen && gameObject()->activeInHierarchy() && canvas && canvas->enabled();
}

void UserGamesTreePanelController::SetShown(bool shown) {
  if (eng::Canvas* canvas = panelCanvas.get()) canvas->SetEnabled(shown);
  gameObject()->SetActive(shown);
}

void UserGamesTreePanelController::HidePanel() {
  // Noted before anything changes, since the lines below make IsPanelOpen false.
  const bool wasOpen = IsPanelOpen();
  if (contextOverlay) contextOverlay->Hide();
  if (qrOverlay) qrOverlay->Hide();
  // After the overlay, which gives the keyboard back to the panel as it hides.
  if (KolvuDialogInputScope* scope = inputScope.get()) scope->Deactivate();
  isOpen = false;
  transientConfirm = false;
  // Closing can interrupt a drag, so the transfer is cleaned up and its ghost switched off;
  // otherwise it could show at the next opening.
  if (UserGamesDragController* layer = drag.get()) layer->CleanupTransfer();
  if (UserGamesDragController* layer = drag.get(); layer && layer->Ghost()) layer->Ghost()->gameObject()->SetActive(false);
  SetShown(false);
  // Only a panel that was open reports its closing, so a second hide is silent. The call comes
  // last so that a callback which opens the panel again is not undone by the rest of the hide.
  if (wasOpen) presenter.FireClosedCallback();
}

// Unlike HidePanel, this does not run the closed callback, so the opener does not act on the
// closing while the application quits.
void UserGamesTreePanelController::ForceHideForQuit() {
  if (UserGamesDragController* layer = drag.get()) layer->CleanupTransfer();
  isOpen = false;
  SetShown(false);
}

// ---- a question while the panel may be closed ----

void UserGamesTreePanelController::RequestConfirm(const std::string& message, std::function<void()> onYes) {
  BuildUiIfNeeded();
  if (!contextOverlay) return;
  // The panel object is shown with its children off, leaving the question alone on screen. A
  // second question during the first skips this step but still gets the restoring callbacks below.
  if (!IsPanelOpen() && !transientConfirm) {
    transientConfirm = true;
    SetShown(true);
    SetTransientChildrenActive(false);
  }
  // Over an open panel the question needs no restoring, whichever way it is answered.
  if (!transientConfirm) return contextOverlay->ShowConfirm(message, std::move(onYes));
  contextOverlay->ShowConfirm(
      message,
      [this, onYes = std::move(onYes)] {
        // The panel is put back before onYes runs, so onYes may open it without the restore hiding
        // it again.
        RestoreFromTransientConfirm();
        if (onYes) onYes();
      },
      [this] { RestoreFromTransientConfirm(); });
}

// Works on the root's direct children and on its background image; the root stays active, since
// the overlay lies beneath it.
void UserGamesTreePanelController::SetTransientChildrenActive(bool active) {
  eng::RectTransform* root = contentRoot.get();
  if (!root) return;
  // The board stays in sight behind the question's dimmed overlay.
  if (auto* background = root->GetComponent<eng::UiImage>()) background->SetEnabled(active);
  for (eng::GameObject* child : root->gameObject()->children()) {
    // The ghost shows only during a drag.
    if (KeptDuringTransientConfirm(child->name()) || (active && child->name() == "DragGhost")) continue;
    child->SetActive(active);
  }
}

// Does nothing unless a transient question is pending, so Open and both answers can call it
// freely. The panel is hidden again only if it was not open in its own right.
void UserGamesTreePanelController::RestoreFromTransientConfirm() {
  if (!transientConfirm) return;
  transientConfirm = false;
  SetTransientChildrenActive(true);
  if (KolvuDialogInputScope* scope = inputScope.get()) scope->Deactivate();
  if (!isOpen) SetShown(false);
}

// ---- row menus ----

void UserGamesTreePanelController::OnRowTapped(const NodeInfo& node) {
  presenter.OnTreeNodeSelected(&node);
  if (treeListView) treeListView->selectedPath = node.FullPath;
  RefreshTree();
  if (!contextOverlay) return;
  // The path and the folder flag decide which items are offered. The node is captured by value
  // because the choice arrives after this function has returned.
  contextOverlay->ShowActionMenu(UserGamesContextMenuRules::ForPath(node.FullPath, node.IsFolder),
                                 [this, node](UserGamesContextMenuItem item) { HandleContextItem(item, node); });
}

void UserGamesTreePanelController::HandleContextItem(UserGamesContextMenuItem item, const NodeInfo& node) {
  if (!contextOverlay) return;
  // The prompts answer later, so their callbacks carry a copy of the path. A rename starts from
  // the present name, a new folder from an empty one.
  const std::string path = node.FullPath;
  switch (item) {
    case UserGamesContextMenuItem::CreateFolder:
      contextOverlay->ShowNamePrompt(Text("panel.create_folder"), "",
                                     [this, path](const std::string& name) { presenter.CreateFolderAt(path, name); });
      break;
    case UserGamesContextMenuItem::Rename:
      contextOverlay->ShowNamePrompt(Text("panel.rename"), node.Name,
                                     [this, path](const std::string& name) { presenter.RenamePath(path, name); });
      break;
    case UserGamesContextMenuItem::Delete:
      contextOverlay->ShowConfirm(Text(node.IsFolder ? "msg.confirm_delete_folder" : "msg.confirm_delete_game"),
                                  [this, path] { presenter.DeletePath(path); });
      break;
    case UserGamesContextMenuItem::CreateListFromFolder:
      contextOverlay->ShowNamePrompt(Text("panel.create_list"), Text("gamelist.default_name"),
                                     [this, path](const std::string& name) { presenter.CreateListFromFolder(path, name); });
      break;
  }
}

// ---- transfers ----

void UserGamesTreePanelController::HandleTransferOp(Op op, const std::string& file, const std::string& folder) {
  // Emitted before the overlay is checked, so listeners hear of the operation even when no form
  // can be shown.
  TransferPlanned.Emit(op, file, folder);
  if (!contextOverlay) return;
  switch (op) {
    case Op::SaveFieldToFolder:
      contextOverlay->ShowSaveForm(UserGamesTreePresenter::DefaultGameName(), presenter.PeekPlayfieldListMessage(),
                                   presenter.PeekPlayfieldMessage(), presenter.GetSaveKindUiStateForPlayfield(),
                                   presenter.SelectedSaveKind,
                                   [this, folder](const std::string& name, const std::string& msg, GameSaveKind kind,
                                                  bool currentOnly) {
                                     presenter.SaveToFolder(folder, name, msg, kind, currentOnly);
                                   });
      break;
    case Op::ShareField: ShowShareForm(false, file, false); break;
    case Op::GenerateQrFromField: ShowShareForm(false, file, true); break;
    case Op::ShareStoredFile: ShowShareForm(true, file, false); break;
    case Op::GenerateQrFromStoredFile: ShowShareForm(true, file, true); break;
    case Op::LoadStoredFile: {
      const SaveKindUiState state = presenter.GetSaveKindUiStateForStoredFile(file);
      // Preselects the fullest kind the stored file offers: state before solution before the bare
      // task. With CanSelectState false and CanSelectSolution true the form starts at
      // WithSolution.
      const GameSaveKind kind = state.CanSelectState      ? GameSaveKind::WithState
                                : state.CanSelectSolution ? GameSaveKind::WithSolution
                                                          : GameSaveKind::TaskOnly;
      contextOverlay->ShowLoadForm(state, kind, [this, file](GameSaveKind k) { presenter.LoadFromStorage(file, k); });
      break;
    }
    case Op::PasteClipboardToFolder: BeginClipboardToFolder(folder); break;
    case Op::PasteClipboardToField: BeginClipboardToField(); break;
    case Op::MoveStoredItem: presenter.MovePathToFolder(file, folder); break;
    // Here the folder argument carries the path of the entry dropped on, which becomes the target
    // of the union.
    case Op::UniteIntoGameList: BeginUniteIntoGameList(file, folder); break;
    case Op::None: break;
  }
}

// One form serves sharing and QR codes, and qr picks the routine once the form is confirmed. For
// the play field the file argument is not used.
void UserGamesTreePanelController::ShowShareForm(bool stored, const std::string& file, bool qr) {
  if (!stored) {
    contextOverlay->ShowShareForm(
        presenter.PeekPlayfieldListMessage(), presenter.PeekPlayfieldMessage(), presenter.GetSaveKindUiStateForPlayfield(),
        presenter.SelectedSaveKind,
        [this, qr](const std::string& msg, GameSaveKind kind, bool currentOnly) {
          if (!sharing) return;
          if (qr) return sharing->GenerateQrFromField(msg, kind, currentOnly);
          sharing->ShareFieldContent(msg, kind, currentOnly);
        },
        true);
    return;
  }
  const std::string message = presenter.PeekStoredMessage(file);
  // A stored entry has one message, so it fills both message arguments, and the callback ignores
  // the current-game choice, which has a meaning only for the field.
  contextOverlay->ShowShareForm(
      message, message, presenter.GetSaveKindUiStateForStoredFile(file), GameSaveKind::TaskOnly,
      [this, file, qr](const std::string& msg, GameSaveKind kind, bool) {
        if (!sharing) return;
        if (qr) return sharing->GenerateQrFromStoredFile(file, msg, kind);
        sharing->ShareStoredGame(file, msg, kind);
      },
      false);
}

// An empty result means the player has already been told why, by the platform's error or the
// general text, so callers simply stop.
std::optional<std::string> UserGamesTreePanelController::ReadClipboard() {
  std::string text, error;
  if (PlatformGameIO::TryReadClipboard(text, error)) return text;
  ShowMessage(error.empty() ? Text("msg.clipboard_denied") : error);
  return std::nullopt;
}

void UserGamesTreePanelController::BeginClipboardToFolder(const std::string& folder) {
  // What the clipboard held at the drop is what is stored, whatever it holds by the prompt's OK.
  std::optional<std::string> text = ReadClipboard();
  if (!text) return;
  contextOverlay->ShowNamePrompt(Text("panel.name_label"), UserGamesTreePresenter::DefaultGameName(),
                                 [this, folder, text = std::move(*text)](const std::string& name) {
                                   if (sharing) sharing->PasteClipboardToFolder(folder, name, text);
                                 });
}

// No form here: the drop on the field hands the text straight to the sharing routines.
void UserGamesTreePanelController::BeginClipboardToField() {
  const std::optional<std::string> text = ReadClipboard();
  if (text && sharing) sharing->HandlePastedGameJson(*text);
}

void UserGamesTreePanelController::BeginUniteIntoGameList(const std::string& source, const std::string& target) {
  // An entry dropped on itself has nothing to unite with, and an empty path names no entry; both
  // end without a prompt.
  if (source.empty() || target.empty() || source == target) return;
  // The prompt starts with the target's name and message, so confirming it unchanged passes on the
  // target's own: "Tavrimel/Beta/inner" offers "inner".
  contextOverlay->ShowNameMsgPrompt(Text("panel.unite_list"), LastSegment(target), presenter.PeekStoredMessage(target),
                                    [this, source, target](const std::string& name, const std::string& msg) {
                                      presenter.UniteStoredLeaves(source, target, name, msg);
                                    });
}

// ---- the sharing routines' host ----

void UserGamesTreePanelController::ShowMessage(const std::string& text) {
  // Each message replaces the one before it, and the next opening clears it.
  if (eng::UiText* message = messageLabel.get()) message->SetText(text);
}

void UserGamesTreePanelController::OnGameLoaded(const Game& game, const std::string& path) {
  // Takes the same wrapped callback as a load through the presenter, so the field zone's dimming
  // is updated here too. Before the first Open it is empty and nothing happens.
  if (openerGameLoaded) openerGameLoaded(game, path);
}

void UserGamesTreePanelController::OnListLoaded(const GameList& list, const std::string& path) {
  if (openerListLoaded) openerListLoaded(list, path);
}

void UserGamesTreePanelController::ShowQrOverlay(std::shared_ptr<eng::Texture2D> texture, const std::string& url) {
  // A code that arrives after the panel closed would show over the next opening.
  if (!IsPanelOpen()) return;
  // Created at the first code and kept for later ones. It hangs on the panel's own rectangle and
  // not on the content root, so a rebuild of the controls leaves it in place.
  if (!qrOverlay) qrOverlay = std::make_unique<UserGamesQrOverlay>(gameObject()->GetComponent<eng::RectTransform>());
  qrOverlay->Show(std::move(texture), url);
}

}  // namespace qm
