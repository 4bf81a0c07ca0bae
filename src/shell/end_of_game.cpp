/*
 * Shows the end of a game in two parts: a routine that colours the path and blinks the target
 * cells, and an overlay with the new-game button. Start sorts the request into targets and path
 * and launches the routine, which ends by time, by cycle count or through Stop; every ending
 * passes through Finish, which restores the cells and reports once. The overlay hangs below a
 * given root under a fixed name, so the static helpers find it without a stored pointer. It is
 * built once per layout version and laid out again when the screen size changes.
 */
#include "src/shell/end_of_game.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/selectable.h"
#include "engine/world/transform.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/cells/hexa_script.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/user_conf.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"

namespace qm {
namespace {

// Falls back to the standard settings, so a layout can be computed before any settings are loaded.
float CurrentMinimalYXRatioPercent() {
  const GameSettings* settings = UserConf::Instance().MyGameSettings;
  return (settings ? *settings : GameSettings::Standard()).MinimalYXRatioPercent;
}

}  // namespace

// Copies what it needs from the settings and moves the request in, so the blink does not depend on
// either argument afterwards. The caller gets the shared object to stop it early.
std::shared_ptr<EndOfGameCOR> EndOfGameCOR::Start(eng::Component& host, EndOfGameBlinkRequest request,
                                                  const GameSettings& settings, eng::GameObject* firework) {
  auto blink = std::make_shared<EndOfGameCOR>();
  blink->request = std::move(request);
  // A period of 0 or 0.01 becomes 0.02 seconds, which keeps the loop from running with no real
  // wait.
  blink->periodSeconds = std::max(0.02f, settings.EndOfGameBlinkPeriodSeconds);
  blink->colors = settings.EndOfGameChangingColorList;
  // The routine indexes this list and takes a remainder by its size, so it must hold at least one
  // colour.
  if (blink->colors.empty()) blink->colors.push_back({1, 0.85f, 0.3f, 1});
  const auto isBlinkTarget = [&](const CellRef& cell) {
    return std::find(blink->blinkTargets.begin(), blink->blinkTargets.end(), cell) != blink->blinkTargets.end();
  };
  for (const CellRef& cell : {blink->request.target}) {
    if (cell) blink->blinkTargets.push_back(cell);
  }
  // Null cells and repeats are dropped, so each target is switched only once per blink.
  for (const CellRef& cell : blink->request.furtherTargets) {
    if (cell && !isBlinkTarget(cell)) blink->blinkTargets.push_back(cell);
  }
  // A path cell that is also a target is left out here: it blinks and is not coloured. Repeats
  // within the path itself are kept and take a step each.
  for (const CellRef& cell : blink->request.path) {
    if (cell && !isBlinkTarget(cell)) blink->pathAsList.push_back(cell);
  }
  if (firework && blink->request.target) {
    blink->endOfGamePositiveEffect = firework;
    eng::Transform& t = eng::Transform::Of(*firework);
    const eng::Transform& target = eng::Transform::Of(*blink->request.target->gameObject());
    const eng::Vec3 at = target.position();
    // Moves only in x and y; the effect keeps its own z and with it its depth.
    t.SetPosition({at.x, at.y, t.position().z});
    // Sized to the cell, so it frames the target whatever the zoom.
    const float cell = std::max(target.lossyScale().x, target.lossyScale().y);
    // With a target scale of 0.8 by 0.5 the effect gets 0.8 times FireworkCellScale on both axes.
    // A scale of zero leaves its size as it was.
    if (cell > 0) t.SetLocalScale({cell * FireworkCellScale, cell * FireworkCellScale, 1});
  }
  host.StartRoutine(Run(blink));
  return blink;
}

// Takes the shared pointer by value, so the object lives as long as the routine does, even if the
// caller lets go of it. Cells and effect are fetched anew at each use and skipped when null.
eng::Routine EndOfGameCOR::Run(std::shared_ptr<EndOfGameCOR> self) {
  const bool firework = self->request.showFirework;
  if (eng::GameObject* effect = self->endOfGamePositiveEffect.get(); effect && firework) effect->SetActive(true);
  // A lifetime of zero or less means no time limit, marked by -1. Without a cycle limit either,
  // the blink runs until Stop.
  const double endTime = self->request.lifetimeSeconds > 0 ? eng::Time::time() + self->request.lifetimeSeconds : -1;
  const int32_t cycleLimit = self->request.pathBlinkCycles;
  size_t colorIndex = 0, pathIndex = 0;
  int32_t cycles = 0, ticks = 0;
  bool targetsShown = true;
  while (!self->finished) {
    if (endTime >= 0 && eng::Time::time() >= endTime) break;
    if (!self->pathAsList.empty()) {
      if (HexaScript* cell = self->pathAsList[pathIndex].get()) cell->SetTemporaryColor(self->colors[colorIndex]);
      // One path cell is coloured per tick, and the colour changes only after a full pass. With
      // three cells and two colours, ticks 0 to 2 use the first colour and ticks 3 to 5 the
      // second.
      if (++pathIndex == self->pathAsList.size()) {
        pathIndex = 0;
        colorIndex = (colorIndex + 1) % self->colors.size();
        // A limit of 2 with four path cells ends the loop right after the eighth colouring,
        // without a further wait.
        if (cycleLimit > 0 && ++cycles >= cycleLimit) break;
      }
    } else if (cycleLimit > 0 && ticks >= 3 * cycleLimit) {
      // With no path there are no passes to count, so three ticks stand for one cycle: a limit of
      // 2 ends after six periods.
      break;
    }
    // Targets switch every third tick, starting with hidden: off at tick 0, on at tick 3, off at
    // tick 6. They stay still when no firework is requested.
    if (firework && !self->blinkTargets.empty() && ticks % 3 == 0) {
      targetsShown = !targetsShown;
      self->SetBlinkTargetsActive(targetsShown);
    }
    ++ticks;
    co_await eng::WaitForSeconds(self->periodSeconds);
  }
  // Does nothing if Stop already finished the blink during a wait.
  self->Finish();
}

void EndOfGameCOR::Stop() { Finish(); }

// Both Stop and the end of the routine come here, and the first one wins, so onFinished is called
// at most once.
void EndOfGameCOR::Finish() {
  if (finished) return;
  // Set before the callback, so a callback that calls Stop returns at once and does not recurse.
  finished = true;
  DoRestoreVisuals();
  if (request.onFinished) request.onFinished();
}

void EndOfGameCOR::DoRestoreVisuals() {
  for (const CellRef& cell : pathAsList) {
    if (HexaScript* c = cell.get()) c->ResetColor();
  }
  // The loop may end while the targets are hidden, so they are always switched on again.
  SetBlinkTargetsActive(true);
  if (eng::GameObject* effect = endOfGamePositiveEffect.get(); effect && request.showFirework) effect->SetActive(false);
}

void EndOfGameCOR::SetBlinkTargetsActive(bool active) {
  for (const CellRef& cell : blinkTargets) {
    if (HexaScript* c = cell.get()) c->gameObject()->SetActive(active);
  }
}

EndOfGameOverlayController* EndOfGameOverlayController::FindUnder(const eng::GameObject* root) {
  eng::GameObject* go = root ? root->FindChild(ObjectName) : nullptr;
  return go ? go->GetComponent<EndOfGameOverlayController>() : nullptr;
}

// Returns the overlay already there or creates one; a newly created one still needs Init to get
// its button action.
EndOfGameOverlayController& EndOfGameOverlayController::EnsureUnder(eng::GameObject* root) {
  if (EndOfGameOverlayController* found = FindUnder(root)) return *found;
  return *eng::GameObject::Create(std::string(ObjectName), root)->AddComponent<EndOfGameOverlayController>();
}

bool EndOfGameOverlayController::IsOpenUnder(const eng::GameObject* root) {
  const EndOfGameOverlayController* overlay = FindUnder(root);
  return overlay && overlay->isOpen;
}

void EndOfGameOverlayController::HideHostedUnder(const eng::GameObject* root) {
  if (EndOfGameOverlayController* overlay = FindUnder(root); overlay && overlay->isOpen) overlay->Hide();
}

void EndOfGameOverlayController::RefreshLabelsHostedUnder(const eng::GameObject* root) {
  if (EndOfGameOverlayController* overlay = FindUnder(root)) overlay->RefreshLocalizedLabels();
}

// Replaces the action and leaves the overlay hidden, even if it was open.
void EndOfGameOverlayController::Init(std::function<void()> action) {
  onNewGameClicked = std::move(action);
  BuildUiIfNeeded();
  Hide();
}

void EndOfGameOverlayController::BuildUiIfNeeded() {
  if (uiBuilt && builtUiVersion == UiBuildVersion) return;
  // A tree from an older layout version is removed first, so two buttons never share the overlay.
  if (eng::GameObject* old = gameObject()->FindChild(ContentRootName)) eng::Destroy(old);
  overlayCanvas = KolvuUgUiDialogScaffold::EnsureOverlayCanvas(this, CanvasSortingOrder);
  contentRoot =
      kolvu_detail::Stretch(eng::CreateUiObject(std::string(ContentRootName), eng::RectTransform::Of(gameObject())));
  inputScope = KolvuUgUiDialogScaffold::EnsureInputScope(contentRoot);
  // Escape neither closes the overlay nor reaches the game.
  inputScope->SetCancelAction([] {});
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(CurrentMinimalYXRatioPercent());
  bottomBar = eng::CreateUiObject("BottomBar", contentRoot);
  bottomBar->gameObject()->AddComponent<eng::UiImage>();
  newGameButton = KolvuUgUiDialogScaffold::CreateActionButton(
      bottomBar, "NewGame", "",
      [this] {
        // The member is read at the click, so an action given by a later Init takes effect without
        // a rebuild.
        if (onNewGameClicked) onNewGameClicked();
      },
      m, inputScope);
  inputScope->SetFirstFocus(newGameButton);
  RefreshLocalizedLabels();
  // Must be set before the layout call below, which returns early while the UI is not built.
  uiBuilt = true;
  builtUiVersion = UiBuildVersion;
  ApplyVirtualScreenLayout();
}

// Places the bar in one of two ways, depending on whether keypadTop gives a height. That height is
// a share of the parent measured from the bottom, as it is used directly as an anchor.
void EndOfGameOverlayController::ApplyVirtualScreenLayout() {
  if (!uiBuilt) return;
  // Remembered so that Update can tell when the size has changed and this layout is out of date.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  const float ratio = CurrentMinimalYXRatioPercent();
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(ratio);
  VirtualScreenUiLayout::ApplyHorizontalBounds(contentRoot, 0, 1, ratio);
  eng::RectTransform* button = eng::RectTransform::Of(newGameButton->gameObject());
  const std::optional<float> top = keypadTop ? keypadTop() : std::nullopt;
  auto* fill = bottomBar->GetComponent<eng::UiImage>();
  if (top && *top > 0) {
    // Over the whole keypad, opaque so no key shows half hidden behind the button; the button in
    // its middle.
    KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiTheme::PanelBackground);
    bottomBar->SetAnchorMin({0, 0});
    // A keypad top of 0.35 covers the lowest 35 percent; a value above 1 is cut to the full
    // height.
    bottomBar->SetAnchorMax({1, std::min(*top, 1.0f)});
    bottomBar->SetPivot({0.5f, 0});
    bottomBar->SetOffsetMin({0, 0});
    bottomBar->SetOffsetMax({0, 0});
    button->SetAnchorMin({0, 0.5f});
    button->SetAnchorMax({1, 0.5f});
    button->SetPivot({0.5f, 0.5f});
    // Half the height on each side of the middle line: for a height of 100 the button runs from
    // -50 to 50.
    button->SetOffsetMin({m.Spacing * 2, -m.ButtonHeight / 2});
    button->SetOffsetMax({-m.Spacing * 2, m.ButtonHeight / 2});
  } else {
    KolvuUgUiStyles::ApplySolidFill(fill, KolvuUiTheme::PanelBackgroundSemiTransparent);
    bottomBar->SetAnchorMin({0, 0});
    bottomBar->SetAnchorMax({1, 0});
    bottomBar->SetPivot({0.5f, 0});
    bottomBar->SetOffsetMin({0, m.PanelPaddingBottom});
    // With a button height of 100, spacing 10 and padding 20, the bar runs from 20 to 140. The
    // button, inset by 10 on each side, is left with its 100.
    bottomBar->SetOffsetMax({0, m.PanelPaddingBottom + m.ButtonHeight + 2 * m.Spacing});
    button->SetAnchorMin({0, 0});
    button->SetAnchorMax({1, 1});
    button->SetPivot({0.5f, 0.5f});
    button->SetOffsetMin({m.Spacing, m.Spacing});
    button->SetOffsetMax({-m.Spacing, -m.Spacing});
  }
  MobileUiFontScale::ApplyMenuActionButton(newGameButton, m);
}

// Watches the size only while open; Show lays everything out again, which covers changes made
// while hidden.
void EndOfGameOverlayController::Update() {
  if (isOpen && (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight)) {
    ApplyVirtualScreenLayout();
  }
}

void EndOfGameOverlayController::Show() {
  BuildUiIfNeeded();
  isOpen = true;
  if (overlayCanvas) overlayCanvas->SetEnabled(true);
  gameObject()->SetActive(true);
  ApplyVirtualScreenLayout();
  RefreshLocalizedLabels();
  // Comes last, so the scope takes input only once the overlay is visible and laid out.
  if (inputScope) inputScope->Activate();
}

// Gives up the input scope before the object is switched off, so the hidden overlay no longer
// holds the input.
void EndOfGameOverlayController::Hide() {
  isOpen = false;
  if (inputScope) inputScope->Deactivate();
  if (overlayCanvas) overlayCanvas->SetEnabled(false);
  gameObject()->SetActive(false);
}

void EndOfGameOverlayController::RefreshLocalizedLabels() {
  KolvuUgUiDialogScaffold::SetButtonLabel(newGameButton, HexLocalization::Get("overlay.new_game"));
}

}  // namespace qm
