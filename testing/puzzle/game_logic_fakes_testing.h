/*
 * Lets a test run the real GameLogic on real cells without the play screen around it.
 * FakeGameLogicHost supplies settings, field and move log, and FakeGameLogicServices stands behind
 * the bars, records and tutorial interfaces; both note the engine's calls in counters and lists. A
 * test calls CreatePlayField first, then StartGame, and then makes moves with CommitTypedValue,
 * UndoMove and RedoMove, which pass through the host's log to the engine. StartGame must come
 * before any move, because it creates the engine that the move helpers dereference.
 */
#pragma once

// Tests and benchmarks only: a play screen and higher services for a rules engine that record what
// the engine asks of them. The services fake is installed for its lifetime.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/rules/game_logic_host.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/cells/square_cell_template.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/records_services.h"
#include "src/puzzle/rules/tutorial_services.h"

namespace qm::test_support {

class FakeBlink final : public IEndOfGameBlink {
 public:
  explicit FakeBlink(EndOfGameBlinkRequest r) : request(std::move(r)) {}
  // Only counts; the callback is neither run nor dropped, so a test can still call Finish after
  // the engine has stopped the blink.
  void Stop() override { ++stops; }
  // What the blink routine does when it ends.
  void Finish() const {
    // Calling an empty std::function throws std::bad_function_call, so a request without a
    // callback is skipped.
    if (request.onFinished) request.onFinished();
  }
  EndOfGameBlinkRequest request;
  int stops = 0;
};

// Adds nothing to Component; it gives the host a concrete type to attach to an object and run
// routines on.
class RoutineHost final : public eng::Component {};

class FakeGameLogicHost final : public IGameLogicHost {
 public:
  // hasDispatcher drives both this and HasDispatcher, so clearing it makes the settings vanish
  // together with the dispatcher.
  const GameSettings* DispatcherSettings() const override { return hasDispatcher ? &settings : nullptr; }
  GameModeType DispatcherGameMode() const override { return gameMode; }
  // Null until StartGame has created the engine.
  const IGameLogicState* RulesEngine() const override { return logic.get(); }
  std::shared_ptr<eng::Sprite> ChoiceIcon(std::string_view) const override { return nullptr; }

  FieldScript* PlayFieldScript() const override { return playField; }
  GameEventContainer& MoveLog() override { return log; }
  FieldSessionMode CurrentFieldSessionMode() const override { return sessionMode; }
  void RefreshGameMessageBar() override { ++messageBarRefreshes; }
  void RefreshChoiceFieldFromSettings() override { ++keypadRefreshes; }
  void FocusPlayFieldCell(HexaScript* cell) override { focused.push_back(cell); }
  bool HasDispatcher() const override { return hasDispatcher; }
  MainStateType MainState() const override { return mainState; }
  void SetMainState(MainStateType state) override { mainState = state; }
  eng::Component* RoutineHost() const override { return routineHost; }
  void OnMoveOutcome(MoveSoundOutcome outcome) override { sounds.push_back(outcome); }
  void PlayVictory() override { ++victories; }
  std::optional<float> VictoryFanfareDurationSeconds() const override { return fanfareSeconds; }
  void StopSfx() override { ++sfxStops; }
  std::shared_ptr<IEndOfGameBlink> StartEndOfGameBlink(EndOfGameBlinkRequest request) override {
    // The list shares ownership with the caller, so a test can examine or finish a blink after the
    // engine has let go of it.
    blinks.push_back(std::make_shared<FakeBlink>(std::move(request)));
    return blinks.back();
  }
  void ShowEndOfGameOverlay(std::function<void()> onNewGame) override {
    ++overlayShows;
    overlayVisible = true;
    // Kept so that a test can press the overlay's button by calling it. Hiding the overlay clears
    // only the visible flag and leaves this action in place.
    overlayAction = std::move(onNewGame);
  }
  void HideEndOfGameOverlay() override { overlayVisible = false; }

  GameSettings settings;
  bool hasDispatcher = true;
  GameModeType gameMode = GameModeType::Vezuzazuv;
  MainStateType mainState = MainStateType::InGame;
  FieldSessionMode sessionMode = FieldSessionMode::GeneratedPlay;
  std::optional<float> fanfareSeconds;
  FieldScript* playField = nullptr;
  eng::Component* routineHost = nullptr;
  GameEventContainer log;
  // Declared after settings and log, so the engine is destroyed before them.
  std::unique_ptr<GameLogic> logic;

  int messageBarRefreshes = 0;
  int keypadRefreshes = 0;
  int victories = 0;
  int sfxStops = 0;
  int overlayShows = 0;
  bool overlayVisible = false;
  std::function<void()> overlayAction;
  std::vector<HexaScript*> focused;
  std::vector<MoveSoundOutcome> sounds;
  std::vector<std::shared_ptr<FakeBlink>> blinks;
};

// The bars, records and tutorial seams the rules engine calls, installed for the fake's lifetime.
class FakeGameLogicServices final : public BarsServices, public RecordsServices, public TutorialServices {
 public:
  FakeGameLogicServices() {
    // Each interface has its own registration, so all three are installed here and all three set
    // to null in the destructor.
    BarsServices::Install(this);
    RecordsServices::Install(this);
    TutorialServices::Install(this);
  }
  ~FakeGameLogicServices() override {
    BarsServices::Install(nullptr);
    RecordsServices::Install(nullptr);
    TutorialServices::Install(nullptr);
  }
  // A copy would set the registrations to null when destroyed, while the original was still in
  // use.
  FakeGameLogicServices(const FakeGameLogicServices&) = delete;
  FakeGameLogicServices& operator=(const FakeGameLogicServices&) = delete;

  void AwardsBarRefreshTargetChip() override { ++targetChipRefreshes; }
  void TargetInfoBarRefreshCreatorTargetingWidgets() override { ++targetingWidgetRefreshes; }
  void AwardsBarHideGallery() override { ++galleryHides; }
  void RefreshLevelInfo() override { ++levelInfoRefreshes; }
  bool CompetitionIsActive() const override { return competition; }
  const GameList* GameListSessionList(int32_t& currentIndex) const override {
    // Written even when there is no list, so the caller gets an index along with a null result.
    currentIndex = listIndex;
    // Points into this object, so the pointer is good only until the test resets or replaces list.
    return list ? &*list : nullptr;
  }
  // The three solve routines take the game by value, record it and end without waiting, so the
  // engine's follow-up steps are not held up by them.
  eng::Routine CompetitionHandleSolveRoutine(Game game, int32_t cUser) override {
    competitionSolves.emplace_back(std::move(game), cUser);
    co_return;
  }
  eng::Routine GameListHandleSolveRoutine(Game game) override {
    listSolves.push_back(std::move(game));
    co_return;
  }
  bool ShouldFreeze() const override { return freeze; }
  eng::Routine PostSolveRoutine(Game game, int32_t solutionValue) override {
    archivePosts.emplace_back(std::move(game), solutionValue);
    co_return;
  }

  bool competition = false;
  std::optional<GameList> list;
  int32_t listIndex = 0;
  bool freeze = false;

  int targetChipRefreshes = 0;
  int targetingWidgetRefreshes = 0;
  int galleryHides = 0;
  int levelInfoRefreshes = 0;
  std::vector<std::pair<Game, int32_t>> competitionSolves;
  std::vector<Game> listSolves;
  std::vector<std::pair<Game, int32_t>> archivePosts;
};

// A columns x rows play field of real cells with pitch 1, bound to the host, and the host's
// dispatcher object; the active number set "Z" in decimal. Needs a current engine.
inline FieldScript* CreatePlayField(FakeGameLogicHost& host, int columns, int rows) {
  // The global number state is set up before the field is built, so nothing a previous test left
  // active reaches the new cells.
  InstallPuzzleNumberRules();
  NumberRepresentation::ResetForTests();
  AllowedNumbers::SetActive("Z");
  SquareCellTemplate::Register();
  // Routines run on an object separate from the field. The host stores plain pointers to both,
  // usable only while the scene keeps those objects.
  host.routineHost = eng::GameObject::Create("Dispatcher")->AddComponent<RoutineHost>();
  FieldScript* field = eng::GameObject::Create("PlayField")->AddComponent<FieldScript>();
  field->SetMyFieldType(FieldType::PlayField);
  // For 5 columns and 5 rows the outer rectangle runs from -0.5 to 5.5 and the inner one from 0 to
  // 5, which leaves a margin of half a cell on every side.
  field->setRectangles(Rectangle(-0.5, -0.5, columns + 0.5, rows + 0.5), Rectangle(0, 0, columns, rows));
  field->Init(&host, eng::Color{0.75f, 1, 0.75f, 1}, columns, rows);
  host.playField = field;
  return field;
}

// A new engine with the game set up, as the play screen does it for a new game.
inline std::shared_ptr<Game> StartGame(FakeGameLogicHost& host, Game game) {
  host.mainState = MainStateType::InGame;
  // On a restart the new engine is constructed while the old one still exists; the assignment then
  // destroys the old one.
  host.logic = std::make_unique<GameLogic>(host);
  host.log.Init();
  // Number set and representation are activated before SetGame, so the engine starts under the
  // game's own rules. Both are also read before game is moved from below.
  AllowedNumbers::SetActive(game.n);
  NumberRepresentation::SetActive(game.r);
  auto record = std::make_shared<Game>(std::move(game));
  // The caller gets back the same record that the engine was given, not a copy.
  host.logic->SetGame(record);
  // Initialised again after SetGame, so the first move starts from a fresh log whatever setting up
  // the game did to it.
  host.log.Init();
  return record;
}

// What the editing machine does when it commits a typed value, then the play screen's hand-over to
// the engine.
inline void CommitTypedValue(FakeGameLogicHost& host, HexaScript& cell, std::string_view text) {
  // Text and state are saved before the cell changes, because the event carries the old values
  // next to a cell that already holds the new ones.
  const std::string oldText = cell.Text();
  const HexaState oldState = cell.MyState();
  // This helper leaves the cell in Changing; settling its final state is up to the engine when it
  // processes the event.
  cell.SetMyState(HexaState::Changing);
  cell.SetText(text);
  host.log.FireNewEvent(CellRef(&cell), oldText, oldState);
  // The engine is called only if the log reports a fired event, so a commit that the log does not
  // turn into one never reaches it.
  if (host.log.CheckEventIsFired()) host.logic->ProcessEvent(host.log.CurrentGameEvent());
}

inline void UndoMove(FakeGameLogicHost& host) {
  // The log picks the event to take back, and the engine then handles it through the same
  // ProcessEvent call as a typed move. The check below keeps the engine out of it when no event
  // was fired.
  host.log.UndoGameEvent();
  if (host.log.CheckEventIsFired()) host.logic->ProcessEvent(host.log.CurrentGameEvent());
}

inline void RedoMove(FakeGameLogicHost& host) {
  // Mirrors UndoMove, with the log stepping forward instead of back.
  host.log.RedoGameEvent();
  if (host.log.CheckEventIsFired()) host.logic->ProcessEvent(host.log.CurrentGameEvent());
}

}  // namespace qm::test_support
