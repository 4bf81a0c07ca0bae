#pragma once

// The saved-games tree as a vertical list of rows in a scroll view: the protected root first, then
// the children of every expanded folder one level deeper. The view keeps the flattened rows and
// their offsets and draws only the rows inside the viewport, from a small pool of row objects that
// it rebinds as the list scrolls, so a tree of the store's full 10,000 entries costs what a screen
// of rows costs. Expanding or collapsing a folder splices its rows in or out; nothing else is
// flattened again. Each row carries the gesture layer's row interaction and drop target.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/input/input_events.h"
#include "src/foundation/string_store.h"
#include "src/foundation/string_store_ops.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/records/library/user_games_transfer.h"

namespace eng {
class Button;
class RectTransform;
class ScrollRect;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

enum class UserGamesEntryKind : int32_t { Folder = 0, Game = 1, GameList = 2 };

struct TreeFlatRow {
  StringStoreOps::NodeInfo Node;
  int32_t Depth = 0;
  bool CanExpand = false;
  bool IsExpanded = false;
  friend bool operator==(const TreeFlatRow&, const TreeFlatRow&) = default;
};

class UserGamesEntryDisplay {
 public:
  static constexpr float FolderFontSizeBoost = 1;
  static UserGamesEntryKind Classify(bool isFolder, std::optional<std::string_view> rawContent);
  // 0 when the text is no readable list.
  static int32_t TryCountGamesInList(std::string_view rawContent);
  static std::string FormatRowLabel(std::string_view name, UserGamesEntryKind kind, int32_t count);
};

class UserGamesTreeFlatRows {
 public:
  using ExpandedSet = std::set<std::string, std::less<>>;
  // Depth first in display order; without `expanded` every folder counts as expanded.
  static std::vector<TreeFlatRow> Build(const StringStore* store, const ExpandedSet* expanded);
  // The rows of `folder`'s children (and their expanded descendants) at `depth`.
  static void AppendChildren(const StringStore& store, const std::string& folder, int32_t depth,
                             const ExpandedSet* expanded, std::vector<TreeFlatRow>& out);
};

class UserGamesTreeListView {
 public:
  using NodeInfo = StringStoreOps::NodeInfo;
  static constexpr float DepthIndent = 16;
  static constexpr float LabelVerticalInset = 4;
  static constexpr float ScrollEndPadding = 12;
  static constexpr float FontLineHeightFactor = 1.35f;
  // Rows drawn beyond each edge of the viewport, so a fast flick never shows a gap.
  static constexpr int OverscanRows = 2;

  // `content` is the scroll view's content; the view places the rows itself, so a layout group on
  // it is switched off.
  UserGamesTreeListView(eng::RectTransform* content, eng::ScrollRect* scrollRect, const DialogLayoutMetrics& metrics);
  UserGamesTreeListView(const UserGamesTreeListView&) = delete;
  UserGamesTreeListView& operator=(const UserGamesTreeListView&) = delete;
  ~UserGamesTreeListView();

  IUserGamesDragHost* DragHost = nullptr;
  std::optional<std::string> selectedPath;
  DialogLayoutMetrics layoutMetrics;
  // A row chosen with an arrow key / a folder expanded or collapsed.
  eng::Signal<const NodeInfo&> SelectionChanged;
  eng::Signal<const NodeInfo&> ExpandToggled;

  // Flattens the tree again and redraws the rows in view; the scroll position stays where it was
  // (clamped), so a refresh after an operation does not lose the player's place.
  void Rebuild(const StringStore* store);
  bool TryHandleDirectionalKey(eng::KeyCode key);
  void EnsureRootExpanded() { expandedFolders.insert(std::string(StringStoreOps::PROTECTED_ROOT)); }
  // Opens every folder above `fullPath` (taking effect at the next Rebuild), then, once rebuilt,
  // RevealRow scrolls its row into view.
  void ExpandAncestorsOf(std::string_view fullPath);
  void RevealRow(std::string_view fullPath) { ScrollRowIntoView(IndexOf(fullPath)); }
  const std::optional<std::string>& SelectedPath() const { return selectedPath; }
  void SetMetrics(const DialogLayoutMetrics& metrics);
  void ScrollToTop();
  // Scrolls just far enough to show the row at `index`.
  void ScrollRowIntoView(int index);
  // Redraws the rows in view after the scroll view moved (also called by the view itself).
  void RefreshVisibleRows();

  const std::vector<TreeFlatRow>& Rows() const { return rows; }
  const UserGamesTreeFlatRows::ExpandedSet& ExpandedFolders() const { return expandedFolders; }
  // Row objects that exist (drawn or pooled) and those showing an entry now.
  int PooledRowCount() const { return static_cast<int>(slots.size()); }
  int VisibleRowCount() const;
  // The row object showing the entry at `fullPath`, when it is in view.
  eng::RectTransform* RowObjectFor(std::string_view fullPath) const;
  // The top of row `index` below the content's top edge, and its height.
  float RowTop(int index) const;
  float RowHeight(int index) const;
  float ContentHeight() const;

 private:
  struct Slot;
  struct RowLabel {
    bool known = false;
    std::string text;
  };

  void Reflatten();
  void RecomputeOffsets();
  void Toggle(int index);
  void SelectRow(int index);
  Slot& CreateSlot();
  void Bind(Slot& slot, int index);
  const std::string& LabelFor(int index);
  float RowHeightFor(bool isFolder) const;
  float FontSizeFor(bool isFolder) const;
  int IndexOf(std::string_view fullPath) const;

  eng::Handle<eng::RectTransform> content;
  eng::Handle<eng::ScrollRect> scrollRect;
  UserGamesTreeFlatRows::ExpandedSet expandedFolders;
  const StringStore* currentStore = nullptr;
  std::vector<TreeFlatRow> rows;
  std::vector<RowLabel> labels;
  std::vector<float> tops;  // per row, below the content's top; one more entry for the end
  std::vector<Slot*> slots;
  float rowHeight = 0, folderRowHeight = 0, fontSize = 0, spacing = 0;
  eng::Subscription scrolled;
};

}  // namespace qm
