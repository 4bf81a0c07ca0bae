/*
 * Turns raw presses on the library's zones and tree rows into calls on the drag host, and holds
 * the stateless rules for judging a press and a drop. A press goes to the host with its source
 * kind and whether it may arm a drag, and its release or cancel follows. Drop targets report
 * hovering and drops, naming only the target, so the host must supply the source. The planner maps
 * the two kinds to an operation, while stored paths need a separate check.
 */
#include "src/records/library/user_games_transfer.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {

namespace {

using Source = UserGamesTransferSourceKind;
using Target = UserGamesTransferTargetKind;
using Op = UserGamesTransferOp;

// Counts a diagonal as the sum of both axes: 6 across and 5 down make 11, over a slop of 10,
// though the straight line is under 8.
float Manhattan(eng::Vec2 a, eng::Vec2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

}  // namespace

UserGamesPointerIntent UserGamesTapDragClassifier::ClassifyWhileHeld(eng::Vec2 down, eng::Vec2 current,
                                                                     float elapsedSeconds) {
  if (Manhattan(down, current) > DefaultHoldSlopPixels) return UserGamesPointerIntent::Scroll;
  // Reached only within the slop, where exactly 10 pixels still counts as still. At 0.2 s the
  // press stays pending, at 0.45 s it arms.
  if (elapsedSeconds >= DefaultHoldSeconds) return UserGamesPointerIntent::ArmDrag;
  return UserGamesPointerIntent::Pending;
}

// Time plays no part here, so a long press released in place passes too; telling it from a tap is
// up to the caller.
bool UserGamesTapDragClassifier::IsTapOnRelease(eng::Vec2 down, eng::Vec2 up) {
  return Manhattan(down, up) <= DefaultTapMaxPixels;
}

// canArmZone matters for the field alone. For stored items isFolder must agree with the source
// kind, otherwise the answer is false.
bool UserGamesTapDragClassifier::CanArmDrag(Source source, bool isFolder, bool canArmZone, bool isProtectedRoot) {
  switch (source) {
    case Source::FieldContent: return canArmZone;
    case Source::SharingClipboard: return true;
    case Source::StorageFile: return !isFolder;
    case Source::StorageFolder: return isFolder && !isProtectedRoot;
    case Source::None: break;
  }
  return false;
}

bool UserGamesTapDragClassifier::ShouldHonorPointerEnd() {
  if (eng::Input::GetMouseButton(0)) return false;
  // A lifted finger can still be counted as a touch in its last frame, so the phase decides. Only
  // the first touch is examined.
  if (eng::Input::touchCount() > 0) {
    const eng::TouchPhase phase = eng::Input::GetTouch(0).phase;
    if (phase != eng::TouchPhase::Ended && phase != eng::TouchPhase::Canceled) return false;
  }
  return true;
}

// Knows kinds, not paths: a file over the folder it already lies in still plans a move, which
// IsValidStorageMove refuses.
Op UserGamesTransferPlanner::Plan(Source source, Target target) {
  switch (source) {
    case Source::FieldContent:
      switch (target) {
        case Target::Folder: return Op::SaveFieldToFolder;
        case Target::SharingClipboard: return Op::ShareField;
        case Target::QrCode: return Op::GenerateQrFromField;
        default: return Op::None;
      }
    case Source::SharingClipboard:
      switch (target) {
        case Target::Folder: return Op::PasteClipboardToFolder;
        case Target::FieldContent: return Op::PasteClipboardToField;
        default: return Op::None;
      }
    case Source::StorageFile:
      switch (target) {
        case Target::Folder: return Op::MoveStoredItem;
        case Target::SharingClipboard: return Op::ShareStoredFile;
        case Target::FieldContent: return Op::LoadStoredFile;
        case Target::StorageFile: return Op::UniteIntoGameList;
        case Target::QrCode: return Op::GenerateQrFromStoredFile;
        case Target::None: return Op::None;
      }
      return Op::None;
    case Source::StorageFolder: return target == Target::Folder ? Op::MoveStoredItem : Op::None;
    case Source::None: break;
  }
  return Op::None;
}

// "Tavrimel/mine/half" gives "Tavrimel/mine"; both "Tavrimel" and "/a" give an empty string.
std::string UserGamesTransferPlanner::ParentPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash));
}

bool UserGamesTransferPlanner::IsValidStorageMove(std::string_view source, std::string_view dest, bool sourceIsFolder) {
  if (source.empty() || dest.empty() || dest == source) return false;
  if (dest == ParentPath(source)) return false;
  // The length test keeps the index below in range. The slash test limits the refusal to real
  // descendants: moving "a/b" into "a/b/c" is refused, into its sibling "a/bc" allowed.
  if (sourceIsFolder && dest.size() > source.size() && dest.substr(0, source.size()) == source &&
      dest[source.size()] == '/')
    return false;
  return true;
}

// ---- pointer components ----

void UserGamesDragSource::OnPointerDown(eng::PointerEventData& eventData) {
  if (!Host) return;
  // The field's answer is asked afresh at each press, since it can change while the panel is open.
  // A press that cannot arm is still reported.
  const bool canArm = SourceKind == Source::FieldContent ? Host->CanBeginFieldDrag()
                                                        : SourceKind == Source::SharingClipboard ||
                                                              SourceKind == Source::StorageFile;
  Host->OnHoldPressBegan(SourceKind, {}, nullptr, eventData.position, canArm, Highlight.get());
}

void UserGamesDragSource::OnPointerUp(eng::PointerEventData& eventData) {
  if (Host) Host->OnHoldPressEnded(eventData.position);
}

void UserGamesDragSource::OnPointerCancel(eng::PointerEventData&) {
  if (Host) Host->OnHoldPressCancelled();
}

bool UserGamesDropTarget::IsRow() const { return TargetKind == Target::Folder || TargetKind == Target::StorageFile; }

void UserGamesDropTarget::SetHighlighted(bool highlighted) {
  eng::UiImage* graphic = TargetGraphic.get();
  if (!graphic) return;
  const KolvuUiPalette& palette = KolvuUiStyleProvider::Current();
  if (highlighted) return graphic->SetColor(palette.ButtonBackgroundHover);
  if (IsRow()) return graphic->SetColor(HasRestColor ? RestColor : palette.FieldBackground);
  graphic->SetColor(palette.ButtonBackground);
}

// Unlike entering, a drop is passed on without asking whether a transfer is active.
void UserGamesDropTarget::OnDrop(eng::PointerEventData&) {
  if (Host) Host->CompleteDrop(TargetKind, FolderPath);
}

void UserGamesDropTarget::OnPointerEnter(eng::PointerEventData&) {
  if (Host && Host->IsTransferActive()) Host->SetDropHover(this, true);
}

// Leaving is reported even after the transfer has ended, so a highlight is not left behind.
void UserGamesDropTarget::OnPointerExit(eng::PointerEventData&) {
  if (Host) Host->SetDropHover(this, false);
}

void UserGamesTreeRowInteraction::OnPointerDown(eng::PointerEventData& eventData) {
  if (!Host || !HasNode) return;
  const Source source = Node.IsFolder ? Source::StorageFolder : Source::StorageFile;
  // The true stands for canArmZone, which row sources ignore. A protected root cannot arm.
  const bool canArm = UserGamesTapDragClassifier::CanArmDrag(source, Node.IsFolder, true,
                                                             StringStoreOps::IsProtectedRoot(Node.FullPath));
  // Path and pointer both refer to this row's own Node, which changes when the row is reused, so
  // they do not pin the pressed entry.
  Host->OnHoldPressBegan(source, Node.FullPath, &Node, eventData.position, canArm, GetComponent<eng::UiImage>());
}

void UserGamesTreeRowInteraction::OnPointerUp(eng::PointerEventData& eventData) {
  if (Host && HasNode) Host->OnHoldPressEnded(eventData.position);
}

void UserGamesTreeRowInteraction::OnPointerCancel(eng::PointerEventData&) {
  if (Host && HasNode) Host->OnHoldPressCancelled();
}

}  // namespace qm
