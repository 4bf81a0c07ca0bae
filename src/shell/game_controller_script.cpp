/*
 * Drives the play screen: it lays out the play field and the keypad, takes over or generates a
 * game, turns taps and keys into user events, and passes results on to the sounds, bars and
 * overlays. Init has to run first, as it sets the dispatcher, the settings and the event machine.
 * For each input, MyUserEvent is filled and given to the machine; a committed move then goes to
 * the game logic, the tutorial and the bars. The active number representation and number set are
 * shared state, so a switch has to keep the game's codes, the cells' texts and the keypad in step
 * with them.
 */
#include "src/shell/game_controller_script.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/transform.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/virtual_screen.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/board/play_field_gestures.h"
#include "src/puzzle/board/play_field_view.h"
#include "src/puzzle/editing/editing_clock.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/editing/input_state.h"
#include "src/puzzle/editing/play_screen_tap.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/end_of_game.h"
#include "src/shell/game_audio.h"
#include "src/shell/menu_controller_script.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {
namespace {

// Visits the existing cells column by column and skips empty places. A null field, or one without
// a grid, is visited as if it had no cells.
template <class F>
void ForEachCell(const FieldScript* field, F&& visit) {
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  if (!grid) return;
  for (int x = 0; x < grid->GetColumnCount(); ++x) {
    // The row count is asked for each column, since columns may differ in height.
    for (int y = 0; y < grid->GetRowCount(x); ++y) {
      if (HexaScript* cell = grid->GetObj(x, y).get()) visit(*cell);
    }
  }
}

}  // namespace

// ---- ChoiceFieldIcons ----

const std::map<std::string, std::string, std::less<>>& ChoiceFieldIcons::PurposeToResource() {
  // Built once, on first use. The transparent comparator lets a string_view be looked up without
  // making a string.
  static const std::map<std::string, std::string, std::less<>> table{
      {"choice.left", "ChoiceField/LEFT"}, {"choice.right", "ChoiceField/RIGHT"}, {"choice.up", "ChoiceField/UP"},
      {"choice.down", "ChoiceField/DOWN"}, {"choice.undo", "ChoiceField/UNDO"},   {"choice.redo", "ChoiceField/REDO"}};
  return table;
}

bool ChoiceFieldIcons::IsIconPurpose(std::string_view purpose) { return PurposeToResource().contains(purpose); }

// The sprite is cleared first, so the caller gets null whenever the result is false. Only found
// sprites are cached, which means a failed load is tried again on the next call.
bool ChoiceFieldIcons::TryGetSprite(std::string_view purpose, std::shared_ptr<eng::Sprite>& sprite) {
  static std::map<std::string, std::shared_ptr<eng::Sprite>, std::less<>> cache;
  sprite = nullptr;
  const auto entry = PurposeToResource().find(purpose);
  if (purpose.empty() || entry == PurposeToResource().end()) return false;
  if (const auto cached = cache.find(entry->second); cached != cache.end()) {
    sprite = cached->second;
    return sprite != nullptr;
  }
  sprite = eng::LoadSprite(entry->second);
  if (!sprite) {
    // If the path yields no sprite directly, the first of the sprites stored under it is taken.
    const auto all = eng::LoadAllSprites(entry->second);
    if (!all.empty()) sprite = all.front();
  }
  if (sprite) cache[entry->second] = sprite;
  return sprite != nullptr;
}

// ---- set-up ----

GameControllerScript::GameControllerScript() { MyUserEvent.Init(); }

GameControllerScript::~GameControllerScript() {
  // The machine is process-wide; it must not keep a host that is gone.
  if (machine) UserEventMachine::ResetInstanceForTests();
}

GameModeType GameControllerScript::DispatcherGameMode() const {
  return Disp ? Disp->GameMode() : GameModeType::Vezuzazuv;
}

MainStateType GameControllerScript::MainState() const { return Disp ? Disp->MainState() : MainStateType::None; }

void GameControllerScript::SetMainState(MainStateType state) {
  if (Disp) Disp->SetMainState(state);
}

eng::Component* GameControllerScript::RoutineHost() const { return Disp; }

// Edit mode wins over a pending tutorial, and the tutorial over a running competition. Without any
// of the three, the configuration decides from the mode and from whether a received game is
// waiting. Init must therefore call this before it uses up the received game.
FieldSessionMode GameControllerScript::ResolveInitFieldSessionMode() const {
  const bool tutorialPending = !Disp->PendingTutorialName.empty();
  const GameModeType mode = Disp->GameMode();
  if (tutorialPending || BarsServices::Current().CompetitionIsActive() || mode == GameModeType::Hexcreator) {
    if (mode == GameModeType::Hexcreator) return FieldSessionMode::Edit;
    return tutorialPending ? FieldSessionMode::OwnPlay : FieldSessionMode::CompetitionPlay;
  }
  // Tutorial mode with no tutorial pending is treated as Vezuzazuv here.
  return FieldBackgroundConfig::ResolveSessionMode(
      mode == GameModeType::Tutorial ? GameModeType::Vezuzazuv : mode, Disp->PendingPresetGame.has_value());
}

// Maps onto the plane z = 0, where the board lies. The depth is the camera's distance from that
// plane: a camera at z = -10 gives a depth of 10. Without a camera the screen coordinates are
// returned unchanged.
eng::Vec3 GameControllerScript::ScreenToWorld(eng::Vec2 screen) const {
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return {screen.x, screen.y, 0};
  const float depth = -eng::Transform::Of(*camera->gameObject()).position().z;
  return camera->ScreenToWorldPoint({screen.x, screen.y, depth});
}

// Percentages refer to the virtual screen, not to the whole window, so side margins are left out.
// If the virtual screen runs from x = -4 to 4 in the world, its width is 8 and 25 percent lies at
// -4 + 8 * 25 / 100 = -2.
Rectangle GameControllerScript::ConvertAreaPercentageInRectangle(double xFrom, double xTo, double yFrom,
                                                                double yTo) const {
  const VirtualScreenRect screen = VirtualScreen::ComputeCurrent(gamset->MinimalYXRatioPercent);
  const eng::Vec3 lb = ScreenToWorld({screen.Left(), screen.Bottom()});
  const eng::Vec3 rt = ScreenToWorld({screen.Right(), screen.Top()});
  const double width = static_cast<double>(rt.x) - lb.x;
  const double height = static_cast<double>(rt.y) - lb.y;
  return Rectangle(lb.x + width * xFrom / 100, lb.y + height * yFrom / 100, lb.x + width * xTo / 100,
                   lb.y + height * yTo / 100);
}

// Picks the keypad layout by play or edit mode and by whether sixteen digits are needed, and
// copies it into the members. It reads the active representation and number set, so both must be
// set before. The cells are not touched; InitChoiceField or intializeChoiceField has to follow.
void GameControllerScript::ChooseChoiceFieldLayout() {
  const bool base16 = NumberRepresentation::Active().UsesChoiceFieldBase16() ||
                      AllowedNumbers::ActiveSpec().RequiresHexChoiceField();
  const std::string key = GameApp::ChoiceFieldKey(Disp->IsPlayLikeMode(), base16);
  const auto found = gamset->ChoiceFields.find(key);
  // A layout missing from the user's settings comes from the standard ones; at() throws if it is
  // missing there as well.
  const ChoiceFieldStruct& layout =
      found != gamset->ChoiceFields.end() ? found->second : GameSettings::Standard().ChoiceFields.at(key);
  ChoiceFieldKeysAndTexts = layout.KeysAndTexts;
  ChoiceFieldBackgroundFromXPercent = layout.BackgroundFromXPercent;
  ChoiceFieldBackgroundToXPercent = layout.BackgroundToXPercent;
  ChoiceFieldBackgroundFromYPercent = layout.BackgroundFromYPercent;
  ChoiceFieldBackgroundToYPercent = layout.BackgroundToYPercent;
  ChoiceFieldFromXPercent = layout.FromXPercent;
  ChoiceFieldToXPercent = layout.ToXPercent;
  ChoiceFieldFromYPercent = layout.FromYPercent;
  ChoiceFieldToYPercent = layout.ToYPercent;
  ChoiceFieldColumnCount = layout.ColumnCount;
  ChoiceFieldHalfRowCount = layout.HalfRowCount;
}

// Builds the keypad from the layout members, so ChooseChoiceFieldLayout must have run. Without a
// keypad object it returns and leaves the hit area as it was.
void GameControllerScript::InitChoiceField() {
  const Rectangle outer =
      ConvertAreaPercentageInRectangle(ChoiceFieldBackgroundFromXPercent, ChoiceFieldBackgroundToXPercent,
                                       ChoiceFieldBackgroundFromYPercent, ChoiceFieldBackgroundToYPercent);
  const Rectangle inner = ConvertAreaPercentageInRectangle(ChoiceFieldFromXPercent, ChoiceFieldToXPercent,
                                                           ChoiceFieldFromYPercent, ChoiceFieldToYPercent);
  if (!choiceFieldGO) choiceFieldGO = HierarchyUtil::FindByNameInHierarchy(gameObject(), ChoiceFieldName);
  if (!choiceFieldGO) return;
  _choiceFieldScript = choiceFieldGO->GetOrAddComponent<FieldScript>();
  _choiceFieldScript->SetMyFieldType(FieldType::ChooseField);
  _choiceFieldScript->setRectangles(outer, inner);
  _choiceFieldScript->Init(this, ChoiceFieldBackgroundColor, ChoiceFieldColumnCount, ChoiceFieldHalfRowCount);
  // The hit area is the outer rectangle, so the background around the keys counts as keypad too.
  choiceFieldHitLeftX = static_cast<float>(outer.LeftBottomX());
  choiceFieldHitBottomY = static_cast<float>(outer.LeftBottomY());
  choiceFieldHitRightX = static_cast<float>(outer.RightTopX());
  choiceFieldHitTopY = static_cast<float>(outer.RightTopY());
}

// Sets the screen up for one game and may run again for the next: objects already found are
// reused, while the logic and the game source are rebuilt. The order matters. Codes are activated
// before the keypad layout is chosen, the fields exist before a game is placed, and the first
// focus is asked for after the board is filled.
void GameControllerScript::Init(DispatcherScript& disp) {
  Disp = &disp;
  // Without settings of the user's own, the standard ones are used, so gamset is not null from
  // here on.
  gamset = disp.MyUserConf && disp.MyUserConf->MyGameSettings ? disp.MyUserConf->MyGameSettings
                                                                : &GameSettings::Standard();
  PlayFieldBackgroundFromXPercent = gamset->PlayFieldBackgroundFromXPercent;
  PlayFieldBackgroundToXPercent = gamset->PlayFieldBackgroundToXPercent;
  PlayFieldBackgroundFromYPercent = gamset->PlayFieldBackgroundFromYPercent;
  PlayFieldBackgroundToYPercent = gamset->PlayFieldBackgroundToYPercent;
  PlayFieldFromXPercent = gamset->PlayFieldFromXPercent;
  PlayFieldToXPercent = gamset->PlayFieldToXPercent;
  PlayFieldFromYPercent = gamset->PlayFieldFromYPercent;
  PlayFieldToYPercent = gamset->PlayFieldToYPercent;

  // A game from outside whose cells lie off this field cannot be set up (nor won).
  if (disp.PendingPresetGame) {
    // A game that does not fit is dropped before anything below asks whether one is pending, so
    // Init goes on as if none had been received.
    try {
      disp.PendingPresetGame->RequireCellsOnField(gamset->PlayFieldColumnCount, gamset->PlayFieldHalfRowCount);
    } catch (const std::logic_error& error) {
      eng::Log::Error(std::string("The received game cannot be played: ") + error.what());
      disp.PendingPresetGame.reset();
    }
  }

  currentFieldSessionMode = ResolveInitFieldSessionMode();
  PlayFieldBackgroundColor = FieldBackgroundConfig::GetPlayFieldColor(currentFieldSessionMode);
  ChoiceFieldBackgroundColor = FieldBackgroundConfig::GetChoiceFieldColor(currentFieldSessionMode);
  MatchCameraBackground(ChoiceFieldBackgroundColor);
  PlayFieldColumnCount = gamset->PlayFieldColumnCount;
  PlayFieldHalfRowCount = gamset->PlayFieldHalfRowCount;

  // Remembered now, because the pending game is reset further down while the answer is still
  // needed for placing the board.
  const bool presetPending = disp.PendingPresetGame.has_value();
  const bool tutorialPending = !disp.PendingTutorialName.empty();
  // A received game brings its own codes, so the settings are left alone for it. Otherwise they
  // are adjusted first, and saved if that reports true, because the representation is read from
  // them just below.
  if (!presetPending && gamset->CoerceNumberRepresentationForSignMode() && disp.MyUserConf) {
    disp.MyUserConf->SaveGameSettings();
  }
  // The tutorial teaches in decimal integers, whatever set and representation the settings play.
  std::string representation = presetPending     ? disp.PendingPresetGame->RepresentationCode()
                               : tutorialPending ? std::string(NumberRepresentation::CodeDecimal)
                                                 : gamset->NumberRepresentationCode();
  const std::string numberSet = presetPending     ? disp.PendingPresetGame->AllowedNumbersCode()
                                : tutorialPending ? std::string(AllowedNumbers::CodeAllIntegers)
                                                  : gamset->ResolvedNumberSetCode();
  // A finite number set is written in decimal, whichever of the three sources the representation
  // came from. A code that cannot be parsed leaves the choice as it is.
  if (NumberSetSpec spec; NumberSet::TryParse(numberSet, spec) && spec.IsFinite()) {
    representation = std::string(NumberRepresentation::CodeDecimal);
  }
  // Both must be active before the layout is chosen, since they decide whether the keypad needs
  // sixteen digits.
  NumberRepresentation::SetActive(representation);
  AllowedNumbers::SetActive(numberSet);
  ChooseChoiceFieldLayout();

  MyInputState = &disp.GetInputState();
  machine = &UserEventMachine::GetInstance(*this);

  if (!playFieldGO) playFieldGO = HierarchyUtil::FindByNameInHierarchy(gameObject(), PlayFieldName);
  if (playFieldGO) {
    _playFieldScript = playFieldGO->GetOrAddComponent<FieldScript>();
    _playFieldScript->SetMyFieldType(FieldType::PlayField);
    _playFieldScript->setRectangles(
        ConvertAreaPercentageInRectangle(PlayFieldBackgroundFromXPercent, PlayFieldBackgroundToXPercent,
                                         PlayFieldBackgroundFromYPercent, PlayFieldBackgroundToYPercent),
        ConvertAreaPercentageInRectangle(PlayFieldFromXPercent, PlayFieldToXPercent, PlayFieldFromYPercent,
                                         PlayFieldToYPercent));
    _playFieldScript->Init(this, PlayFieldBackgroundColor, PlayFieldColumnCount, PlayFieldHalfRowCount);
  }
  InitChoiceField();
  if (_playFieldScript) {
    playFieldView = playFieldGO->GetOrAddComponent<PlayFieldView>();
    // The viewport is taken from the field's borders, which are available after the field's own
    // Init above.
    playFieldView->ConfigureViewport(_playFieldScript->getLeftBorderX(), _playFieldScript->getBottomBorderY(),
                                     _playFieldScript->getRightBorderX(), _playFieldScript->getTopBorderY());
    playFieldView->ResetView();
    playFieldView->SetAllowUserGestures(true);
  }

  MyUserEvent.SetNoEvent();
  if (_playFieldScript) _playFieldScript->ResetHexas();
  if (_choiceFieldScript) _choiceFieldScript->ResetHexas();
  // On a first run there is no game logic yet, so the keys are set with a default targeting mode.
  intializeChoiceField();

  // An end-of-game sequence of the previous game is stopped before its logic is destroyed.
  if (gameLogic) gameLogic->StopEndOfGameSequence();
  // The source was built on a reference to the logic, so it goes first here and is created second
  // below.
  gameSource.reset();
  gameLogic.reset();
  gameLogic = std::make_unique<GameLogic>(*this);
  gameSource = std::make_unique<GameSource>(*gameLogic);
  MyGameEventContainer.Init();

  // The game has one of three origins: a received game is copied, a tutorial or the creator starts
  // with an empty one, and otherwise one is generated. Each branch leaves a non-null game behind.
  std::shared_ptr<Game> game;
  if (presetPending) {
    // The copy has to be made before the pending game is reset in the next line.
    game = std::make_shared<Game>(*disp.PendingPresetGame);
    disp.PendingPresetGame.reset();
    if (_playFieldScript) _playFieldScript->ResetHexas();
  } else if (tutorialPending || disp.GameMode() == GameModeType::Hexcreator) {
    if (tutorialPending && _playFieldScript) _playFieldScript->ResetHexas();
    game = std::make_shared<Game>();
    game->r = representation;
    game->n = numberSet;
  } else {
    game = GenerateGame(representation, numberSet);
  }
  // The game's own codes become the active ones before its board is placed.
  NumberRepresentation::SetActive(game->RepresentationCode());
  AllowedNumbers::SetActive(game->AllowedNumbersCode());
  gameLogic->SetGame(game);
  PlaceReceivedBoard(presetPending);

  if (!FocusLensGO) FocusLensGO = HierarchyUtil::FindByNameInHierarchy(gameObject(), FocusLensName);
  FocusLensGeometry::ShowForPlay(FocusLensGO, gamset->FocusLensColor);
  MyGameEventContainer.Init();
  // A tutorial starts without a focused cell, so the machine gets null and the lens just shown is
  // hidden again.
  if (!tutorialPending) {
    machine->Init(gameLogic->GetFirstFocus());
  } else {
    FocusLensGeometry::SetVisible(FocusLensGO, false);
    machine->Init(nullptr);
  }
  RefreshGameMessageBar();
  UpdateVirtualScreenMargins();
  // The preference store could not be opened for writing: said once, over the first board played
  // (not the first-start tutorial's, which may pass in a frame).
  if (disp.MainState() == MainStateType::NewGame && disp.GameMode() != GameModeType::Tutorial && disp.MyUserConf &&
      disp.MyUserConf->TakeChangesNotKeptNotice()) {
    ShowNotice(HexLocalization::Get("msg.changes_not_kept"));
  }

  // The game built while the app starts only stands in until the start-up asks for the first one,
  // a frame after it shows the play screen: that frame shows an empty board, not this game.
  if (!disp.IsStartupComplete()) ClearBoardUntilNextGame();

  // A tutorial begins on a full field of blank, disabled cells. This comes after the clearing
  // above, whose ResetHexas would otherwise run over these cells.
  if (tutorialPending && _playFieldScript) {
    ForEachCell(_playFieldScript, [](HexaScript& cell) {
      cell.SetText("");
      cell.SetIsVisible(true);
      cell.gameObject()->SetActive(true);
      cell.SetMyState(HexaState::Disabled);
    });
  }
}

// Returns a game in every case: if generation throws, the failure is logged, its text kept in
// lastGenerationFailure, and an empty game takes its place.
std::shared_ptr<Game> GameControllerScript::GenerateGame(const std::string& representation,
                                                         const std::string& numberSet) {
  auto game = std::make_shared<Game>();
  std::string_view failureReasonKey;
  try {
    *game = gameSource->CreateGameByLevel(gamset->CurrentGameLevel, PlayFieldColumnCount, PlayFieldHalfRowCount);
    lastGenerationFailure.clear();
  } catch (const std::exception& e) {
    // The ranges the player set may leave nothing to generate; the board stays usable and empty.
    // The exception's text is for the log; the player reads a reason in their own language.
    lastGenerationFailure = e.what();
    // The exception's type picks the reason shown: exhausted generation has a text of its own, and
    // anything else counts as unexpected.
    failureReasonKey = dynamic_cast<const GameGenerationExhausted*>(&e) ? "game.generation_failed.no_game"
                                                                        : "game.generation_failed.unexpected";
    eng::Log::Error(std::string("GameControllerScript: game generation failed: ") + e.what());
    *game = Game();
  }
  // Set after the try block, because both assignments to the game replace its codes.
  game->r = representation;
  game->n = numberSet;
  if (_playFieldScript) _playFieldScript->ResetHexas();
  // On success the text is empty, which hides a notice left from an earlier failure.
  ShowNotice(lastGenerationFailure.empty()
                 ? std::string()
                 : HexLocalization::Format("game.generation_failed", {"reason", HexLocalization::Get(failureReasonKey)}));
  return game;
}

// The canvas, box and label are built at the first text that is not empty and then reused. An
// empty text hides them, or does nothing if they were not built yet.
void GameControllerScript::ShowNotice(const std::string& text) {
  if (!noticeLabel && text.empty()) return;
  if (!noticeLabel) {
    eng::RectTransform* canvas = eng::CreateUiObject(std::string(NoticeName), gameObject());
    KolvuUgUiDialogScaffold::EnsureOverlayCanvas(canvas, 40);
    const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(gamset->MinimalYXRatioPercent);
    eng::RectTransform* box = eng::CreateUiObject("Box", canvas);
    // The anchors span 6 to 94 percent of the width and 60 to 72 percent of the height. With
    // offsets of zero the box fills exactly that area.
    box->SetAnchorMin({0.06f, 0.60f});
    box->SetAnchorMax({0.94f, 0.72f});
    box->SetOffsetMin({0, 0});
    box->SetOffsetMax({0, 0});
    auto* fill = box->gameObject()->AddComponent<eng::UiImage>();
    KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiTheme::PanelBackground);
    // A notice, not a control: taps reach the board below it.
    fill->SetRaycastTarget(false);
    noticeLabel = KolvuUgUiDialogScaffold::CreateDimLabel(box, "Text", "", m);
    noticeLabel->SetRaycastTarget(false);
    eng::RectTransform* label = noticeLabel->rectTransform();
    label->SetAnchorMin({0, 0});
    label->SetAnchorMax({1, 1});
    label->SetOffsetMin({m.PanelPaddingHorizontal, 0});
    label->SetOffsetMax({-m.PanelPaddingHorizontal, 0});
    KolvuUgUiStyles::SetWordWrapping(noticeLabel, true);
  }
  noticeLabel->SetText(text);
  // The label's parent is the box and the box's parent the canvas object, so this switches the
  // whole notice.
  noticeLabel->gameObject()->parent()->parent()->SetActive(!text.empty());
}

// Needs a game already set in the logic, since the current game is dereferenced without a test.
// What is put on the board, its state, its solution or nothing, is decided by
// ResolveReceivedBoardAction.
void GameControllerScript::PlaceReceivedBoard(bool presetUsed) {
  // Reading the request also clears it, so the next game does not open with its solution shown.
  const bool showSolution = std::exchange(Disp->PendingEnterShowSolutionMode, false);
  const Game& game = *gameLogic->CurrentGame();
  switch (MenuControllerScript::ResolveReceivedBoardAction(Disp->GameMode(), game, presetUsed, showSolution)) {
    case ReceivedBoardAction::ApplyState: gameLogic->ApplySolutionCellsToPlayField(game.st); break;
    case ReceivedBoardAction::ApplySolutionEditable: gameLogic->ApplySolutionCellsToPlayField(game.sol); break;
    case ReceivedBoardAction::ShowSolutionReadOnly: gameLogic->EnterShowSolutionMode(); break;
    case ReceivedBoardAction::None: break;
  }
}

// ---- keypad ----

bool GameControllerScript::IsKeyDigitAllowed(char digit) const {
  // A finite set decides its own digits; with other sets the active representation decides.
  const NumberSetSpec& set = AllowedNumbers::ActiveSpec();
  return set.IsFinite() ? set.IsDigitAllowed(digit) : NumberRepresentation::Active().IsDigitAllowed(digit);
}

// Hides every key, then shows those the layout names and sets their text and state. It can run
// before the game logic exists, as it does in the first Init. The grid has to match the current
// layout, because the places are looked up by index.
void GameControllerScript::intializeChoiceField() {
  if (!_choiceFieldScript || !_choiceFieldScript->HpArr()) return;
  ForEachCell(_choiceFieldScript, [](HexaScript& cell) { cell.SetIsVisible(false); });
  // The minus key needs both: settings that allow negative input and a representation that writes
  // a minus sign.
  const bool minusAllowed = gamset->AllowsNegativeInput() && NumberRepresentation::Active().UsesMinus();
  const TargetingMode targeting = gameLogic ? gameLogic->CreatorTargetingMode() : TargetingMode{};
  for (const auto& [code, place] : ChoiceFieldKeysAndTexts) {
    HexaScript* key = _choiceFieldScript->HpArr()->GetObj(place.IdxX, place.IdxY).get();
    if (!key) continue;
    key->SetIsVisible(true);
    key->Purpose = HexLocalization::ResolvePurpose(place.Text);
    key->SetText(HexLocalization::ResolveDisplayText(place.Text));
    HexaState state = HexaState::Choice;
    if (code == eng::KeyCode::Minus) {
      state = minusAllowed ? HexaState::Choice : HexaState::Disabled;
    } else if (key->Purpose.size() == 1) {
      // Folding to lower case lets 'A' and 'a' pass the same test. A single character outside 0 to
      // 9 and a to f is not a digit and stays enabled.
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key->Purpose[0])));
      const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      if (digit && !IsKeyDigitAllowed(c)) state = HexaState::Disabled;
    } else if (code == eng::KeyCode::T && CreatorTargeting::ShouldDisableTargetButton(targeting)) {
      // Reached only when the key's purpose is not a single character, as those are handled in the
      // branch before.
      state = HexaState::Disabled;
    }
    key->SetMyState(state);
    key->ApplyChoiceIconPresentation(false);
  }
}

// Needed after a change of representation, number set or mode, since each can select another
// layout.
void GameControllerScript::RebuildChoiceFieldForActiveRepresentation() {
  if (!gamset || !_choiceFieldScript || !Disp) return;
  // The old counts are taken before the layout call overwrites them. The field is built anew only
  // if one of them changed; otherwise its keys are reset and labelled again.
  const int oldColumns = ChoiceFieldColumnCount, oldRows = ChoiceFieldHalfRowCount;
  ChooseChoiceFieldLayout();
  if (ChoiceFieldColumnCount != oldColumns || ChoiceFieldHalfRowCount != oldRows) InitChoiceField();
  _choiceFieldScript->ResetHexas();
  intializeChoiceField();
}

void GameControllerScript::RefreshChoiceFieldFromSettings() {
  // Without a layout, the call would hide every key and show none.
  if (_choiceFieldScript && !ChoiceFieldKeysAndTexts.empty()) intializeChoiceField();
}

void GameControllerScript::RefreshPlayFieldFromSettings() {
  if (gameLogic) gameLogic->ReapplyPlayFieldPresentation();
  BarsServices::Current().AwardsBarRefreshTargetChip();
}

// Renews the texts and icons of visible keys, for instance after a change of language. States are
// left alone, so a disabled key stays disabled.
void GameControllerScript::RefreshChoiceFieldLabels() {
  if (!_choiceFieldScript || !_choiceFieldScript->HpArr()) return;
  for (const auto& [code, place] : ChoiceFieldKeysAndTexts) {
    HexaScript* key = _choiceFieldScript->HpArr()->GetObj(place.IdxX, place.IdxY).get();
    if (!key || !key->IsVisible()) continue;
    key->Purpose = HexLocalization::ResolvePurpose(place.Text);
    key->SetText(HexLocalization::ResolveDisplayText(place.Text));
    key->ApplyChoiceIconPresentation(false);
  }
}

// Null when the layout has no such key or the keypad has no grid, so callers must test the result.
HexaScript* GameControllerScript::ChoiceKey(eng::KeyCode code) const {
  const auto found = ChoiceFieldKeysAndTexts.find(code);
  if (found == ChoiceFieldKeysAndTexts.end() || !_choiceFieldScript || !_choiceFieldScript->HpArr()) return nullptr;
  return _choiceFieldScript->HpArr()->GetObj(found->second.IdxX, found->second.IdxY).get();
}

std::string GameControllerScript::ChoiseFieldText(eng::KeyCode code) const {
  const auto found = ChoiceFieldKeysAndTexts.find(code);
  return found == ChoiceFieldKeysAndTexts.end() ? "" : found->second.Text;
}

// Null when the purpose has no icon or the sprite cannot be loaded.
std::shared_ptr<eng::Sprite> GameControllerScript::ChoiceIcon(std::string_view purpose) const {
  std::shared_ptr<eng::Sprite> sprite;
  ChoiceFieldIcons::TryGetSprite(purpose, sprite);
  return sprite;
}

void GameControllerScript::ClearBoardUntilNextGame() {
  // The machine loses its focus before the cells are reset, and the lens is hidden last, so
  // nothing still marks a cell of the old board.
  if (machine) machine->Init(nullptr);
  if (_playFieldScript) _playFieldScript->ResetHexas();
  FocusLensGeometry::SetVisible(FocusLensGO, false);
}

// ---- input ----

bool GameControllerScript::InChoiceFieldHitArea(float x, float y) const {
  // Both the point and the stored edges are world coordinates, so callers convert screen positions
  // first.
  return PlayFieldPointerHit::Contains(x, y, choiceFieldHitLeftX, choiceFieldHitBottomY, choiceFieldHitRightX,
                                       choiceFieldHitTopY);
}

// Turns a finished click into an event. The event is cleared before the tests, so each early
// return leaves it empty and last frame's click cannot act twice.
void GameControllerScript::UpdateUserInputCheckEvent() {
  MyUserEvent.SetNoEvent();
  if (!MyInputState || !MyInputState->derClick0 || MyInputState->suppressPointer0Click) return;
  if (!_playFieldScript || !_choiceFieldScript || !playFieldView) return;
  // The place where the press began counts, not where it was released.
  const eng::Vec3 world = ScreenToWorld(MyInputState->lastDownPos0);
  // Two positions are passed: the plain world point for the keypad, which does not zoom, and the
  // point converted to the field's unzoomed layout for the cells of a panned or enlarged board.
  RoutePlayScreenClick(MyUserEvent, {world.x, world.y}, playFieldView->WorldToLayout({world.x, world.y}),
                       *_playFieldScript, *_choiceFieldScript,
                       {choiceFieldHitLeftX, choiceFieldHitBottomY, choiceFieldHitRightX, choiceFieldHitTopY});
}

// Takes the first pressed key in the layout's order that is visible and enabled, so at most one
// key acts per call. A disabled key is passed over, and another one pressed in the same frame can
// still count. The event is the same as for a tap on that key.
void GameControllerScript::UpdateUserEventFromKeyboard() {
  for (const auto& [code, place] : ChoiceFieldKeysAndTexts) {
    if (!eng::Input::GetKeyDown(code)) continue;
    HexaScript* key = ChoiceKey(code);
    if (!key || !key->IsVisible() || key->MyState() == HexaState::Disabled) continue;
    MyUserEvent.EventType = UserEventType::CHOICE_FIELD_CLICKED;
    MyUserEvent.ClickedCell = CellRef(key);
    return;
  }
}

// Handles at most one event per call, and a click comes before the keyboard.
void GameControllerScript::ProcessEvent() {
  if (!Disp || !machine || MainState() == MainStateType::OuterGame) return;
  if (Disp->isInputEvent()) UpdateUserInputCheckEvent();
  else MyUserEvent.SetNoEvent();
  // The keyboard is asked even when the dispatcher reports no pointer input.
  if (MyUserEvent.EventType == UserEventType::NONE) UpdateUserEventFromKeyboard();
  if (MyUserEvent.EventType == UserEventType::NONE) return;
  // An event that merely moves the focus or changes an unfinished entry commits no move and ends
  // here.
  if (const std::optional<GameEvent> move = machine->ProcessUserEventCommittedMove()) AfterCommittedMove(*move);
}

// The shared path for moves committed by input and by the timer. The logic judges the move first,
// so the tutorial and the bars see the board after it.
void GameControllerScript::AfterCommittedMove(const GameEvent& move) {
  if (gameLogic) gameLogic->ProcessEvent(move);
  NotifyTutorialAfterCommit();
  BarsServices& bars = BarsServices::Current();
  bars.TargetInfoBarRefreshRepresentationWidget();
  bars.TargetInfoBarRefreshAllowedNumbersWidget();
}

// Lets the machine commit a changing entry by the clock, without further input. The result takes
// the same path as a move made by tap or key.
void GameControllerScript::TickChangingAutoConfirm() {
  if (MainState() == MainStateType::OuterGame || !machine || !gameLogic) return;
  if (const std::optional<GameEvent> move = machine->TickChangingAutoConfirmCommittedMove(EditingClockNow())) {
    AfterCommittedMove(*move);
  }
}

// Reports the cell of the container's current event with the text it now holds. Without an active
// session, or for a cell outside the play field, nothing is reported.
void GameControllerScript::NotifyTutorialAfterCommit() {
  ITutorialSession* session = Disp ? Disp->TutorialSession : nullptr;
  if (!session || !session->active) return;
  const GameEvent& event = MyGameEventContainer.CurrentGameEvent();
  if (HexaScript* cell = event.PlayFieldObj.get(); cell && cell->IsOnPlayField()) {
    session->NotifyCellCommitted(cell->X(), cell->Y(), cell->Text());
  }
}

void GameControllerScript::TickPlayFieldGestures() {
  if (!playFieldView || !MyInputState || MainState() == MainStateType::OuterGame) return;
  switch (PlayFieldGestureClassifier::Classify(eng::Input::touchCount(), playFieldView->Scale(),
                                               playFieldView->AllowUserGestures())) {
    case PlayFieldGestureKind::Pan: {
      const eng::Vec2 delta = MyInputState->panDeltaScreen;
      // The test compares the squared length, so 0.0001 stands for 0.01 pixels. A smaller shift,
      // or one with no finger or button down, does not move the field.
      if (!(MyInputState->low0 || MyInputState->derDrag0) || delta.x * delta.x + delta.y * delta.y <= 0.0001f) break;
      const eng::Vec3 now = ScreenToWorld(MyInputState->pos0);
      if (InChoiceFieldHitArea(now.x, now.y)) break;
      // Both ends of the shift are converted and subtracted, which gives it in world units, so the
      // field follows the pointer whatever the camera's scale.
      const eng::Vec3 before = ScreenToWorld({MyInputState->pos0.x - delta.x, MyInputState->pos0.y - delta.y});
      playFieldView->ApplyPan({now.x - before.x, now.y - before.y});
      break;
    }
    // A pinch is left to the block below, which also serves the wheel; handling it here too would
    // zoom twice.
    case PlayFieldGestureKind::Pinch:
    case PlayFieldGestureKind::None: break;
  }
  // The wheel zooms like a pinch with no second touch.
  if (MyInputState->pinchActive && playFieldView->AllowUserGestures()) {
    const eng::Vec3 centre = ScreenToWorld(MyInputState->pinchCentroid);
    if (!InChoiceFieldHitArea(centre.x, centre.y)) {
      playFieldView->ApplyPinch(MyInputState->pinchScaleFactor, {centre.x, centre.y});
    }
  }
}

// Locking the gestures also resets the view, because the player could no longer undo a zoom or
// pan.
void GameControllerScript::SetPlayFieldUserGesturesAllowed(bool allowed) {
  if (!playFieldView) return;
  playFieldView->SetAllowUserGestures(allowed);
  if (!allowed) playFieldView->ResetView();
}

// ---- switches ----

bool GameControllerScript::ApplyRepresentation(std::string_view code) {
  // A finite set fixes the representation, so a switch is refused while one is active.
  const NumberRepresentation::Spec* spec = nullptr;
  if (!NumberRepresentation::TryGet(code, spec) || AllowedNumbers::ActiveSpec().IsFinite()) return false;
  if (!gameLogic || !gameLogic->CurrentGame()) return false;
  BarsServices& bars = BarsServices::Current();
  const std::string active = NumberRepresentation::Active().Code();
  // Choosing the active representation counts as success, and the widget is still refreshed so
  // that it shows the true state.
  if (spec->Code() == active) {
    bars.TargetInfoBarRefreshRepresentationWidget();
    return true;
  }
  // The values on the board limit the choice: if one of them cannot be written in the new
  // representation, the switch is refused before anything has changed.
  const std::vector<int32_t> values = gameLogic->CollectPlayFieldIntegerValues();
  const std::vector<std::string> allowed = NumberRepresentation::GetCodesCompatibleWith(
      values, active, !AllowedNumbers::AllowsComplementRepresentations());
  if (std::find(allowed.begin(), allowed.end(), spec->Code()) == allowed.end()) return false;
  gameLogic->CurrentGame()->r = spec->Code();
  gameLogic->ReformatPlayFieldTo(spec);
  // In the creator the game is read back from the board, so this has to follow the new texts.
  if (Disp && Disp->GameMode() == GameModeType::Hexcreator) gameLogic->SyncGameFromPlayField();
  RebuildChoiceFieldForActiveRepresentation();
  bars.TargetInfoBarRefreshRepresentationWidget();
  bars.AwardsBarRefreshTargetChip();
  return true;
}

// Unlike ApplyRepresentation, this switches whatever number set is active and whatever values are
// on the board, and it does not rewrite the cells' texts. Only an unknown code is refused.
bool GameControllerScript::ForceTutorialRepresentation(std::string_view code) {
  const NumberRepresentation::Spec* spec = nullptr;
  if (!NumberRepresentation::TryGet(code, spec)) return false;
  NumberRepresentation::SetActive(spec);
  if (gameLogic && gameLogic->CurrentGame()) gameLogic->CurrentGame()->r = spec->Code();
  RebuildChoiceFieldForActiveRepresentation();
  BarsServices& bars = BarsServices::Current();
  bars.TargetInfoBarRefreshRepresentationWidget();
  bars.AwardsBarRefreshTargetChip();
  return true;
}

void GameControllerScript::ApplyTutorialMode(std::string_view mode) {
  // "Edit" and "EDIT" pass as well; any other text means play mode. The length test keeps
  // std::equal within the four letters.
  const bool edit = mode.size() == 4 && std::equal(mode.begin(), mode.end(), "edit", [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == b;
                    });
  // The mode is set before the keypad is rebuilt, because the layout depends on whether the
  // dispatcher is in a play-like mode.
  if (Disp) Disp->SetMainStateGameMode(MainStateType::InGame, edit ? GameModeType::Hexcreator : GameModeType::Vezuzazuv);
  ApplyFieldSessionColors(edit ? FieldSessionMode::Edit : FieldSessionMode::OwnPlay);
  RebuildChoiceFieldForActiveRepresentation();
  BarsServices& bars = BarsServices::Current();
  bars.GameMessageBarRefreshMode();
  bars.TargetInfoBarRefreshMode();
  bars.AwardsBarRefreshTargetChip();
}

// Works in two passes. The first checks every filled cell against the new set, and the second
// writes the texts, so a refusal leaves the board and the codes unchanged.
bool GameControllerScript::ApplyAllowedNumbers(std::string_view code) {
  std::string normalized;
  if (!AllowedNumbers::TryGet(code, normalized) || !gameLogic || !gameLogic->CurrentGame()) return false;
  BarsServices& bars = BarsServices::Current();
  if (normalized == AllowedNumbers::ActiveCode()) {
    bars.TargetInfoBarRefreshAllowedNumbersWidget();
    return true;
  }
  NumberSetSpec spec;
  if (!NumberSet::TryParse(normalized, spec)) return false;
  // Only cells holding a value count; a text that reads as no value (a lone minus sign) is left as it is.
  std::vector<std::pair<HexaScript*, int32_t>> filled;
  // With 3 and 12 on the board and a set without 12, this turns false and the 3 keeps its old text
  // too.
  bool fits = true;
  ForEachCell(_playFieldScript, [&](HexaScript& cell) {
    const std::optional<int32_t> value = cell.GetValue();
    if (!value) return;
    if (!spec.IsElement(*value)) fits = false;
    else filled.emplace_back(&cell, *value);
  });
  if (!fits) return false;
  gameLogic->CurrentGame()->n = normalized;
  // The set must be active before the texts are written, since FormatActive formats by the active
  // set.
  AllowedNumbers::SetActive(normalized);
  for (auto& [cell, value] : filled) cell->SetText(NumberSet::FormatActive(value));
  // A finite set is shown in decimal, so the game's code and the active representation are changed
  // together.
  if (spec.IsFinite()) {
    gameLogic->CurrentGame()->r = std::string(NumberRepresentation::CodeDecimal);
    NumberRepresentation::SetActive(NumberRepresentation::CodeDecimal);
  }
  // A representation without a minus sign gives way to the standard one of the same radix when the
  // set is not finite. When it switches, ApplyRepresentation rebuilds the keypad and refreshes the
  // widget itself; the other branch has to do both here.
  if (!NumberRepresentation::Active().UsesMinus() && !spec.IsFinite()) {
    ApplyRepresentation(NumberRepresentation::ToStandardRadixCode(NumberRepresentation::Active().Code()));
  } else {
    RebuildChoiceFieldForActiveRepresentation();
    bars.TargetInfoBarRefreshRepresentationWidget();
  }
  if (Disp && Disp->GameMode() == GameModeType::Hexcreator) gameLogic->SyncGameFromPlayField();
  bars.TargetInfoBarRefreshAllowedNumbersWidget();
  return true;
}

void GameControllerScript::MatchCameraBackground(eng::Color color) {
  // The strip below the keypad then reads as part of it.
  if (eng::Camera* camera = eng::Camera::main()) camera->backgroundColor = color;
}

// Stores the mode and recolours the camera, the play field and the keypad together, so the three
// do not drift apart. A field not built yet is skipped.
void GameControllerScript::ApplyFieldSessionColors(FieldSessionMode mode) {
  currentFieldSessionMode = mode;
  MatchCameraBackground(FieldBackgroundConfig::GetChoiceFieldColor(mode));
  if (_playFieldScript) _playFieldScript->SetBackgroundColor(FieldBackgroundConfig::GetPlayFieldColor(mode));
  if (_choiceFieldScript) _choiceFieldScript->SetBackgroundColor(FieldBackgroundConfig::GetChoiceFieldColor(mode));
}

// The stored mode goes into the decision, and nothing is recoloured when the result equals it.
void GameControllerScript::SyncFieldSessionVisualsToGameMode() {
  const FieldSessionMode visual =
      FieldBackgroundConfig::ResolveVisualSessionMode(DispatcherGameMode(), currentFieldSessionMode);
  if (visual != currentFieldSessionMode) ApplyFieldSessionColors(visual);
}

void GameControllerScript::RefreshGameMessageBar() {
  BarsServices& bars = BarsServices::Current();
  bars.GameMessageBarRefreshMode();
  bars.TargetInfoBarRefreshMode();
  // During a competition its status line takes the place of the message drawn from the game.
  if (bars.CompetitionIsActive()) {
    bars.GameMessageBarSetCompetitionStatus(bars.CompetitionFormatStatusLine());
  } else {
    bars.GameMessageBarRefreshFromGame();
  }
}

// ---- side margins ----

std::shared_ptr<eng::Sprite> GameControllerScript::PlayFieldBackgroundSprite() const {
  const eng::GameObject* background = _playFieldScript ? _playFieldScript->BackgroundGO.get() : nullptr;
  const auto* renderer = background ? background->GetComponent<eng::SpriteRenderer>() : nullptr;
  return renderer ? renderer->sprite() : nullptr;
}

// Covers the strips beside the virtual screen with two tinted sprites. When no strips are needed,
// existing ones are hidden and kept for later, for example after the window is resized.
void GameControllerScript::UpdateVirtualScreenMargins() {
  const VirtualScreenRect screen = VirtualScreen::ComputeCurrent(gamset->MinimalYXRatioPercent);
  if (!screen.UsesSideMargins()) {
    for (eng::GameObject* margin : {leftVirtualScreenMarginGO, rightVirtualScreenMarginGO}) {
      if (margin) margin->SetActive(false);
    }
    return;
  }
  // 40 percent gives a grey tint of 0.4; values outside 0 to 100 are cut off.
  const float brightness = std::clamp(gamset->VirtualScreenMarginBrightnessPercent / 100.0f, 0.0f, 1.0f);
  // The pointer is taken by reference, so a newly created margin is stored in the member and
  // reused next time. The tint is set on each call and follows a changed setting.
  const auto ensure = [&](eng::GameObject*& margin, const char* name) {
    if (!margin) {
      margin = eng::GameObject::Create(name, gameObject());
      auto* renderer = margin->AddComponent<eng::SpriteRenderer>();
      renderer->SetSprite(PlayFieldBackgroundSprite());
      renderer->SetSortingOrder(-20);
    }
    margin->SetActive(true);
    margin->GetComponent<eng::SpriteRenderer>()->SetColor({brightness, brightness, brightness, 1});
  };
  // Stretches a margin between two screen columns over the full height. From x = -5 to -3 in the
  // world the centre is -4 and the scale 2, which relies on a sprite one world unit wide and high.
  const auto place = [&](eng::GameObject* margin, float fromX, float toX) {
    const eng::Vec3 a = ScreenToWorld({fromX, 0});
    const eng::Vec3 b = ScreenToWorld({toX, screen.PhysicalHeight()});
    eng::Transform& t = eng::Transform::Of(*margin);
    t.SetPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
    t.SetLocalScale({b.x - a.x, b.y - a.y, 1});
  };
  ensure(leftVirtualScreenMarginGO, "VirtualScreenMarginLeft");
  ensure(rightVirtualScreenMarginGO, "VirtualScreenMarginRight");
  // The strips run from the window's edges to the virtual screen's edges, so the play area itself
  // stays uncovered.
  place(leftVirtualScreenMarginGO, 0, screen.Left());
  place(rightVirtualScreenMarginGO, screen.Right(), screen.PhysicalWidth());
}

// ---- host services ----

void GameControllerScript::FocusPlayFieldCell(HexaScript* cell) {
  if (machine) machine->DoFocusPlayFieldCell(cell);
}

// Like the other sound calls here, it does nothing without a dispatcher or an audio controller, so
// the board can run without sound.
void GameControllerScript::OnMoveOutcome(MoveSoundOutcome outcome) {
  if (Disp && Disp->GameAudioSCR) Disp->GameAudioSCR->OnMoveOutcome(outcome);
}

void GameControllerScript::PlayVictory() {
  if (Disp && Disp->GameAudioSCR) Disp->GameAudioSCR->PlayVictory();
}

// No value means there is no audio controller, and the caller has to choose a length itself.
std::optional<float> GameControllerScript::VictoryFanfareDurationSeconds() const {
  if (Disp && Disp->GameAudioSCR) return Disp->GameAudioSCR->VictoryFanfareDurationSeconds();
  return std::nullopt;
}

void GameControllerScript::StopSfx() {
  if (Disp && Disp->GameAudioSCR) Disp->GameAudioSCR->StopSfx();
}

void GameControllerScript::PlayClick() {
  if (Disp && Disp->GameAudioSCR) Disp->GameAudioSCR->PlayClick();
}

// The blink runs on the dispatcher if there is one, otherwise on this component. The settings are
// dereferenced, so Init must have run. The firework may be absent, which Start accepts.
std::shared_ptr<IEndOfGameBlink> GameControllerScript::StartEndOfGameBlink(EndOfGameBlinkRequest request) {
  eng::Component& host = Disp ? static_cast<eng::Component&>(*Disp) : static_cast<eng::Component&>(*this);
  return EndOfGameCOR::Start(host, std::move(request), *gamset,
                             HierarchyUtil::FindByNameInHierarchy(gameObject(), "EndOfGamePositivEffect"));
}

// Without a dispatcher there is no place for the overlay and the call does nothing. The new-game
// action and the keypad's edge are handed over before Show, so they are in place when the bar
// appears.
void GameControllerScript::ShowEndOfGameOverlay(std::function<void()> onNewGame) {
  if (!Disp) return;
  EndOfGameOverlayController& overlay = EndOfGameOverlayController::EnsureUnder(Disp->gameObject());
  overlay.Init(std::move(onNewGame));
  // The edge is worked out at each call, so it follows changes of the camera or the keypad. The
  // result is a fraction of the screen height. The lambda holds this controller by pointer, so it
  // must not be called after the controller is gone.
  overlay.SetKeypadTop([this]() -> std::optional<float> {
    const eng::Camera* camera = eng::Camera::main();
    if (!camera || !_choiceFieldScript) return std::nullopt;
    return camera->WorldToViewportPoint({choiceFieldHitLeftX, choiceFieldHitTopY, 0}).y;
  });
  overlay.Show();
}

void GameControllerScript::HideEndOfGameOverlay() {
  if (Disp) EndOfGameOverlayController::HideHostedUnder(Disp->gameObject());
}

// Goes through the upper menu's button when there is one. Otherwise the same way out is taken by
// hand: the end-of-game display is dismissed, the sounds are stopped, and the menu is shown last.
void GameControllerScript::OpenMainMenu() {
  if (Disp && Disp->UpperMenuControllerSCR) {
    Disp->UpperMenuControllerSCR->MenuButtonClick();
  } else if (Disp) {
    Disp->DismissEndOfGameUi();
    StopSfx();
    Disp->ShowOnly(Disp->MenuControllerGO);
  }
}

bool GameControllerScript::IsTutorialSessionActive() const {
  return Disp && Disp->TutorialSession && Disp->TutorialSession->active;
}

// Outside a tutorial each cell may be edited; within one the session decides.
bool GameControllerScript::TutorialAllowsEditingCell(int x, int y) const {
  return !IsTutorialSessionActive() || Disp->TutorialSession->AllowsEditingCell(x, y);
}

bool GameControllerScript::TutorialTryGetRecValTarget(int& x, int& y) const {
  // Zeroed first, so a caller without an active session gets 0, 0 along with false.
  x = 0;
  y = 0;
  return IsTutorialSessionActive() && Disp->TutorialSession->TryGetRecValTarget(x, y);
}

}  // namespace qm
