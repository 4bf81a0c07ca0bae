/*
 * Turns a press on a library element into a tap, a scroll or a drag with a ghost label under the
 * pointer. OnHoldPressBegan records the press, Update classifies it while it is held, and
 * ArmHoldTransfer starts the drag. Releases and reported drops are merely noted when they arrive
 * and carried out in LateUpdate, where a reported drop takes precedence over a plain release.
 * ApplyDropNow ends the drag before it hands the planned operation to a callback. Wire supplies
 * the callbacks and scene objects for this, so it comes first.
 */
#include "src/records/library/user_games_drag_controller.h"

#include <utility>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm {

namespace {

using Source = UserGamesTransferSourceKind;
using Target = UserGamesTransferTargetKind;
using Classifier = UserGamesTapDragClassifier;
using Planner = UserGamesTransferPlanner;

// Fixed, unlike the ghost's height, which follows the button height in SetMetrics. Longer names
// end in an ellipsis.
constexpr float kGhostWidth = 280;

// The two sources that are not stored items get fixed labels. A stored item shows its last path
// segment: "Tavrimel/a/x" gives "x", and a path without a slash is shown whole.
std::string GhostText(Source source, const std::string& path) {
  if (source == Source::SharingClipboard) return HexLocalization::Get("panel.sharing_clipboard");
  if (source == Source::FieldContent) return HexLocalization::Get("panel.field_content");
  if (path.empty()) return HexLocalization::Get("panel.manage_games");
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The first touch wins over the mouse. Once no touch is left this returns the mouse position, so
// callers that have a release position pass that along instead.
eng::Vec2 UserGamesDragController::CurrentPointer() {
  if (eng::Input::touchCount() > 0) return eng::Input::GetTouch(0).position;
  return eng::Input::mousePosition();
}

// May be called again: the callbacks, handles and zones are replaced, but the ghost is built once.
// Without a content root no ghost is made, and a later call that has one can still build it.
void UserGamesDragController::Wire(Wiring w, const DialogLayoutMetrics& m) {
  wiring = std::move(w);
  metrics = m;
  contentRoot = wiring.ContentRoot;
  treeScroll = wiring.TreeScroll;
  outerScroll = wiring.OuterScroll;
  zones.assign(wiring.Zones.begin(), wiring.Zones.end());
  if (dragGhost || !contentRoot) return;
  eng::RectTransform* ghost = eng::CreateUiObject("DragGhost", contentRoot.get());
  ghost->SetAnchorMin({0.5f, 0.5f});
  ghost->SetAnchorMax({0.5f, 0.5f});
  ghost->SetPivot({0.5f, 0.5f});
  auto* image = ghost->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, KolvuUiStyleProvider::Current().ButtonBackground);
  // The ghost sits under the pointer during a drag, so neither it nor its text may catch raycasts
  // meant for the targets beneath.
  image->SetRaycastTarget(false);
  eng::RectTransform* textRect = kolvu_detail::Stretch(eng::CreateUiObject("Text", ghost));
  auto* label = textRect->gameObject()->AddComponent<eng::UiText>();
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Ellipsis);
  label->SetRaycastTarget(false);
  dragGhost = ghost;
  dragGhostLabel = label;
  // The ghost handles have to be set before this call, since SetMetrics sizes and styles the ghost
  // through them.
  SetMetrics(m);
  ghost->gameObject()->SetActive(false);
}

void UserGamesDragController::SetMetrics(const DialogLayoutMetrics& m) {
  metrics = m;
  if (eng::RectTransform* ghost = dragGhost.get()) ghost->SetSizeDelta({kGhostWidth, m.ButtonHeight});
  if (eng::UiText* label = dragGhostLabel.get()) {
    MobileUiFontScale::ApplyTmpLabel(label, KolvuUiTheme::FontSizeButton, KolvuUiStyleProvider::Current().ButtonText);
  }
}

// A missing callback counts as no.
bool UserGamesDragController::CanBeginFieldDrag() const { return wiring.CanSaveField && wiring.CanSaveField(); }

void UserGamesDragController::OnHoldPressBegan(Source source, const std::string& storageFilePath, const NodeInfo* node,
                                               eng::Vec2 screenPosition, bool canArm, eng::UiImage* highlight) {
  if (FormShowing()) return;
  // Runs before the new press is stored, because it wipes the hold fields. It also repaints the
  // previous highlight first, so that the rest colour saved below is not the armed colour when the
  // same element is pressed again.
  CleanupTransfer();
  holdCanArm = canArm;
  holdPointerDown = true;
  holdScrollStarted = false;
  holdSource = source;
  holdFilePath = storageFilePath;
  holdHasNode = node != nullptr;
  // The node is copied, so the hold does not depend on the caller's pointer after this call.
  if (node) holdNode = *node;
  holdDownPos = screenPosition;
  holdStartTime = eng::Time::realtimeSinceStartup();
  holdHighlight = highlight;
  holdHighlightRest = highlight ? highlight->color() : eng::Color{1, 1, 1, 1};
}

void UserGamesDragController::Update() {
  if (!Open()) return;
  // The press is already over and waits for LateUpdate. Classifying it further could arm a drag
  // after the release, so just the ghost is kept in place.
  if (pendingPhysicalRelease) {
    if (transferActive) MoveGhostToScreen(CurrentPointer());
    return;
  }
  if (!holdPointerDown && !transferActive) return;
  const eng::Vec2 pointer = CurrentPointer();
  // Notices the end of the press by polling, so a release is handled even when the pressed element
  // reports none.
  if (Classifier::ShouldHonorPointerEnd()) {
    pendingPhysicalRelease = true;
    pendingReleasePos = pointer;
    return;
  }
  if (!transferActive) {
    // The times are subtracted before the cast, so narrowing to float affects the short difference
    // and not the absolute times.
    const auto elapsed = static_cast<float>(eng::Time::realtimeSinceStartup() - holdStartTime);
    switch (Classifier::ClassifyWhileHeld(holdDownPos, pointer, elapsed)) {
      case UserGamesPointerIntent::ArmDrag:
        // Where arming is not allowed a long hold changes nothing, and its release may still count
        // as a tap.
        if (holdCanArm) ArmHoldTransfer();
        break;
      case UserGamesPointerIntent::Scroll:
        // Scrolling is final for this press: it can no longer arm a drag, and holdScrollStarted
        // keeps its release from being a tap even if the pointer comes back to where it started.
        holdCanArm = false;
        holdScrollStarted = true;
        break;
      case UserGamesPointerIntent::Pending: break;
    }
    if (!transferActive) return;
  }
  MoveGhostToScreen(pointer);
}

void UserGamesDragController::LateUpdate() {
  if (!Open()) return;
  // A drop swallows the release noted in the same frame. Otherwise the release would look for a
  // target itself and the one gesture would be handled twice.
  if (pendingDrop) {
    const Target target = pendingDropTarget;
    const std::string folder = std::move(pendingDropFolder);
    pendingDrop = pendingPhysicalRelease = false;
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    pendingDropFolder.clear();
    ApplyDropNow(target, folder);
    return;
  }
  if (pendingPhysicalRelease) {
    pendingPhysicalRelease = false;
    EndHoldFromPhysicalRelease(pendingReleasePos);
  }
}

// Disabling in mid-drag hides the ghost, gives scrolling back and restores the painted element, as
// no later update would do it.
void UserGamesDragController::OnDisable() { CleanupTransfer(); }

void UserGamesDragController::ArmHoldTransfer() {
  // One press arms at most once.
  holdCanArm = false;
  if (eng::UiImage* image = holdHighlight.get()) {
    image->SetColor(KolvuUiTheme::DragArmedBackground);
    holdPainted = true;
  }
  // From here the pointer's movement belongs to the drag, so the lists must not scroll along with
  // it.
  SetScrollRectsEnabled(false);
  BeginTransfer(holdSource, holdFilePath);
  MoveGhostToScreen(CurrentPointer());
}

void UserGamesDragController::BeginTransfer(Source source, const std::string& storageFilePath) {
  if (FormShowing()) return;
  activeSource = source;
  activeFilePath = storageFilePath;
  transferActive = true;
  dropHandled = false;
  if (eng::RectTransform* ghost = dragGhost.get()) {
    ghost->gameObject()->SetActive(true);
    // The last sibling is drawn on top, so the ghost covers content added to the root after it was
    // built.
    ghost->gameObject()->SetAsLastSibling();
  }
  if (eng::UiText* label = dragGhostLabel.get()) label->SetText(GhostText(source, storageFilePath));
  if (wiring.ShowMessage) wiring.ShowMessage("");
}

void UserGamesDragController::UpdateTransfer(const eng::PointerEventData& eventData) {
  MoveGhostToScreen(eventData.position);
}

// Also keeps the hover highlight current, which is why it runs on each update of a drag and not
// just when the pointer has moved.
void UserGamesDragController::MoveGhostToScreen(eng::Vec2 screenPosition) {
  eng::RectTransform* ghost = dragGhost.get();
  eng::RectTransform* root = contentRoot.get();
  if (!transferActive || !ghost || !root) return;
  eng::Vec2 local;
  if (eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(root, screenPosition, local)) {
    const eng::Rect r = root->rect();
    // The local point is measured from the root's pivot, but the ghost is anchored to the root's
    // centre. In a 400 by 300 root with its pivot in the lower left corner, the centre is (200,
    // 150), so local (250, 100) becomes (50, -50).
    ghost->SetAnchoredPosition({local.x - r.center().x, local.y - r.center().y});
  }
  UserGamesDropTarget* found = RaycastDropTarget(screenPosition);
  UserGamesDropTarget* previous = hoveredDrop.get();
  // The old target is cleared here because SetDropHover returns early for an invalid new one and
  // would leave the old highlight on.
  if (previous && previous != found) SetDropHover(previous, false);
  if (found) SetDropHover(found, true);
}

// Takes the first hit that belongs to a drop target, looking up through the parents because the
// hit may be a child such as a label.
UserGamesDropTarget* UserGamesDragController::RaycastDropTarget(eng::Vec2 screenPosition) const {
  const eng::EventSystem* system = eng::EventSystem::current();
  if (!system) return nullptr;
  for (const eng::RaycastResult& hit : system->RaycastAll(screenPosition)) {
    auto* target = hit.gameObject ? hit.gameObject->GetComponentInParent<UserGamesDropTarget>() : nullptr;
    if (!target) continue;
    // The dragged item's own row is passed over, so a target lying behind it can still be found.
    if (target->IsRow() && target->FolderPath == activeFilePath) continue;
    return target;
  }
  return nullptr;
}

// Highlights a target if the planner accepts the source and target kinds. A stored item over a
// folder must also be a valid move for its path, and a stored file does not light up its own
// entry.
void UserGamesDragController::SetDropHover(UserGamesDropTarget* target, bool hovered) {
  if (!transferActive || !target) return;
  UserGamesDropTarget* current = hoveredDrop.get();
  if (!hovered) {
    // Leaving a target that is not the hovered one must not clear the highlight of the one that
    // is.
    if (target == current) Unhover();
    return;
  }
  if (!Planner::IsValidDrop(activeSource, target->TargetKind)) return;
  const bool storageDrag = activeSource == Source::StorageFile || activeSource == Source::StorageFolder;
  if (storageDrag && target->TargetKind == Target::Folder &&
      !Planner::IsValidStorageMove(activeFilePath, target->FolderPath, activeSource == Source::StorageFolder))
    return;
  if (activeSource == Source::StorageFile && target->TargetKind == Target::StorageFile &&
      target->FolderPath == activeFilePath)
    return;
  if (current && current != target) current->SetHighlighted(false);
  target->SetHighlighted(true);
  hoveredDrop = target;
}

void UserGamesDragController::Unhover() {
  if (UserGamesDropTarget* current = hoveredDrop.get()) current->SetHighlighted(false);
  hoveredDrop.Reset();
}

// Records the release without acting on it, which leaves room for a drop reported later in the
// same frame.
void UserGamesDragController::OnHoldPressEnded(eng::Vec2 screenPosition) {
  if (!Classifier::ShouldHonorPointerEnd() || (!holdPointerDown && !transferActive)) return;
  pendingPhysicalRelease = true;
  pendingReleasePos = screenPosition;
}

// A cancelled press ends like a release. It brings no position of its own, so the current pointer
// stands in.
void UserGamesDragController::OnHoldPressCancelled() {
  if (!Classifier::ShouldHonorPointerEnd() || (!holdPointerDown && !transferActive)) return;
  pendingPhysicalRelease = true;
  pendingReleasePos = CurrentPointer();
}

// Stores the target for LateUpdate without checking it; ApplyDropNow does the checks. A second
// call before then replaces the first.
void UserGamesDragController::CompleteDrop(Target target, const std::string& folderPath) {
  if (!transferActive) return;
  pendingDrop = true;
  pendingDropTarget = target;
  pendingDropFolder = folderPath;
}

void UserGamesDragController::EndTransfer() {
  transferActive = false;
  activeSource = Source::None;
  activeFilePath.clear();
  if (eng::RectTransform* ghost = dragGhost.get()) ghost->gameObject()->SetActive(false);
  Unhover();
  // Zones are reset as well as the hovered target. They are held by handle, so one that has been
  // destroyed is skipped.
  for (const eng::Handle<UserGamesDropTarget>& zone : zones)
    if (zone) zone->SetHighlighted(false);
  dropHandled = false;
}

void UserGamesDragController::ClearHold() {
  // Only an armed hold painted its element; a row scrolled away meanwhile may show another entry.
  if (eng::UiImage* image = holdHighlight.get(); image && holdPainted) image->SetColor(holdHighlightRest);
  holdPointerDown = holdCanArm = holdScrollStarted = holdPainted = false;
  holdSource = Source::None;
  holdFilePath.clear();
  holdHasNode = false;
  holdHighlight.Reset();
}

// The full reset, whether or not a drag was running. The pending flags go too, so a release or
// drop noted earlier cannot act on the next press.
void UserGamesDragController::CleanupTransfer() {
  pendingPhysicalRelease = pendingDrop = false;
  pendingDropFolder.clear();
  EndTransfer();
  SetScrollRectsEnabled(true);
  ClearHold();
}

void UserGamesDragController::SetScrollRectsEnabled(bool enabled) {
  // Repeating the current state does nothing. Without this, a second freeze would save the already
  // frozen false values and scrolling would never come back.
  if (enabled == !scrollAxesFrozen) return;
  eng::ScrollRect* tree = treeScroll.get();
  eng::ScrollRect* outer = outerScroll.get();
  if (!enabled) {
    treeScrollVerticalSaved = tree ? tree->vertical : true;
    outerScrollVerticalSaved = outer ? outer->vertical : true;
  }
  for (auto [scroll, saved] : {std::pair{tree, treeScrollVerticalSaved}, std::pair{outer, outerScrollVerticalSaved}}) {
    if (!scroll) continue;
    scroll->StopMovement();
    // Thawing restores what was saved: a list that could not scroll vertically before the drag
    // still cannot afterwards.
    scroll->vertical = enabled && saved;
    scroll->horizontal = false;
  }
  scrollAxesFrozen = !enabled;
}

void UserGamesDragController::OnRowTapped(const NodeInfo* node) {
  if (node && wiring.RowTapped) wiring.RowTapped(*node);
}

// Without a drag the release is a tap or nothing. With one, it drops on whatever target lies under
// the pointer, and with no target the drag is simply cancelled.
void UserGamesDragController::EndHoldFromPhysicalRelease(eng::Vec2 screenPosition) {
  if (!transferActive) {
    if (!holdPointerDown) return;
    const bool tap = holdHasNode && !holdScrollStarted && Classifier::IsTapOnRelease(holdDownPos, screenPosition);
    // The node is copied and the hold cleared before the callback, which may therefore start a new
    // press without having it wiped.
    const NodeInfo node = holdNode;
    ClearHold();
    if (tap) OnRowTapped(&node);
    return;
  }
  if (!dropHandled) {
    if (UserGamesDropTarget* target = RaycastDropTarget(screenPosition)) {
      // A copy, because the operation may change the tree and with it the target that owns the
      // path.
      const std::string folder = target->FolderPath;
      return ApplyDropNow(target->TargetKind, folder);
    }
  }
  CleanupTransfer();
}

void UserGamesDragController::ApplyDropNow(Target target, const std::string& folderPath) {
  if (!transferActive) return;
  dropHandled = true;
  const Source source = activeSource;
  // CleanupTransfer clears the active source and path, so both are copied first.
  const std::string filePath = activeFilePath;
  const UserGamesTransferOp op = Planner::Plan(source, target);
  // The drag is over before the operation opens its form or changes the tree.
  CleanupTransfer();
  // Dropping an item on itself ends quietly, before the planner's answer could bring up the
  // invalid-drop message.
  const bool ontoItself = (target == Target::Folder || target == Target::StorageFile) && folderPath == filePath;
  if (ontoItself) return;
  if (op == UserGamesTransferOp::MoveStoredItem) {
    // A move the planner rejects for its paths is dropped without a message, unlike a pair of
    // source and target that has no operation.
    if (!Planner::IsValidStorageMove(filePath, folderPath, source == Source::StorageFolder)) return;
  } else if (op == UserGamesTransferOp::None) {
    if (wiring.ShowMessage) wiring.ShowMessage(HexLocalization::Get("msg.drop_invalid"));
    return;
  }
  if (wiring.TransferOp) wiring.TransferOp(op, filePath, folderPath);
}

}  // namespace qm
