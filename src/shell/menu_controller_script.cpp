/*
 * Runs the main menu and turns its buttons into changes of the dispatcher's state. Commands that
 * start a game abort a running tutorial, set what the next game needs (a preset, a tutorial name,
 * the creator's working list), switch the main state to NewGame with a mode, and bring up the play
 * screen. The second half trades games with the library panel: it decides what may be saved and in
 * which form, serializes it, and feeds loaded games back through the same pending fields. The
 * rules engine is fetched anew through PlayLogic instead of being kept here.
 */
#include "src/shell/menu_controller_script.h"

#include <ctime>
#include <utility>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/local_time_name.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/rules/records_services.h"
#include "src/shell/about_overlay_controller.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

// May be called again: the dispatcher is updated each time, but the widgets are built once, with
// `title` as the mark.
void MenuControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  if (title) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, "MenuPanel",
                                                            [this] { return MinimalYXRatioPercentOf(disp); }, true);
  const DialogLayoutMetrics& m = page.Metrics();
  eng::RectTransform* column = page.Column();
  KolvuDialogInputScope* scope = page.Scope();
  title = KolvuUgUiDialogScaffold::CreateTitle(column, "MenuTitle", "", m);
  // The game's front page: a heading that stands out above the buttons.
  title->SetFontSize(m.TitleFontSize * TitleScale);
  // The font size, its upper limit and the row height all grow by the same factor, so the larger
  // heading still fits its row.
  title->SetFontSizeMax(m.TitleFontSize * TitleScale);
  auto* titleLayout = title->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  titleLayout->SetMinHeight(m.TitleRowHeight * TitleScale);
  titleLayout->SetPreferredHeight(m.TitleRowHeight * TitleScale);
  // The stored action copies only `this` and the command. The metrics, column and scope are used
  // by reference during Init alone, so the button does not depend on them through this helper
  // afterwards.
  const auto button = [&](const char* name, void (MenuControllerScript::*command)()) {
    return KolvuUgUiDialogScaffold::CreateActionButton(column, name, "", [this, command] { (this->*command)(); }, m,
                                                       scope);
  };
  newGameButton = button("B_NewGame", &MenuControllerScript::NewGame);
  backToGameButton = button("B_BackToGame", &MenuControllerScript::BackToGame);
  showSolutionButton = button("B_ShowSolution", &MenuControllerScript::ShowSolution);
  creatorPlayerButton = button("B_CreatorPlayer", &MenuControllerScript::ToCreatorPlayer);
  tutorialButton = button("B_Tutorial", &MenuControllerScript::OnTutorialClicked);
  aboutButton = button("B_About", &MenuControllerScript::OnAboutClicked);
  quitButton = button("B_Quit", &MenuControllerScript::OnQuitClicked);
  // Escape has no button to disable, so BackToGame checks the state for itself.
  scope->SetCancelAction([this] { BackToGame(); });
  scope->SetFirstFocus(newGameButton);
  themeSubscription = KolvuUiStyleProvider::ThemeChanged().Connect([this] { OnThemeChanged(); });
  eng::GameObject* about = eng::CreateUiObject("AboutOverlay", disp->gameObject())->gameObject();
  aboutOverlay = about->AddComponent<AboutOverlayController>();
  aboutOverlay->EnsureBuilt(disp->gameObject());
  // Title and buttons were created with empty texts. This fills all but the creator/player button,
  // whose text arrangeButtons chooses by mode.
  ApplyLocalizedMenuLabels();
  arrangeButtons();
}

// Can run before Init, when there is no dispatcher; Init then does the labelling itself. Later
// showings refresh everything, since the game state may have changed while the menu was hidden.
void MenuControllerScript::OnEnable() {
  if (!disp) return;
  StopSfx();
  ApplyLocalizedMenuLabels();
  arrangeButtons();
}

// Dropping the subscription keeps a later theme change from calling into a destroyed menu.
void MenuControllerScript::OnDestroy() { themeSubscription = {}; }

void MenuControllerScript::OnThemeChanged() {
  if (!title) return;
  if (auto* page = gameObject()->GetComponent<KolvuFullScreenPage>(); page && page->Panel()) {
    KolvuUgUiStyles::ApplyPanelBackground(page->Panel()->gameObject()->GetComponent<eng::UiImage>());
  }
  KolvuUgUiStyles::ApplyTitleLabel(title);
  // A button added to the menu has to be listed here too, or it keeps the old theme's look.
  for (eng::Button* b : {newGameButton, backToGameButton, showSolutionButton, creatorPlayerButton, tutorialButton,
                         aboutButton, quitButton}) {
    KolvuUgUiStyles::ApplyActionButton(b);
  }
}

// The creator/player button is left out because its text depends on the game mode; Init and
// OnEnable call arrangeButtons right after this.
void MenuControllerScript::ApplyLocalizedMenuLabels() {
  if (title) title->SetText(HexLocalization::Get("menu.title"));
  const std::pair<eng::Button*, const char*> labels[] = {
      {newGameButton, "menu.new_game"}, {backToGameButton, "menu.back_to_game"},
      {showSolutionButton, "menu.show_solution"}, {tutorialButton, "menu.tutorial"},
      {aboutButton, "menu.about"}, {quitButton, "menu.quit"}};
  for (const auto& [target, key] : labels) KolvuUgUiDialogScaffold::SetButtonLabel(target, HexLocalization::Get(key));
  if (aboutOverlay) aboutOverlay->RefreshLocalizedLabels();
}

void MenuControllerScript::arrangeButtons() {
  if (!disp) return;
  // The level defaults are applied first, so the level info refreshed next shows the values now in
  // force.
  if (GameSettings* settings = SettingsOf(disp)) settings->ApplyLevelDefaults();
  if (disp->UpperMenuControllerSCR) disp->UpperMenuControllerSCR->RefreshLevelInfo();
  if (backToGameButton) backToGameButton->SetInteractable(disp->MainState() == MainStateType::InGame);
  if (showSolutionButton) showSolutionButton->SetInteractable(EvaluateCanShowSolution());
  // The label names the mode a tap leads to, not the current one: in the creator it offers the
  // player.
  KolvuUgUiDialogScaffold::SetButtonLabel(
      creatorPlayerButton,
      HexLocalization::Get(disp->GameMode() == GameModeType::Hexcreator ? "menu.to_player" : "menu.to_creator"));
}

// Null when the dispatcher, the game controller or its engine is absent. The engine belongs to the
// game controller and is replaced with each new game, so callers must not hold on to it.
GameLogic* MenuControllerScript::PlayLogic() const {
  return disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
}

void MenuControllerScript::ShowPlayScreen() { disp->ShowOnly(disp->GameControllerGO); }

void MenuControllerScript::ClosePanel() {
  if (RecordsServices::Current().IsPanelOpen()) RecordsServices::Current().ClosePanel();
}

void MenuControllerScript::StopSfx() {
  if (disp && disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
}

// Needs `disp`, which callers test beforehand. It also ends a running game list, so it has to come
// before a new list is begun.
void MenuControllerScript::LeaveCompetitionForUserSession() {
  BarsServices::Current().CompetitionClear();
  BarsServices::Current().GameListClear();
  disp->StartRoutine(disp->RefreshCompetitionUiRoutine());
}

void MenuControllerScript::StartFreshEditorSession() {
  disp->GameListWorking.Clear();
  disp->GameListWorking.EnsureStarted();
  BarsServices::Current().GameListClear();
  // An empty game, not an absent one: the optional holds a value here, while NewGame's player
  // branch resets it.
  disp->PendingPresetGame = Game();
  disp->PendingEnterShowSolutionMode = false;
  BarsServices::Current().AwardsBarSyncListMessage();
}

// What belongs to the old game (tutorial, end-of-game display, sound, competition) is cleared away
// before the state changes. The creator gets a new working list; the player gets no preset.
void MenuControllerScript::NewGame() {
  if (!disp) return;
  ClosePanel();
  disp->AbortTutorialSession(false);
  disp->DismissEndOfGameUi();
  StopSfx();
  LeaveCompetitionForUserSession();
  if (disp->GameMode() == GameModeType::Hexcreator) {
    StartFreshEditorSession();
  } else {
    BarsServices::Current().GameListClear();
    disp->PendingPresetGame.reset();
    disp->PendingEnterShowSolutionMode = false;
  }
  // The mode is read after the tutorial was aborted, and whatever is not the creator becomes the
  // player mode.
  disp->SetMainStateGameMode(MainStateType::NewGame, ResolveNewGameMode(disp->GameMode()));
  ShowPlayScreen();
}

void MenuControllerScript::BackToGame() {
  if (!disp) return;
  // Escape reaches here without the disabled button's test; a won board stays behind its overlay.
  if (disp->MainState() != MainStateType::InGame) return;
  ReturnToPlayScreen();
}

// Does not test the state: the callers have either checked it or just set a new one.
void MenuControllerScript::ReturnToPlayScreen() {
  ClosePanel();
  ShowPlayScreen();
}

void MenuControllerScript::ShowSolution() {
  GameLogic* gl = PlayLogic();
  // The same test that enables the button is made again here, so calling this by another way
  // cannot reveal a solution too early. The current game goes on; no new one is started.
  if (!gl || !EvaluateCanShowSolution()) return;
  gl->EnterShowSolutionMode();
  ReturnToPlayScreen();
}

// A switch between two modes: from the creator to the player, and from any other mode, the
// tutorial included, to the creator. Both ways begin a new game instead of carrying the board
// over.
void MenuControllerScript::ToCreatorPlayer() {
  if (!disp) return;
  disp->AbortTutorialSession(false);
  if (disp->GameMode() == GameModeType::Hexcreator) {
    BarsServices::Current().GameListClear();
    disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
  } else {
    StartFreshEditorSession();
    disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Hexcreator);
  }
  ReturnToPlayScreen();
}

void MenuControllerScript::OnTutorialClicked() {
  if (!disp) return;
  ClosePanel();
  disp->AbortTutorialSession(false);
  // Set before the NewGame state, so the name is in place when the tutorial game is built.
  disp->PendingTutorialName = "START";
  StopSfx();
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Tutorial);
  ShowPlayScreen();
}

void MenuControllerScript::OnAboutClicked() {
  if (aboutOverlay) aboutOverlay->Show();
}

void MenuControllerScript::OnQuitClicked() {
  if (disp) disp->RequestQuit();
}

// Works from its arguments alone. The solution is offered only for a generated game being played
// in the player mode, if it has one and it is not on show already.
bool MenuControllerScript::CanShowSolution(GameModeType gameMode, FieldSessionMode sessionMode,
                                           MainStateType mainState, bool hasSolution, bool showSolutionMode) {
  return mainState == MainStateType::InGame && sessionMode == FieldSessionMode::GeneratedPlay &&
         gameMode == GameModeType::Vezuzazuv && !showSolutionMode && hasSolution;
}

bool MenuControllerScript::EvaluateCanShowSolution() const {
  const GameLogic* gl = PlayLogic();
  const Game* game = gl ? gl->CurrentGame() : nullptr;
  if (!game) return false;
  // A game implies an engine, and PlayLogic returns one only if the dispatcher and game controller
  // exist, so neither needs another test.
  return CanShowSolution(disp->GameMode(), disp->GameControllerSCR->CurrentFieldSessionMode(), disp->MainState(),
                         GameSaveKindSupport::HasSolution(game), gl->IsShowSolutionMode());
}

bool MenuControllerScript::AllowsVezuzazuvSave(MainStateType mainState) {
  return mainState == MainStateType::InGame || mainState == MainStateType::OuterGame;
}

GameSaveKind MenuControllerScript::DefaultSaveKind(MainStateType mainState, bool hasValidSolutionOnField) {
  // The `||` binds tighter than `?:`. OuterGame therefore gives WithSolution even with an unsolved
  // field, while InGame with an incomplete field gives TaskOnly.
  return mainState == MainStateType::OuterGame || hasValidSolutionOnField ? GameSaveKind::WithSolution
                                                                          : GameSaveKind::TaskOnly;
}

GameModeType MenuControllerScript::ResolveNewGameMode(GameModeType currentMode) {
  return currentMode == GameModeType::Hexcreator ? GameModeType::Hexcreator : GameModeType::Vezuzazuv;
}

// ---- library glue ----

void MenuControllerScript::ManageGames() {
  if (!disp) return;
  GameLogic* gl = PlayLogic();
  const bool canSave = CanSaveCurrentGame();
  // A complete solution is written into the game before the panel opens, but only where saving is
  // allowed at all.
  if (gl && gl->CurrentGame() && canSave &&
      (disp->MainState() == MainStateType::OuterGame || gl->HasCompleteSolutionOnField())) {
    gl->CheckSolutionAndWriteToGame();
  }
  std::optional<std::string> message;
  const GameListWorkingBuffer& working = disp->GameListWorking;
  // A non-empty message of the creator's list comes first, then the current game's own; with
  // neither the panel starts without one.
  if (disp->GameMode() == GameModeType::Hexcreator && working.List.msg && !working.List.msg->empty()) {
    message = working.List.msg;
  } else if (gl && gl->CurrentGame()) {
    message = gl->CurrentGame()->msg;
  }
  // The handlers ask for the engine and the permission to save when they run, not when the panel
  // opens, because the board may be another one by then. They hold `this`, so the menu must
  // outlive the panel.
  UserGamesPanelRequest request{
      .onGameLoaded = [this](const Game& game, const std::optional<std::string>& path) {
        OnGameLoadedFromPanel(&game, path);
      },
      .saveText = [this](GameSaveKind kind, const std::optional<std::string>& msg, bool currentOnly) {
        return CanSaveCurrentGame() ? SerializeGameForSave(kind, PlayLogic(), msg, currentOnly) : std::nullopt;
      },
      .options = BuildSaveGameOptions(gl),
      .defaultName = LocalTimeName(),
      .initialMessage = message,
      .onSaved = [] {},
      .onClosed = nullptr,
      .canSaveCurrentGame = [this] { return CanSaveCurrentGame(); },
      .onGameListLoaded = [this](const GameList& list, const std::optional<std::string>& path) {
        OnGameListLoadedFromPanel(&list, path);
      }};
  RecordsServices::Current().OpenPanel(*disp, std::move(request));
}

// The creator can always save and the tutorial never. A player needs a suitable main state and a
// game with either a target or state cells on the field; a bare board is refused.
bool MenuControllerScript::CanSaveCurrentGame() const {
  if (!disp) return false;
  if (disp->GameMode() == GameModeType::Hexcreator) return true;
  if (disp->GameMode() == GameModeType::Tutorial) return false;
  if (!AllowsVezuzazuvSave(disp->MainState())) return false;
  const GameLogic* gl = PlayLogic();
  const Game* game = gl ? gl->CurrentGame() : nullptr;
  if (!game) return false;
  return game->TargetExists() || gl->HasStateCellsOnField();
}

SaveGameOptions MenuControllerScript::BuildSaveGameOptions(GameLogic* gl) const {
  SaveGameOptions options;
  options.showTaskOnly = options.showWithSolution = options.showWithState = true;
  // The default is fixed when the panel opens, whereas the two callbacks below judge each kind at
  // the time they are asked.
  options.defaultKind = DefaultSaveKind(disp->MainState(), gl && gl->HasCompleteSolutionOnField());
  options.canSelect = [this](GameSaveKind kind) { return CanSelectSaveKind(kind, true); };
  options.canSelectCurrentGame = [this](GameSaveKind kind) { return CanSelectSaveKind(kind, false); };
  return options;
}

// TaskOnly can always be chosen, even without an engine; the other kinds depend on what the field
// holds.
bool MenuControllerScript::CanSelectSaveKind(GameSaveKind kind, bool wholeList) const {
  const GameLogic* gl = PlayLogic();
  if (!gl) return kind == GameSaveKind::TaskOnly;
  if (kind == GameSaveKind::TaskOnly) return true;
  const bool hasSolution = gl->HasCompleteSolutionOnField();
  const bool hasState = gl->HasStateCellsOnField();
  const bool creatorList = disp->GameMode() == GameModeType::Hexcreator;
  const GameListWorkingBuffer& working = disp->GameListWorking;
  // Single-board rules apply outside the creator, for the current game only, and to lists of at
  // most one game. A creator list of three asked for as a whole goes on to the list rules; the
  // same list with `wholeList` false stops here.
  if (!wholeList || !creatorList || working.Count() <= 1) {
    return kind == GameSaveKind::WithSolution ? hasSolution
                                              : GameSaveKindSupport::CanSelectStateForSingleGame(hasSolution, hasState);
  }
  // The board's own flags go along with the selected index, as that entry may be older than the
  // board until SerializeCreatorGame copies it in.
  return kind == GameSaveKind::WithSolution
             ? GameSaveKindSupport::CanSelectSolutionForWholeList(&working.List, working.SelectedIndex, hasSolution)
             : GameSaveKindSupport::CanSelectStateForWholeList(&working.List, working.SelectedIndex, hasSolution,
                                                               hasState);
}

std::optional<std::string> MenuControllerScript::SerializeOne(const Game& game, GameSaveKind kind,
                                                              const std::optional<std::string>& msg) const {
  return RecordsServices::Current().SerializeGame(game, kind, msg.value_or(""), ShareFormat());
}

GameShareFormat MenuControllerScript::ShareFormat() const {
  const GameSettings* settings = SettingsOf(disp);
  return settings ? settings->ShareFormat : GameShareFormat::Classic;
}

// Looks for the game in a fixed order: a list being played, then the creator's working list, then
// the single board. An empty optional means that this kind of save is refused.
std::optional<std::string> MenuControllerScript::SerializeGameForSave(GameSaveKind kind, GameLogic* gl,
                                                                      const std::optional<std::string>& msg,
                                                                      bool currentGameOnly) {
  if (!gl || !disp) return std::nullopt;
  BarsServices& bars = BarsServices::Current();
  int32_t listIndex = 0;
  const GameList* played = bars.GameListSessionList(listIndex);
  // An empty list counts as no list, and the search goes on below.
  if (played && played->Count() > 0) {
    if (!currentGameOnly) {
      const std::optional<GameList> list = bars.GameListCaptureListForSave(gl, kind, msg);
      if (!list) return std::nullopt;
      return RecordsServices::Current().SerializeList(*list, ShareFormat());
    }
    const std::optional<Game> game = bars.GameListCaptureCurrentGameForSave(gl, kind, msg);
    if (!game) return std::nullopt;
    return SerializeOne(*game, kind, msg);
  }
  if (disp->GameMode() == GameModeType::Hexcreator) return SerializeCreatorGame(kind, *gl, msg, currentGameOnly);
  // Without a list the board's one game is the whole save, current game only or not.
  Game* game = gl->CurrentGame();
  if (!game) return std::nullopt;
  // The state cells go into a copy, so saving does not change the game being played.
  Game copy(*game);
  switch (kind) {
    case GameSaveKind::WithState: {
      std::optional<GameEntries> cells = gl->StateCellsForSave();
      if (!cells) return std::nullopt;
      copy.st = std::move(cells);
      break;
    }
    case GameSaveKind::WithSolution:
      if (!gl->CheckSolutionAndWriteToGame()) return std::nullopt;
      // The check has just written the solution into the game, so the copy made before it is out
      // of date and is taken again.
      copy = *game;
      break;
    case GameSaveKind::TaskOnly:
      break;
  }
  return SerializeOne(std::move(copy), kind, msg);
}

std::optional<std::string> MenuControllerScript::SerializeCreatorGame(GameSaveKind kind, GameLogic& gl,
                                                                      const std::optional<std::string>& msg,
                                                                      bool currentGameOnly) {
  GameListWorkingBuffer& working = disp->GameListWorking;
  working.EnsureStarted();
  // The field is carried into the game first; the solution or state is then added, and only after
  // that is the game read and stored.
  gl.SyncGameFromPlayField();
  if (kind != GameSaveKind::TaskOnly) gl.CaptureSolutionOrStateIntoCurrentGame();
  const Game* game = gl.CurrentGame();
  if (!game) return std::nullopt;
  // The board is kept in the working list even when this save is refused.
  working.ReplaceSelected(game);
  if (!currentGameOnly) {
    std::optional<GameList> list = working.BuildForSave(nullptr, msg ? std::optional<std::string_view>(*msg) : std::nullopt);
    if (!list) return std::nullopt;
    // For a whole list the solution kind needs the list to be solved. The state kind needs the
    // opposite: not solved, but with some progress.
    if (kind == GameSaveKind::WithSolution && !list->IsSolved()) return std::nullopt;
    if (kind == GameSaveKind::WithState && (list->IsSolved() || !GameSaveKindSupport::HasProgress(&*list))) {
      return std::nullopt;
    }
    // Applied to the list built for this save, not to the working list.
    list->ApplyLoadSaveKind(kind);
    return RecordsServices::Current().SerializeList(*list, ShareFormat());
  }
  const bool hasSolution = GameSaveKindSupport::HasSolution(game);
  const bool hasState = GameSaveKindSupport::HasState(game);
  if (kind == GameSaveKind::WithSolution && !hasSolution) return std::nullopt;
  if (kind == GameSaveKind::WithState && !GameSaveKindSupport::CanSelectStateForSingleGame(hasSolution, hasState)) {
    return std::nullopt;
  }
  return SerializeOne(*game, kind, msg);
}

// A game that carries state cells is one in progress, so its solution is not put on show even if
// it has one.
bool MenuControllerScript::ShouldEnterShowSolutionAfterLoad(GameModeType loadMode, const Game& loaded) {
  return loadMode == GameModeType::Vezuzazuv && GameSaveKindSupport::HasSolution(&loaded) &&
         !GameSaveKindSupport::HasState(&loaded);
}

void MenuControllerScript::ApplyLoadedGameForPlayMode(GameModeType loadMode, Game& loaded) {
  // With both solution and state the solution is removed and play goes on from the state. With a
  // solution only it stays, since it is about to be shown. The creator keeps everything.
  if (loadMode == GameModeType::Vezuzazuv && !ShouldEnterShowSolutionAfterLoad(loadMode, loaded)) loaded.StripSolution();
}

// A null game or dispatcher is ignored. The loaded game is copied first, because the player mode
// may strip the copy.
void MenuControllerScript::OnGameLoadedFromPanel(const Game* loaded, const std::optional<std::string>&) {
  if (!loaded || !disp) return;
  ClosePanel();
  disp->AbortTutorialSession(false);
  const GameModeType loadMode = ResolveLoadGameMode(disp->GameMode());
  Game game(*loaded);
  ApplyLoadedGameForPlayMode(loadMode, game);
  // Asking after the stripping gives the same answer as before it: a solution is stripped only
  // where this was already false.
  disp->PendingEnterShowSolutionMode = ShouldEnterShowSolutionAfterLoad(loadMode, game);
  StopSfx();
  if (UserInitiatedLoadLeavesCompetition) LeaveCompetitionForUserSession();
  if (loadMode == GameModeType::Hexcreator) {
    disp->GameListWorking.EnsureStarted();
    disp->GameListWorking.ReplaceSelected(&game);
    BarsServices::Current().AwardsBarSyncListMessage();
  }
  // Moved from only now, as ReplaceSelected above still needed the game.
  disp->PendingPresetGame = std::move(game);
  disp->SetMainStateGameMode(MainStateType::NewGame, loadMode);
  ShowPlayScreen();
}

void MenuControllerScript::OnGameListLoadedFromPanel(const GameList* list, const std::optional<std::string>& path) {
  // An empty list is dropped before the panel is closed, so the panel stays open.
  if (!list || list->Count() == 0 || !disp) return;
  ClosePanel();
  if (disp->GameMode() == GameModeType::Hexcreator) {
    disp->GameListWorking.Load(list, path);
    BarsServices::Current().AwardsBarSyncListMessage();
    if (const Game* selected = disp->GameListWorking.GetSelected()) {
      // The copy is needed: loading replaces the selected entry, the very object `selected` points
      // to.
      const Game copy(*selected);
      OnGameLoadedFromPanel(&copy, path);
    }
    return;
  }
  // List play belongs to the bars subsystem's game-list session.
  disp->AbortTutorialSession(false);
  StopSfx();
  // Must come before GameListBegin, or it would clear the list session just begun.
  LeaveCompetitionForUserSession();
  BarsServices::Current().GameListBegin(*disp, *list, path);
  ShowPlayScreen();
}

// The order of the tests decides. A player's game with both solution and state shows the solution
// only on request; otherwise its state is restored.
ReceivedBoardAction MenuControllerScript::ResolveReceivedBoardAction(GameModeType mode, const Game& game,
                                                                     bool receivedPreset, bool requestShowSolution) {
  // An absent set of cells and an empty one count the same.
  const bool hasSolution = game.sol && !game.sol->empty();
  const bool hasState = game.st && !game.st->empty();
  const bool player = mode == GameModeType::Vezuzazuv;
  if (hasSolution && player && requestShowSolution) return ReceivedBoardAction::ShowSolutionReadOnly;
  if (hasState) return ReceivedBoardAction::ApplyState;
  // Only a received game shows its solution unasked. A generated one with a solution and no state
  // falls through to None, which keeps the answer hidden.
  if (hasSolution && player && receivedPreset) return ReceivedBoardAction::ShowSolutionReadOnly;
  // Reached only without state cells, so in the creator too a saved state comes before the
  // solution.
  if (hasSolution && mode == GameModeType::Hexcreator) return ReceivedBoardAction::ApplySolutionEditable;
  return ReceivedBoardAction::None;
}

}  // namespace qm
