/*
 * Builds the library's widgets without a window and drives them with scripted touches and keys.
 * The constructor resets the global settings, preferences and records; Open then builds and wires
 * the scene, and must run before the helpers that use the view or the overlay. A tap or drop
 * reaches OnRowTapped or HandleTransferOp through the drag controller's wiring, and these open an
 * overlay form whose answer calls the presenter. The presenter reports back through messages,
 * refreshes and confirmations, and the callbacks leave their outcomes in plain fields for a test
 * to check.
 */
#pragma once

// Test support: the library's view, forms and gesture layer hosted on one canvas the way the
// library panel hosts them (tree list, the three zones, the message line, the context overlay and
// the drag ghost), over a real presenter and saved-games store, with a fake play field. Its glue
// from row taps and planned drops to forms and operations is the panel's in miniature.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/headless_backend.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/records/game_record_io.h"
#include "src/records/library/user_games_context_overlay.h"
#include "src/records/library/user_games_drag_controller.h"
#include "src/records/library/user_games_transfer.h"
#include "src/records/library/user_games_tree_list_view.h"
#include "src/records/library/user_games_tree_presenter.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"

namespace qm::testing {

// The value goes into both t and s, so games made from different values can be told apart by
// either.
inline Game LibraryTestGame(int32_t value) {
  Game game;
  game.t.push_back({0, 0, value});
  game.s.push_back({1, 1, value});
  return game;
}

inline std::string LibraryTestGameText(int32_t value) {
  return GameRecordIo::Serialize(LibraryTestGame(value), GameSaveKind::TaskOnly, std::nullopt, std::nullopt,
                                 GameShareFormat::Classic);
}

// The games carry the values 1 to count: a count of 3 gives 1, 2 and 3, and 0 gives an empty list.
inline std::string LibraryTestListText(int32_t count) {
  GameList list;
  for (int32_t i = 0; i < count; ++i) list.games.push_back(LibraryTestGame(i + 1));
  return list.ToJson();
}

class LibrarySceneTest : public ::testing::Test {
 protected:
  using Op = UserGamesTransferOp;
  using S = KolvuUgUiDialogScaffold;

  // The harness and the backend get the same size and density, so a captured picture matches the
  // layout that the touches are aimed at.
  explicit LibrarySceneTest(int width = 540, int height = 960)
      : h({.width = width, .height = height, .dpi = 160}), backend({.width = width, .height = height, .dpi = 160}) {
    eng::UiSystem::Install();
    // Logging is silenced for the whole process, so the destructor has to turn it back on.
    eng::Log::SetQuiet(true);
    // The preferences live in this test's own temporary directory and are open before the
    // configuration is reset and loaded.
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    UserConf::ResetInstance();
    // The standard settings are one shared object; overwriting them with defaults keeps an earlier
    // test's changes out of this one.
    GameSettings::Standard() = GameSettings();
    HexLocalization::Initialize("en");
    UserConf::Instance().LoadUserGames();
  }
  ~LibrarySceneTest() override {
    // The view was last rebuilt from a pointer to the configuration's store, so it goes before the
    // configuration is reset.
    view.reset();
    overlay.reset();
    UserConf::ResetInstance();
    eng::PlayerPrefs::Close();
    eng::Log::SetQuiet(false);
  }

  // Fetched from the current instance at each call, so no reference to the store is kept across a
  // reset.
  StringStore& Tree() { return UserConf::Instance().MyUserGames; }
  // Writes straight to the store, past the presenter. Nothing here rebuilds the list, so a test
  // that adds entries after Open should call RefreshTree.
  void Put(const std::string& path, const std::string& text) { Tree().Save(path, text); }
  void PutFolder(const std::string& path) { StringStoreOps::CreateFolder(Tree(), path); }

  // Builds the host and opens the library (the presenter's Open, a refresh), then lets it settle.
  void Open() {
    metrics = DialogLayoutMetrics::Compute(GameSettings::Standard().MinimalYXRatioPercent);
    root = eng::GameObject::Create("UserGamesTreePanel");
    root->AddComponent<eng::RectTransform>();
    S::EnsureOverlayCanvas(root->GetComponent<eng::RectTransform>(), 200);
    contentRoot = S::CreatePanelRoot(root->GetComponent<eng::RectTransform>(), "VirtualScreenUserGamesContent");
    VirtualScreenUiLayout::ApplyHorizontalBounds(contentRoot, 0, 1, GameSettings::Standard().MinimalYXRatioPercent);
    // Made ahead of the scroll area, the tree list and the close button, which are all handed this
    // scope.
    scope = S::EnsureInputScope(contentRoot);
    // Cancelling is counted instead of closing anything, so a test can tell whether the panel or
    // the overlay took the key.
    scope->SetCancelAction([this] { ++cancels; });
    auto area = S::CreateScrollArea(contentRoot, metrics, "UserGamesScroll", true, scope);
    outerScroll = area.ScrollRect;
    S::CreateTitle(area.Content, "Header", HexLocalization::Get("panel.manage_games"), metrics);
    treeList = S::CreateInsetScrollList(area.Content, "TreeList", metrics, scope);
    view = std::make_unique<UserGamesTreeListView>(treeList.Content, treeList.ScrollRect, metrics);
    scope->SetDirectionalKeyHandler([this](eng::KeyCode key) { return view->TryHandleDirectionalKey(key); });
    sharing = Zone(area.Content, "SharingZone", "panel.sharing_clipboard", UserGamesTransferTargetKind::SharingClipboard,
                   UserGamesTransferSourceKind::SharingClipboard);
    // With no source kind this zone accepts drops but cannot be dragged from, unlike the other
    // two.
    qr = Zone(area.Content, "QrZone", "panel.qr_code", UserGamesTransferTargetKind::QrCode,
              UserGamesTransferSourceKind::None);
    field = Zone(area.Content, "FieldZone", "panel.field_content", UserGamesTransferTargetKind::FieldContent,
                 UserGamesTransferSourceKind::FieldContent);
    message = S::CreateLabel(area.Content, "Message", metrics, eng::FontStyle::Normal, eng::TextAnchor::UpperLeft);
    KolvuUgUiStyles::ApplyWarningLabel(message);
    // The button has no action; it is there to give the column the same closing row.
    S::CreateActionButton(area.Content, "Cancel", HexLocalization::Get("panel.close"), nullptr, metrics, scope);
    S::ApplyDialogMetrics(area.Content, metrics);
    overlay = std::make_unique<UserGamesContextOverlay>(contentRoot, scope, metrics, nullptr);
    drag = root->AddComponent<UserGamesDragController>();
    UserGamesDragController::Wiring wiring;
    // The fixture has no closed state once Open has run, so the drag controller is told that it is
    // open.
    wiring.IsOpen = [] { return true; };
    wiring.IsFormShowing = [this] { return overlay->IsVisible(); };
    // Reads the flag at the time of asking, so a test may change it after Open.
    wiring.CanSaveField = [this] { return canSaveField; };
    wiring.RowTapped = [this](const StringStoreOps::NodeInfo& node) { OnRowTapped(node); };
    wiring.TransferOp = [this](Op op, const std::string& file, const std::string& folder) {
      HandleTransferOp(op, file, folder);
    };
    wiring.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
    wiring.ContentRoot = contentRoot;
    wiring.TreeScroll = treeList.ScrollRect;
    wiring.OuterScroll = outerScroll;
    wiring.Zones = {sharing, field, qr};
    drag->Wire(wiring, metrics);
    // The drag controller is created after the view and the zones, so their hosts are filled in
    // afterwards. The sources are searched for with inactive objects included.
    view->DragHost = drag;
    for (UserGamesDropTarget* zone : {sharing, field, qr}) zone->Host = drag;
    for (auto* source : root->GetComponentsInChildren<UserGamesDragSource>(true)) source->Host = drag;

    // The hooks are set before the presenter opens, so nothing it reports while opening is lost.
    presenter.SetUserConf(&UserConf::Instance());
    presenter.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
    presenter.RequestTreeRefresh = [this] { RefreshTree(); };
    // A confirmation may be asked for from inside an overlay answer. That works because the
    // overlay hides itself before it runs the answer, so the new form stays up.
    presenter.RequestConfirm = [this](const std::string& text, std::function<void()> yes) {
      overlay->ShowConfirm(text, std::move(yes));
    };
    presenter.Open([this](const Game&, const std::string& path) { loadedGame = path; },
                   [this](GameSaveKind kind, std::optional<std::string_view>, bool) -> std::optional<std::string> {
                     // Notes the requested kind and returns the same game whatever it is, so tests
                     // check the kind through savedKinds and not through the stored text.
                     savedKinds.push_back(kind);
                     return LibraryTestGameText(7);
                   },
                   std::nullopt, "20240101_000000", std::nullopt, [this](const std::string& path) { saved = path; },
                   nullptr, [this] { return canSaveField; },
                   [this](const GameList& list, const std::string& path) {
                     loadedList = path;
                     loadedListCount = list.Count();
                   });
    // Connected before the first refresh, so selections made in the view reach the presenter by
    // the same method that a row tap calls.
    selection = view->SelectionChanged.Connect(
        [this](const StringStoreOps::NodeInfo& node) { presenter.OnTreeNodeSelected(&node); });
    RefreshTree();
    scope->Activate();
    h.StepFrames(3);
  }

  void RefreshTree() {
    // The root is expanded before the rebuild, which would otherwise lay out the rows from the old
    // state. The presenter's file, when it has one, replaces the view's selection; without one the
    // view keeps its own.
    view->EnsureRootExpanded();
    view->DragHost = drag;
    if (presenter.SelectedFilePath) view->selectedPath = presenter.SelectedFilePath;
    view->Rebuild(&Tree());
  }

  void ShowMessage(const std::string& text) {
    // The history is kept as well as the label, so a test can still find a message that a later
    // one replaced.
    messages.push_back(text);
    message->SetText(text);
  }
  // Empty both when nothing was shown and when the last message was itself empty; the size of
  // messages tells the two apart.
  std::string LastMessage() const { return messages.empty() ? std::string() : messages.back(); }

  // The panel's row tap: select the entry, then offer its actions.
  void OnRowTapped(const StringStoreOps::NodeInfo& node) {
    presenter.OnTreeNodeSelected(&node);
    // Set before the refresh, so the rebuilt rows show the tapped entry even when the presenter
    // holds no file path.
    view->selectedPath = node.FullPath;
    RefreshTree();
    // The node is captured by value, because the choice comes frames later, after the tree has
    // been rebuilt.
    overlay->ShowActionMenu(UserGamesContextMenuRules::ForPath(node.FullPath, node.IsFolder),
                            [this, node](UserGamesContextMenuItem item) { HandleContextItem(item, node); });
  }

  void HandleContextItem(UserGamesContextMenuItem item, const StringStoreOps::NodeInfo& node) {
    // Copied for the callbacks below, which run when the next form is answered and must not refer
    // to the node of this call.
    const std::string path = node.FullPath;
    switch (item) {
      case UserGamesContextMenuItem::CreateFolder:
        overlay->ShowNamePrompt(HexLocalization::Get("panel.create_folder"), "",
                                [this, path](const std::string& name) { presenter.CreateFolderAt(path, name); });
        break;
      case UserGamesContextMenuItem::Rename:
        overlay->ShowNamePrompt(HexLocalization::Get("panel.rename"), node.Name,
                                [this, path](const std::string& name) { presenter.RenamePath(path, name); });
        break;
      case UserGamesContextMenuItem::Delete:
        overlay->ShowConfirm(HexLocalization::Get(node.IsFolder ? "msg.confirm_delete_folder" : "msg.confirm_delete_game"),
                             [this, path] { presenter.DeletePath(path); });
        break;
      case UserGamesContextMenuItem::CreateListFromFolder:
        overlay->ShowNamePrompt(HexLocalization::Get("panel.create_list"), HexLocalization::Get("gamelist.default_name"),
                                [this, path](const std::string& name) { presenter.CreateListFromFolder(path, name); });
        break;
    }
  }

  // The panel's transfers, with the sharing, QR and clipboard ones only recorded.
  void HandleTransferOp(Op op, const std::string& file, const std::string& folder) {
    // Recorded before the switch, so operations without a case below can be checked too.
    transfers.push_back({op, file, folder});
    switch (op) {
      case Op::SaveFieldToFolder:
        // Nothing is stored yet: the form starts from what the presenter reports about the play
        // field, and SaveToFolder runs on OK.
        overlay->ShowSaveForm(UserGamesTreePresenter::DefaultGameName(), presenter.PeekPlayfieldListMessage(),
                              presenter.PeekPlayfieldMessage(), presenter.GetSaveKindUiStateForPlayfield(),
                              presenter.SelectedSaveKind,
                              [this, folder](const std::string& name, const std::string& msg, GameSaveKind kind,
                                             bool currentOnly) {
                                presenter.SaveToFolder(folder, name, msg, kind, currentOnly);
                              });
        break;
      case Op::LoadStoredFile: {
        const SaveKindUiState state = presenter.GetSaveKindUiStateForStoredFile(file);
        // Prefers the fullest kind the file offers: state, then solution, then the task alone. A
        // file with a solution but no state gives WithSolution.
        const GameSaveKind kind = state.CanSelectState      ? GameSaveKind::WithState
                                  : state.CanSelectSolution ? GameSaveKind::WithSolution
                                                            : GameSaveKind::TaskOnly;
        overlay->ShowLoadForm(state, kind, [this, file](GameSaveKind k) { presenter.LoadFromStorage(file, k); });
        break;
      }
      case Op::MoveStoredItem: presenter.MovePathToFolder(file, folder); break;
      case Op::UniteIntoGameList: {
        // Here "folder" holds the path of the second record and not of a folder. Uniting needs two
        // different records, so an empty or equal path ends it.
        if (file.empty() || folder.empty() || file == folder) break;
        const auto slash = folder.rfind('/');
        // The last path part is suggested as the name: "my/list" gives "list", and "list" without
        // a slash stays whole.
        overlay->ShowNameMsgPrompt(HexLocalization::Get("panel.unite_list"),
                                   slash == std::string::npos ? folder : folder.substr(slash + 1),
                                   presenter.PeekStoredMessage(folder),
                                   [this, file, folder](const std::string& name, const std::string& msg) {
                                     presenter.UniteStoredLeaves(file, folder, name, msg);
                                   });
        break;
      }
      default: break;
    }
  }

  UserGamesDropTarget* Zone(eng::RectTransform* parent, const std::string& name, std::string_view labelKey,
                            UserGamesTransferTargetKind target, UserGamesTransferSourceKind source) {
    eng::Button* button = S::CreateActionButton(parent, name, HexLocalization::Get(labelKey), nullptr, metrics, nullptr);
    // The same image is handed to the drop target and the drag source for highlighting, so the
    // button's own state changes are switched off.
    button->SetTransition(eng::Selectable::Transition::None);
    auto* image = button->GetComponent<eng::UiImage>();
    // The host stays unset here; Open fills it in once the drag controller exists.
    auto* drop = button->gameObject()->AddComponent<UserGamesDropTarget>();
    drop->TargetKind = target;
    drop->TargetGraphic = image;
    if (source != UserGamesTransferSourceKind::None) {
      auto* drag = button->gameObject()->AddComponent<UserGamesDragSource>();
      drag->SourceKind = source;
      drag->Highlight = image;
    }
    return drop;
  }

  // ---- input ----
  static eng::Vec2 Centre(const eng::Component* c) {
    return eng::RectTransform::Of(c->gameObject())->worldRect().center();
  }
  // A missing row is recorded as a failure, but the test goes on with a default point, so later
  // failures may only follow from this one.
  eng::Vec2 RowCentre(const std::string& path) {
    eng::RectTransform* row = view->RowObjectFor(path);
    EXPECT_NE(row, nullptr) << path;
    return row ? row->worldRect().center() : eng::Vec2{};
  }
  void Tap(eng::Vec2 point) {
    // The tap is scripted first and happens while the frames are stepped, so its effects are in
    // place on return.
    input.script().Tap(point, 2);
    h.StepFrames(4);
  }
  void TapRow(const std::string& path) { Tap(RowCentre(path)); }
  // Press, hold still past the arming time, move to `to` in steps, release there.
  void HoldAndDrag(eng::Vec2 from, eng::Vec2 to, int holdFrames = 32, int steps = 6) {
    eng::InputScript& s = input.script();
    // Every event is placed at the script's current frame count, so the touches follow one another
    // even after earlier input.
    s.TouchDown(1, from, s.frames());
    for (int i = 0; i < holdFrames; ++i) s.TouchMove(1, from, s.frames());
    for (int i = 1; i <= steps; ++i) {
      // Runs from 1/steps to 1: going from x 0 to 60 in 6 steps visits 10, 20 and so on up to 60,
      // so the last move already lies on the release point.
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      s.TouchMove(1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, s.frames());
    }
    s.TouchUp(1, to, s.frames());
    h.StepFrames(s.frames() + 3);
  }
  eng::GameObject* OverlayChild(const std::string& name) const {
    // Null both when there is no box and when the name is not in it, so a test can check that a
    // widget is absent.
    eng::RectTransform* box = overlay->Box();
    return box ? box->gameObject()->FindDescendant(name) : nullptr;
  }
  void TapOverlay(const std::string& name) {
    eng::GameObject* object = OverlayChild(name);
    // A failed assertion leaves this helper but not the calling test, which carries on without the
    // tap.
    ASSERT_NE(object, nullptr) << name;
    Tap(eng::RectTransform::Of(object)->worldRect().center());
  }
  eng::InputField* OverlayField(const std::string& name) const {
    eng::GameObject* object = OverlayChild(name);
    return object ? object->GetComponent<eng::InputField>() : nullptr;
  }
  void Press(eng::KeyCode key) {
    input.script().Press(key);
    h.StepFrames(3);
  }

  void Shot(const std::string& name) {
    // Lets pending layout and drawing finish, so the picture shows the state the test has just
    // made.
    h.StepFrames(2);
    ASSERT_TRUE(eng::WritePNG(backend.Capture(h.engine().drawList()), ScreenshotPath(name)));
  }

  // Declared first and so destroyed last, after the destructor body has closed the preferences
  // inside it. The input system likewise comes after the harness whose engine it takes.
  TempDir dir;
  Harness h;
  eng::HeadlessBackend backend;
  eng::InputSystem input{h.engine()};
  DialogLayoutMetrics metrics;
  // The raw pointers from here on refer to scene objects that the fixture does not delete; they
  // are null until Open has run.
  eng::GameObject* root = nullptr;
  eng::RectTransform* contentRoot = nullptr;
  KolvuDialogInputScope* scope = nullptr;
  eng::ScrollRect* outerScroll = nullptr;
  S::InsetScrollListResult treeList;
  std::unique_ptr<UserGamesTreeListView> view;
  std::unique_ptr<UserGamesContextOverlay> overlay;
  UserGamesDragController* drag = nullptr;
  UserGamesDropTarget* sharing = nullptr;
  UserGamesDropTarget* qr = nullptr;
  UserGamesDropTarget* field = nullptr;
  eng::UiText* message = nullptr;
  UserGamesTreePresenter presenter;
  eng::Subscription selection;

  bool canSaveField = true;
  int cancels = 0;
  std::vector<std::string> messages;
  // For UniteIntoGameList, "folder" carries the path of the target record.
  struct Transfer {
    Op op;
    std::string file, folder;
  };
  std::vector<Transfer> transfers;
  std::vector<GameSaveKind> savedKinds;
  // Unset until the matching callback runs, which tells "not called" from "called with an empty
  // path".
  std::optional<std::string> loadedGame, loadedList, saved;
  int32_t loadedListCount = 0;
};

}  // namespace qm::testing
