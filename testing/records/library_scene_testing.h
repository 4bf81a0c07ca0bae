/*
 * Drives the library panel through scripted input and records what comes back. The fixture's
 * constructor resets process-wide state, and the first Open builds the panel and binds it to the
 * input helpers. Those helpers queue events on the input script and then step harness frames, so
 * each gesture has been played when the helper returns. What the panel reports arrives through
 * callbacks that only store values in the fixture, where a test compares them. Content put in the
 * store goes through UserConf's shared instance, the same one the constructor loads.
 */
#pragma once

// Test support: the library panel on its own canvas, over a real presenter and saved-games store,
// with a fake play field, driven by injected touches and keys.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/headless_backend.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/clipboard.h"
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
#include "src/records/library/user_games_tree_panel_controller.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"

namespace qm::testing {

// The value is both the target at (0, 0) and the source at (1, 1), so two games made from
// different values differ in their record text and a test can tell which one it got back.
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

// Values run from 1, so a count of 3 gives games 1, 2 and 3, in that order. A count of 0 gives the
// text of an empty list.
inline std::string LibraryTestListText(int32_t count) {
  GameList list;
  for (int32_t i = 0; i < count; ++i) list.games.push_back(LibraryTestGame(i + 1));
  return list.ToJson();
}

// Touches and keys on an open library panel, as a player gives them.
class LibraryPanelInput {
 public:
  // Stores plain pointers without taking ownership. Both objects must outlive this one, and the
  // gestures need this call first.
  void BindInput(Harness* harness, eng::InputSystem* system) {
    harness_ = harness;
    input_ = system;
  }
  // Needed before any helper that looks up a row or an overlay child, since those go through the
  // panel.
  void BindPanel(UserGamesTreePanelController* panel) { panel_ = panel; }

  static eng::Vec2 Centre(const eng::Component* c) {
    return eng::RectTransform::Of(c->gameObject())->worldRect().center();
  }
  // A missing row fails the test without stopping it, and the returned point is then the origin,
  // so a following tap lands there instead of on a row.
  eng::Vec2 RowCentre(const std::string& path) {
    eng::RectTransform* row = panel_->TreeView()->RowObjectFor(path);
    EXPECT_NE(row, nullptr) << path;
    return row ? row->worldRect().center() : eng::Vec2{};
  }
  void Tap(eng::Vec2 point) {
    input_->script().Tap(point, 2);
    harness_->StepFrames(4);
  }
  void TapRow(const std::string& path) { Tap(RowCentre(path)); }
  // The row must be in the list already, with a child named Expand. Tapping the centre of that
  // child rather than of the row is what sets this apart from TapRow.
  void Expand(const std::string& path) {
    eng::GameObject* row = panel_->TreeView()->RowObjectFor(path)->gameObject();
    Tap(eng::RectTransform::Of(row->FindChild("Expand"))->worldRect().center());
  }
  // Press, hold still past the arming time, move to `to` in steps, release there.
  void HoldAndDrag(eng::Vec2 from, eng::Vec2 to, int holdFrames = 32, int steps = 6) {
    HoldAndMove(from, to, holdFrames, steps);
    Release(to);
  }
  // The same without the release: the drag is in progress when this returns.
  void HoldAndMove(eng::Vec2 from, eng::Vec2 to, int holdFrames = 32, int steps = 6) {
    eng::InputScript& s = input_->script();
    s.TouchDown(1, from, s.frames());
    // Repeating the touch at the same point keeps the finger down and still for holdFrames
    // entries, so the hold can be recognised before any movement.
    for (int i = 0; i < holdFrames; ++i) s.TouchMove(1, from, s.frames());
    // Counting from 1 makes the first move leave the start and the last one land exactly on the
    // goal: with 6 steps from x = 0 to x = 60 the touch visits 10, 20, 30, 40, 50 and 60.
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      s.TouchMove(1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, s.frames());
    }
    harness_->StepFrames(s.frames());
  }
  // Must use the touch id of HoldAndMove, 1, to end that same drag. The three frames beyond the
  // script give the panel time to act on the drop.
  void Release(eng::Vec2 at) {
    eng::InputScript& s = input_->script();
    s.TouchUp(1, at, s.frames());
    harness_->StepFrames(s.frames() + 3);
  }
  // Null when the overlay has no box or the box has no such descendant, so a test can also use it
  // to check that an entry is absent.
  eng::GameObject* OverlayChild(const std::string& name) const {
    eng::RectTransform* box = panel_->ContextOverlay()->Box();
    return box ? box->gameObject()->FindDescendant(name) : nullptr;
  }
  void TapOverlay(const std::string& name) {
    eng::GameObject* object = OverlayChild(name);
    // This leaves only the helper, not the calling test, which goes on with the failure recorded.
    ASSERT_NE(object, nullptr) << name;
    Tap(eng::RectTransform::Of(object)->worldRect().center());
  }
  // Null both for a missing child and for a child without an input field.
  eng::InputField* OverlayField(const std::string& name) const {
    eng::GameObject* object = OverlayChild(name);
    return object ? object->GetComponent<eng::InputField>() : nullptr;
  }
  void Press(eng::KeyCode key) {
    input_->script().Press(key);
    harness_->StepFrames(3);
  }

 private:
  Harness* harness_ = nullptr;
  eng::InputSystem* input_ = nullptr;
  UserGamesTreePanelController* panel_ = nullptr;
};

// "540x960": a screen size as a test parameter's name.
inline std::string ScreenSizeName(const ::testing::TestParamInfo<std::pair<int, int>>& info) {
  // An "x" joins the numbers because googletest accepts only letters, digits and underscores in
  // parameter names.
  return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

class LibrarySceneTest : public ::testing::Test, public LibraryPanelInput {
 protected:
  using Op = UserGamesTransferOp;
  using S = KolvuUgUiDialogScaffold;

  // The harness and the capturing backend get the same size and dpi, so a capture has the
  // dimensions the panel was laid out for.
  explicit LibrarySceneTest(int width = 540, int height = 960)
      : h({.width = width, .height = height, .dpi = 160}), backend({.width = width, .height = height, .dpi = 160}) {
    eng::UiSystem::Install();
    eng::Log::SetQuiet(true);
    // Preferences live in this test's own temporary folder, so nothing carries over from another
    // test or from a real profile.
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    UserConf::ResetInstance();
    // Overwrites the shared standard settings with defaults, undoing whatever an earlier test in
    // the process changed.
    GameSettings::Standard() = GameSettings();
    HexLocalization::Initialize("en");
    UserConf::Instance().LoadUserGames();
    eng::Clipboard::SetText("");
    // The input base class is constructed before the harness and input members exist, so it gets
    // their addresses here instead of through its constructor.
    BindInput(&h, &input);
  }
  // Runs before the members are destroyed. The shared configuration is dropped while the
  // preferences are still open, and the clipboard and log, which outlast the fixture, are put back
  // for the next test.
  ~LibrarySceneTest() override {
    eng::Clipboard::SetText("");
    UserConf::ResetInstance();
    eng::PlayerPrefs::Close();
    eng::Log::SetQuiet(false);
  }

  StringStore& Tree() { return UserConf::Instance().MyUserGames; }
  void Put(const std::string& path, const std::string& text) { Tree().Save(path, text); }
  void PutFolder(const std::string& path) { StringStoreOps::CreateFolder(Tree(), path); }

  // Makes the panel and opens the library for the fake play field, then lets it settle.
  void Open() {
    // Built once; a later Open reuses the panel. That also keeps the transfer callback connected a
    // single time, so one planned transfer adds one entry.
    if (!panel) {
      root = eng::GameObject::Create("UserGamesTreePanel");
      root->AddComponent<eng::RectTransform>();
      panel = root->AddComponent<UserGamesTreePanelController>();
      panel->Init(nullptr);
      BindPanel(panel);
      planned = panel->TransferPlanned.Connect([this](Op op, const std::string& file, const std::string& folder) {
        transfers.push_back({op, file, folder});
      });
    }
    panel->Open([this](const Game&, const std::string& path) { loadedGame = path; },
                [this](GameSaveKind kind, std::optional<std::string_view>, bool) -> std::optional<std::string> {
                  // Notes the requested kind but answers with the game of value 7 whatever was
                  // asked, so a test can recognise a saved field by that value.
                  savedKinds.push_back(kind);
                  return LibraryTestGameText(7);
                },
                std::nullopt, "20240101_000000", std::nullopt, [this](const std::string& path) { saved = path; },
                [this] { ++cancels; }, [this] { return canSaveField; },
                [this](const GameList& list, const std::string& path) {
                  loadedList = path;
                  loadedListCount = list.Count();
                });
    // These shortcuts are null until the first Open and are fetched again on each one.
    presenter = &panel->Presenter();
    view = panel->TreeView();
    overlay = panel->ContextOverlay();
    drag = panel->Drag();
    sharing = panel->SharingDrop();
    qr = panel->QrDrop();
    field = panel->FieldDrop();
    message = panel->MessageLabel();
    contentRoot = panel->ContentRoot();
    scope = panel->InputScope();
    outerScroll = panel->OuterScroll();
    treeList = panel->TreeList();
    metrics = panel->Metrics();
    h.StepFrames(3);
  }

  void RefreshTree() { panel->RefreshTree(); }
  // Empty as well before the first Open, when there is no label yet.
  std::string LastMessage() const { return message ? message->text() : std::string(); }

  void Shot(const std::string& name) {
    // Steps frames first so that the draw list includes changes made just before the call.
    h.StepFrames(2);
    ASSERT_TRUE(eng::WritePNG(backend.Capture(h.engine().drawList()), ScreenshotPath(name)));
  }

  // Declared first and so destroyed last, after the other members and after the destructor body
  // has closed the preferences file inside it.
  TempDir dir;
  Harness h;
  eng::HeadlessBackend backend;
  eng::InputSystem input{h.engine()};
  DialogLayoutMetrics metrics;
  eng::GameObject* root = nullptr;
  UserGamesTreePanelController* panel = nullptr;
  eng::RectTransform* contentRoot = nullptr;
  KolvuDialogInputScope* scope = nullptr;
  eng::ScrollRect* outerScroll = nullptr;
  S::InsetScrollListResult treeList;
  UserGamesTreeListView* view = nullptr;
  UserGamesContextOverlay* overlay = nullptr;
  UserGamesDragController* drag = nullptr;
  UserGamesDropTarget* sharing = nullptr;
  UserGamesDropTarget* qr = nullptr;
  UserGamesDropTarget* field = nullptr;
  eng::UiText* message = nullptr;
  UserGamesTreePresenter* presenter = nullptr;
  eng::Subscription planned;

  // The panel asks through a callback that reads this flag each time, so a test can change it
  // while the library is open.
  bool canSaveField = true;
  // Times the panel closed (its closed callback).
  int cancels = 0;
  struct Transfer {
    Op op;
    std::string file, folder;
  };
  std::vector<Transfer> transfers;
  std::vector<GameSaveKind> savedKinds;
  // Empty until the matching callback runs, which tells "not called" apart from a call with an
  // empty path.
  std::optional<std::string> loadedGame, loadedList, saved;
  int32_t loadedListCount = 0;
};

}  // namespace qm::testing
