/*
 * Runs one guided tutorial at a time: it downloads a program, builds a run of field adapter and
 * command machine for it, and feeds that machine frames, committed values and chapter steps. Calls
 * that drive the machine go through WithMachine, because a program can end inside such a call and
 * Stop then retires the run instead of freeing it. The counter runId ties a download to the start
 * that asked for it, while active says whether a session is on at all, even before a run exists.
 * Stop undoes what the start changed around the board.
 */
#include "src/tutorial/tutorial_session_controller.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/bar_text_line.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/puzzle/board/play_field_gestures.h"
#include "src/puzzle/board/play_field_view.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/screen_settings.h"
#include "src/tutorial/tutorial_client.h"
#include "src/tutorial/tutorial_edge_nav_controller.h"
#include "src/tutorial/tutorial_play_field_adapter.h"
#include "src/tutorial/tutorial_text_bar.h"

namespace qm {
namespace {

// The play screen's own bars, which the tutorial's bars take the place of.
constexpr std::string_view GameBarNames[] = {"GameMessageBar", "TargetInfoBar"};

eng::UiText* CentredLabel(eng::RectTransform* rect, float baseFontSize, eng::Color colour) {
  auto* label = rect->gameObject()->AddComponent<eng::UiText>();
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetWordWrap(true);
  label->SetRichText(true);
  // Lets a tap on the Ok text reach the button underneath.
  label->SetRaycastTarget(false);
  MobileUiFontScale::ApplyTmpLabel(label, baseFontSize, colour);
  return label;
}

}  // namespace

// Defined here because unique_ptr needs the adapter's full type to delete it.
TutorialSessionController::Run::~Run() = default;

// Reuses a component that is already there, so a second tutorial finds the bars and buttons of the
// first.
TutorialSessionController* TutorialSessionController::EnsureOn(DispatcherScript* dispatcher) {
  if (!dispatcher) return nullptr;
  auto* session = dispatcher->gameObject()->GetOrAddComponent<TutorialSessionController>();
  session->disp = dispatcher;
  return session;
}

eng::Routine TutorialSessionController::StartTutorialRoutine(std::string name) {
  active = true;
  // Stop and every new start advance runId; a routine whose copy differs after a wait has been
  // overtaken and must leave the session alone.
  const uint64_t myRun = ++runId;
  const GameSettings* settings = SettingsOf(disp);
  const std::string language =
      settings && !settings->LanguageCode.empty() ? settings->LanguageCode : HexLocalization::CurrentLanguageCode();

  // Shared with the callback, so the result has a valid place to go whichever of the two lives
  // longer. It stays empty if no result is delivered.
  auto result = std::make_shared<std::optional<TutorialLoadResult>>();
  eng::Routine load = TutorialClient::Load(name.empty() ? std::string(TutorialClient::DefaultName) : name, language,
                                           [result](TutorialLoadResult r) { *result = std::move(r); });
  co_await std::move(load);
  // Stopped, or started again, while the program was on its way: that download is not this run's.
  if (myRun != runId) co_return;

  if (*result && (*result)->Success && (*result)->Program) {
    // A matching runId is not enough: the Ok button of a panel left from an earlier failure clears
    // active without advancing runId.
    if (active) {
      HideUnavailable();
      BeginWithProgram(std::move(*(*result)->Program));
    }
    co_return;
  }
  if (*result && !(*result)->ErrorDetail.empty()) eng::Log::Error("Tutorial load failed: " + (*result)->ErrorDetail);
  // If no panel can be built, the wait below ends at once and the session simply becomes inactive.
  if (active) ShowUnavailable();
  while (active && myRun == runId && IsUnavailableShown()) co_await eng::NextFrame();
  // After a restart the flag belongs to the newer run, so an overtaken routine must not clear it.
  if (myRun == runId) active = false;
}

void TutorialSessionController::BeginWithProgram(TutorialProgram program) {
  GameControllerScript* controller = disp ? disp->GameControllerSCR : nullptr;
  if (!active || !controller) return;

  // The bars come first because the adapter is given plain pointers to them.
  textBar = TutorialTextBarController::EnsureOn(disp);
  bottomTextBar = TutorialTextBarBottomController::EnsureOn(disp);
  if (textBar) textBar->Hide();
  if (bottomTextBar) bottomTextBar->Hide();
  SetGameBarsActive(false);

  // Taken before the machine starts, since a program's first commands may already switch the mode;
  // Stop goes back to this value.
  modeBeforeProgram = disp->GameMode();
  auto next = std::make_unique<Run>();
  next->adapter = std::make_unique<TutorialPlayFieldAdapter>(controller, textBar.get(), bottomTextBar.get());
  next->machine = std::make_unique<TutorialCommandMachine>(*next->adapter);
  next->finished = next->machine->Finished.Connect([this] { OnTutorialFinished(); });
  run = std::move(next);

  useTouchSwipe = true;
  swipeDetector.emplace(80.0f, 0.75f);
  // The board's own gestures give way to chapter swipes until Stop allows them again.
  controller->SetPlayFieldUserGesturesAllowed(false);
  if (textBar) {
    eng::GameObject* parent = textBar->gameObject()->parent();
    if (auto* parentRect = parent ? parent->GetComponent<eng::RectTransform>() : nullptr) {
      edgeNav = TutorialEdgeNavController::EnsureOn(parentRect, this, false);
    }
  }
  // Has to precede the machine's start, or it could run over what the first commands do to the
  // board.
  controller->RefreshPlayFieldFromSettings();

  // Used for comparison alone, never dereferenced: if the program ends during Start, this run has
  // been freed by the time the call is back.
  const Run* started = run.get();
  WithMachine([&](TutorialCommandMachine& machine) { machine.Start(std::move(program)); });
  // The program may have ended during its start, and the session with it.
  if (run.get() != started) return;
  HideFocusUnlessRecVal(run->machine->State(), *run->adapter);
  RefreshChapterNavButtons();
}

// Keeps the machine alive for the length of a call. Say Tick ends the program: the depth is 1,
// Finished leads to Stop, and Stop moves the run to retiredRuns, where the machine keeps its
// address. Back here the depth falls to 0 and the run is freed. A nested call leaves the depth
// above 0, so the outermost one does the freeing. Without a run the call is dropped.
template <class Call>
void TutorialSessionController::WithMachine(Call call) {
  if (!run) return;
  TutorialCommandMachine& machine = *run->machine;
  ++machineCallDepth;
  call(machine);
  --machineCallDepth;
  ReleaseRetiredRuns();
}

void TutorialSessionController::ReleaseRetiredRuns() {
  if (machineCallDepth == 0) retiredRuns.clear();
}

void TutorialSessionController::Tick(float deltaSeconds) {
  if (!active || !run) return;
  // The run may be gone after this line; both calls below check for that themselves.
  WithMachine([deltaSeconds](TutorialCommandMachine& machine) { machine.Tick(deltaSeconds); });
  RefreshChapterNavButtons();
  UpdateSwipeNavigation();
}

void TutorialSessionController::NextChapter() {
  WithMachine([](TutorialCommandMachine& machine) { machine.NextChapter(); });
  RefreshChapterNavButtons();
}

void TutorialSessionController::PreviousChapter() {
  WithMachine([](TutorialCommandMachine& machine) { machine.PreviousChapter(); });
  RefreshChapterNavButtons();
}

void TutorialSessionController::NotifyCellCommitted(int x, int y, std::string text) {
  WithMachine([&](TutorialCommandMachine& machine) { machine.OnCellTextCommitted(x, y, text); });
  RefreshChapterNavButtons();
}

// With no program running, which includes the time of the download, the tutorial forbids nothing.
bool TutorialSessionController::AllowsEditingCell(int x, int y) const {
  if (!active || !run) return true;
  return run->machine->AllowsEditingCell(x, y);
}

bool TutorialSessionController::TryGetRecValTarget(int& x, int& y) const {
  // The outputs are zeroed even when there is no target, so callers must go by the return value
  // and not by 0, 0.
  x = 0;
  y = 0;
  if (!active || !run) return false;
  return run->machine->TryGetRecValTarget(x, y);
}

void TutorialSessionController::HideFocusUnlessRecVal(TutorialMachineState state, ITutorialPlayField& field) {
  if (state != TutorialMachineState::WaitingRecVal) field.ClearPlayFieldFocus();
}

// Chapter buttons show while the machine waits at a chapter end. Without a run nothing changes
// here, as Stop has already hidden them.
void TutorialSessionController::RefreshChapterNavButtons() {
  if (TutorialEdgeNavController* nav = edgeNav.get(); nav && run) {
    nav->SetPersistentVisible(run->machine->State() == TutorialMachineState::WaitingForBlockNav);
  }
}

// Turns a stroke into a chapter step over several frames: a press begins it, a release ends it,
// and anything that makes the stroke invalid in between cancels it.
void TutorialSessionController::UpdateSwipeNavigation() {
  if (!useTouchSwipe || !swipeDetector || !disp || !run) return;
  InputState& input = disp->GetInputState();
  const PlayFieldView* view = disp->GameControllerSCR ? disp->GameControllerSCR->GetPlayFieldView() : nullptr;
  const float scale = view ? view->Scale() : 1.0f;
  // The input is sampled only while the board takes it; a stroke over a screen or a dialog is none.
  if (!disp->Screens().BoardTakesInput() || !PlayFieldGestureClassifier::AllowsTutorialSwipe(scale) ||
      input.pinchActive || input.suppressPointer0Click) {
    // Cancelling drops a stroke already begun, so its later release cannot turn a chapter.
    swipeDetector->Cancel();
    return;
  }
  if (input.down0) {
    swipeDetector->Begin(input.pos0);
    return;
  }
  // A release may be reported as an up, a drop or a click, and each of them ends the stroke.
  if (!(input.up0 || input.derDrop0 || input.derClick0)) return;
  // Moving left goes on, as when turning a page: in the scene tests a drag of -200 reaches the
  // next chapter, while one of -60 changes nothing. A step may end the run, so nothing after the
  // switch uses it.
  switch (swipeDetector->End(input.pos0)) {
    case TutorialSwipeDirection::Left: NextChapter(); break;
    case TutorialSwipeDirection::Right: PreviousChapter(); break;
    case TutorialSwipeDirection::None: break;
  }
}

// Runs inside a machine call, through the Finished signal, so the machine is still on the call
// stack while Stop does its work.
void TutorialSessionController::OnTutorialFinished() {
  TutorialService::MarkCompleted();
  const bool startupComplete = disp && disp->IsStartupComplete();
  Stop();
  if (!disp) return;
  disp->PendingTutorialName.clear();
  // During the first start the start-up sequence is still under way and opens the game itself; a
  // tutorial begun from the menu has to be followed by one here.
  if (startupComplete) {
    // Must come after Stop, which would otherwise see a mode other than modeBeforeProgram and
    // switch back to it.
    disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
    disp->ShowOnly(disp->GameControllerGO);
  }
}

// Also works without a run, while a download or the failure panel is pending; advancing runId is
// what makes that routine give up.
void TutorialSessionController::Stop() {
  ++runId;
  if (run) {
    // Disconnected first, so that stopping the machine cannot be taken for a finished program and
    // mark the tutorial completed.
    run->finished.Disconnect();
    run->machine->Stop();
    run->adapter->SetFocusLensVisible(true);
    run->adapter->EndMusic(std::nullopt);
    // Leaves run null before the mode is restored, so anything that asks the session during that
    // switch finds no program running.
    retiredRuns.push_back(std::move(run));
    // A program may switch between playing and creating for its lessons; the app keeps the mode
    // it had before the program.
    if (disp && disp->GameMode() != modeBeforeProgram) disp->SetMainStateGameMode(disp->MainState(), modeBeforeProgram);
  }
  if (disp && disp->GameAudioSCR) disp->GameAudioSCR->EndTutorialMusic("");
  if (TutorialEdgeNavController* nav = edgeNav.get()) nav->Hide();
  if (textBar) textBar->Hide();
  if (bottomTextBar) bottomTextBar->Hide();
  SetGameBarsActive(true);
  HideUnavailable();
  // Follows the mode's return, so the settings are applied to the board in the mode the app keeps.
  if (GameControllerScript* controller = disp ? disp->GameControllerSCR : nullptr) {
    controller->RefreshPlayFieldFromSettings();
    controller->SetPlayFieldUserGesturesAllowed(true);
  }
  active = false;
  swipeDetector.reset();
  useTouchSwipe = false;
  // Clears the dispatcher's pointer only if it still refers to this session.
  if (disp && disp->TutorialSession == this) disp->TutorialSession = nullptr;
  // Frees the run at once when Stop was called from outside; within a machine call this does
  // nothing and WithMachine frees it later.
  ReleaseRetiredRuns();
}

void TutorialSessionController::OnDestroy() {
  // Nothing may call into a machine once its host is gone.
  if (run) run->finished.Disconnect();
  // Frees runs whatever machineCallDepth says, so the component must not be destroyed from within
  // a machine call.
  run.reset();
  retiredRuns.clear();
}

void TutorialSessionController::SetGameBarsActive(bool shown) {
  // Recorded even when there is no upper menu to search; a bar that is not found is skipped.
  gameBarsHidden = !shown;
  eng::GameObject* upperMenu = disp ? disp->UpperMenuControllerGO : nullptr;
  if (!upperMenu) return;
  for (std::string_view name : GameBarNames) {
    if (eng::GameObject* bar = HierarchyUtil::FindByNameInHierarchy(upperMenu, name)) bar->SetActive(shown);
  }
}

// May be called before the panel or the chapter buttons exist; labels not yet made are passed
// over.
void TutorialSessionController::ApplyLocalizedLabels() {
  if (TutorialEdgeNavController* nav = edgeNav.get()) nav->ApplyLocalizedLabels();
  if (eng::UiText* label = unavailableLabel.get()) label->SetText(HexLocalization::Get("tutorial.unavailable"));
  if (eng::UiText* label = unavailableOkLabel.get()) label->SetText(HexLocalization::Get("tutorial.done"));
}

// Builds the panel once and keeps it hidden between failures. Without a canvas it leaves
// everything unset, so the next failure tries again.
void TutorialSessionController::EnsureUnavailablePanel() {
  if (unavailablePanel || !disp || !disp->UpperMenuControllerGO) return;
  eng::Canvas* canvas = disp->UpperMenuControllerGO->GetComponentInChildren<eng::Canvas>(true);
  eng::RectTransform* canvasRect = canvas ? canvas->GetComponent<eng::RectTransform>() : nullptr;
  if (!canvasRect) return;
  // The corners are fractions of the parent: 0.1 to 0.9 gives 80% of the canvas width, 0.35 to
  // 0.65 gives 30% of its height.
  eng::RectTransform* panel =
      PlaceStretched(eng::CreateUiObject(UnavailablePanelName, canvasRect), {0.1f, 0.35f}, {0.9f, 0.65f});
  KolvuUgUiStyles::ApplySolidFill(panel->gameObject()->AddComponent<eng::UiImage>(), KolvuUiTheme::PanelBackground);
  eng::RectTransform* labelRect = PlaceStretched(eng::CreateUiObject("Label", panel), {0, 0}, {1, 1}, 24, 48, 24, 24);
  unavailableLabel = CentredLabel(labelRect, 18, KolvuUiTheme::BodyText);
  eng::RectTransform* ok = PlaceStretched(eng::CreateUiObject("Ok", panel), {0.35f, 0.08f}, {0.65f, 0.28f});
  auto* okImage = ok->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(okImage, KolvuUiTheme::ButtonBackground);
  auto* button = ok->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(okImage);
  // Ok does not call Stop: it ends the wait in StartTutorialRoutine, and the board and game mode
  // stay as they are.
  button->OwnSubscription(button->onClick.Connect([this] {
    HideUnavailable();
    active = false;
  }));
  unavailableOk = button;
  unavailableOkLabel =
      CentredLabel(PlaceStretched(eng::CreateUiObject("Label", ok), {0, 0}, {1, 1}), 16, KolvuUiTheme::ButtonText);
  unavailablePanel = panel->gameObject();
  panel->gameObject()->SetActive(false);
  // Needs the label handles set above; it gives both labels their first text.
  ApplyLocalizedLabels();
}

void TutorialSessionController::ShowUnavailable() {
  EnsureUnavailablePanel();
  eng::GameObject* panel = unavailablePanel.get();
  if (!panel) return;
  panel->SetActive(true);
  // Later siblings are drawn on top, so this brings the panel in front of bars added since it was
  // built.
  panel->SetAsLastSibling();
  if (eng::UiText* label = unavailableLabel.get()) label->SetText(HexLocalization::Get("tutorial.unavailable"));
}

void TutorialSessionController::HideUnavailable() {
  if (eng::GameObject* panel = unavailablePanel.get()) panel->SetActive(false);
}

bool TutorialSessionController::IsUnavailableShown() const {
  const eng::GameObject* panel = unavailablePanel.get();
  // Looks at the panel's own flag, so hiding a parent menu does not count as dismissing it and the
  // routine goes on waiting.
  return panel && panel->activeSelf();
}

}  // namespace qm
