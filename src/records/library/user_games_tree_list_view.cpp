/*
 * Shows the saved-games tree as a flat, scrollable list. Rebuild walks the store depth first into
 * rows, RecomputeOffsets turns their heights into tops, and RefreshVisibleRows searches those tops
 * for the rows near the viewport and binds pooled slots to them. Rows, labels and slot indices
 * share the same positions, so code that changes the rows must keep the labels in step, recompute
 * the offsets, reset the affected slots to -1 and only then redraw. Toggle follows that order for
 * a folder being opened or closed; SelectRow rebinds the slots to move the highlight.
 */
#include "src/records/library/user_games_tree_list_view.h"

#include <algorithm>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/unicode_text.h"
#include "src/puzzle/record/game_list.h"

namespace qm {

namespace {

constexpr std::string_view kRoot = StringStoreOps::PROTECTED_ROOT;
// Room between a row's edges and its label.
constexpr float kLabelLeftGap = 8;
constexpr float kLabelRightInset = 6;
constexpr float kLabelTextGap = 6;

// Walks down from the store's root one segment at a time. The first segment without a match gives
// null, which AppendChildren turns into no rows.
const StringStoreNode* FindFolder(const StringStore& store, std::string_view path) {
  const StringStoreNode* node = &store.Root;
  for (std::string_view segment : StringStore::SplitPath(path)) {
    node = node->FindChild(segment, true);
    if (!node) return nullptr;
  }
  return node;
}

// The children in display order: folders first, then by name ignoring case, ties as stored (the
// order of StringStoreOps::List). Plain ASCII names, nearly all of them, compare by a key made once
// per name, which orders them exactly as the Unicode comparison does, at a fraction of its cost.
std::vector<const StringStoreNode*> SortedChildren(const StringStoreNode& folder) {
  struct Entry {
    const StringStoreNode* node;
    std::string_view name;
    std::string key;
    bool ascii;
  };
  std::vector<Entry> entries;
  entries.reserve(folder.Children.size());
  for (const auto& child : folder.Children) {
    // The view points into the node's own string, not into the key, so it stays valid while the
    // entries are moved about by the sort.
    const std::string_view name = child->Name ? std::string_view(*child->Name) : std::string_view();
    std::string key(name);
    bool ascii = true;
    for (char& c : key) {
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      // Folding up rather than down decides where '_' (0x5F) lands: after the letters A to Z (0x41
      // to 0x5A). Folded down, the letters would start at 0x61 and sort after it.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    entries.push_back({child.get(), name, std::move(key), ascii});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.node->IsFolder != b.node->IsFolder) return a.node->IsFolder;
    // The key is used only when both names are ASCII. A folder may mix both kinds, so the two
    // comparisons must agree on order, or the sort would get contradictory answers.
    if (a.ascii && b.ascii) return a.key < b.key;
    return UnicodeText::CompareOrdinalIgnoreCase(a.name, b.name) < 0;
  });
  std::vector<const StringStoreNode*> children;
  children.reserve(entries.size());
  for (const Entry& e : entries) children.push_back(e.node);
  return children;
}

bool Expanded(const UserGamesTreeFlatRows::ExpandedSet* set, std::string_view path) {
  return !set || set->find(path) != set->end();
}

// Adds the node's own row, then its descendants if it is open, so a parent stands directly before
// its subtree. Toggle relies on this to find where a subtree ends.
void AppendNode(const StringStoreNode* node, std::string name, std::string path, int32_t depth, bool expanded,
                const UserGamesTreeFlatRows::ExpandedSet* set, std::vector<TreeFlatRow>& out) {
  // A null node stands for a root folder the store does not hold: it still gets a folder row, but
  // one that cannot expand.
  const bool isFolder = !node || node->IsFolder;
  const bool canExpand = node && node->IsFolder && !node->Children.empty();
  // The name is moved away, but the path is passed as it is because the child paths below are
  // built from it.
  out.push_back({StringStoreOps::NodeInfo(std::move(name), isFolder, path), depth, canExpand, expanded});
  if (!canExpand || !expanded) return;
  for (const StringStoreNode* child : SortedChildren(*node)) {
    std::string childName = child->Name.value_or("");
    std::string childPath = StringStoreOps::CombinePath(path, childName);
    // Must be looked up before childPath is moved into the call. Files are never marked expanded.
    const bool childExpanded = child->IsFolder && Expanded(set, childPath);
    AppendNode(child, std::move(childName), std::move(childPath), depth + 1, childExpanded, set, out);
  }
}

}  // namespace

// ---- labels ----

UserGamesEntryKind UserGamesEntryDisplay::Classify(bool isFolder, std::optional<std::string_view> rawContent) {
  if (isFolder) return UserGamesEntryKind::Folder;
  if (rawContent && GameList::LooksLikeListJson(*rawContent)) return UserGamesEntryKind::GameList;
  return UserGamesEntryKind::Game;
}

// Unreadable text and an empty list both give 0, and FormatRowLabel then shows the bare name.
int32_t UserGamesEntryDisplay::TryCountGamesInList(std::string_view rawContent) {
  std::optional<GameList> list;
  std::string error;
  return GameList::TryParse(rawContent, list, error) && list ? list->Count() : 0;
}

std::string UserGamesEntryDisplay::FormatRowLabel(std::string_view name, UserGamesEntryKind kind, int32_t count) {
  // A list of 12 games named "Openings" reads "[12] Openings".
  if (kind == UserGamesEntryKind::GameList && count > 0) return "[" + std::to_string(count) + "] " + std::string(name);
  return std::string(name);
}

// ---- flattening ----

std::vector<TreeFlatRow> UserGamesTreeFlatRows::Build(const StringStore* store, const ExpandedSet* expanded) {
  std::vector<TreeFlatRow> rows;
  if (!store) return rows;
  const StringStoreNode* root = store->Root.FindChild(kRoot, true);
  // The root's row is added even if the lookup found nothing, so a store, however empty, gives at
  // least one row.
  AppendNode(root, std::string(kRoot), std::string(kRoot), 0, Expanded(expanded, kRoot), expanded, rows);
  return rows;
}

// Leaves out the folder's own row, since Toggle already has it and splices these rows in right
// behind it.
void UserGamesTreeFlatRows::AppendChildren(const StringStore& store, const std::string& folder, int32_t depth,
                                           const ExpandedSet* expanded, std::vector<TreeFlatRow>& out) {
  const StringStoreNode* node = FindFolder(store, folder);
  if (!node) return;
  for (const StringStoreNode* child : SortedChildren(*node)) {
    std::string name = child->Name.value_or("");
    std::string path = StringStoreOps::CombinePath(folder, name);
    const bool childExpanded = child->IsFolder && Expanded(expanded, path);
    AppendNode(child, std::move(name), std::move(path), depth, childExpanded, expanded, out);
  }
}

// ---- the view ----

struct UserGamesTreeListView::Slot {
  // A handle rather than a pointer, because the row object can go away apart from this view; the
  // destructor and RefreshVisibleRows check it for null.
  eng::Handle<eng::RectTransform> rect;
  eng::UiImage* image = nullptr;
  UserGamesTreeRowInteraction* interaction = nullptr;
  UserGamesDropTarget* drop = nullptr;
  eng::RectTransform* labelRect = nullptr;
  eng::UiText* label = nullptr;
  eng::RectTransform* expandRect = nullptr;
  eng::UiImage* expandImage = nullptr;
  eng::UiText* expandText = nullptr;
  // Position in the rows this slot shows, or -1 when it shows none or has to be bound again.
  int index = -1;
};

UserGamesTreeListView::UserGamesTreeListView(eng::RectTransform* content_, eng::ScrollRect* scrollRect_,
                                             const DialogLayoutMetrics& metrics)
    : layoutMetrics(metrics), content(content_), scrollRect(scrollRect_) {
  EnsureRootExpanded();
  if (content_) {
    if (auto* group = content_->GetComponent<eng::VerticalLayoutGroup>()) {
      // Read before the group is switched off, and kept from going negative so that the tops keep
      // rising, as the binary searches in RefreshVisibleRows need. SetMetrics comes last in the
      // constructor because the offsets use this value.
      spacing = std::max(0.0f, group->spacing());
      group->SetEnabled(false);
    }
  }
  if (scrollRect_) scrolled = scrollRect_->onValueChanged.Connect([this](eng::Vec2) { RefreshVisibleRows(); });
  SetMetrics(metrics);
}

// The view owns its slots through raw pointers. Each row object is handed to eng::Destroy before
// its slot is deleted, because the expand button's handler holds a pointer to the slot.
UserGamesTreeListView::~UserGamesTreeListView() {
  for (Slot* slot : slots) {
    eng::Destroy(slot->rect.get() ? slot->rect->gameObject() : nullptr);
    delete slot;
  }
}

void UserGamesTreeListView::SetMetrics(const DialogLayoutMetrics& metrics) {
  layoutMetrics = metrics;
  // The order matters: the font size may be derived from the row height, the folder height needs
  // both, and the offsets need the folder height.
  rowHeight = metrics.TreeRowHeight > 0 ? metrics.TreeRowHeight : DialogLayoutMetrics::Compute(100).TreeRowHeight;
  fontSize = metrics.TreeFontSize > 0 ? metrics.TreeFontSize : MobileUiFontScale::FontSizeFromControlHeight(rowHeight);
  folderRowHeight = RowHeightFor(true);
  RecomputeOffsets();
  // RefreshVisibleRows leaves a slot alone if its index is still in range, so without this reset
  // the drawn rows would keep their old sizes and fonts.
  for (Slot* slot : slots) slot->index = -1;
  RefreshVisibleRows();
}

float UserGamesTreeListView::FontSizeFor(bool isFolder) const {
  const float f = fontSize > 0 ? fontSize : 1;
  return isFolder ? f + UserGamesEntryDisplay::FolderFontSizeBoost : f;
}

// The height grows when the font needs more room. With a row height of 34 and a font size of 20, a
// file needs 20 * 1.35 + 8 = 35, and a folder 21 * 1.35 + 8 = 36.35 instead of 36.
float UserGamesTreeListView::RowHeightFor(bool isFolder) const {
  const float r = isFolder ? rowHeight + 2 : rowHeight;
  return std::max(r, FontSizeFor(isFolder) * FontLineHeightFactor + 2 * LabelVerticalInset);
}

float UserGamesTreeListView::RowHeight(int index) const {
  if (index < 0 || index >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<size_t>(index)].Node.IsFolder ? folderRowHeight : RowHeightFor(false);
}

float UserGamesTreeListView::RowTop(int index) const {
  return index >= 0 && index < static_cast<int>(tops.size()) ? tops[static_cast<size_t>(index)] : 0;
}

// The last top already includes the spacing after the final row, which is taken off again here.
// Two rows of 40 with a spacing of 4 have tops 12, 56 and 100, so the height is 100 - 4 + 12 =
// 108.
float UserGamesTreeListView::ContentHeight() const {
  return tops.empty() ? 0 : tops.back() - (rows.empty() ? 0 : spacing) + ScrollEndPadding;
}

void UserGamesTreeListView::RecomputeOffsets() {
  tops.resize(rows.size() + 1);
  float y = ScrollEndPadding;
  const float fileHeight = RowHeightFor(false);
  for (size_t i = 0; i < rows.size(); ++i) {
    tops[i] = y;
    y += (rows[i].Node.IsFolder ? folderRowHeight : fileHeight) + spacing;
  }
  tops[rows.size()] = y;
  if (eng::RectTransform* c = content.get()) {
    c->SetSizeWithCurrentAnchors(eng::Axis::Vertical, rows.empty() ? 0 : ContentHeight());
  }
}

void UserGamesTreeListView::Reflatten() {
  rows = UserGamesTreeFlatRows::Build(currentStore, &expandedFolders);
  // Labels run parallel to the rows. Emptying them makes LabelFor read the stored text again, so
  // changed content shows up.
  labels.assign(rows.size(), {});
}

void UserGamesTreeListView::Rebuild(const StringStore* store) {
  // Only the pointer is kept, and LabelFor and Toggle read through it later, so the store must
  // stay alive until another one, or null, is passed in.
  currentStore = store;
  if (!content) store = nullptr;
  if (store) {
    Reflatten();
  } else {
    rows.clear();
    labels.clear();
  }
  RecomputeOffsets();
  for (Slot* slot : slots) slot->index = -1;
  RefreshVisibleRows();
}

// For "Tavrimel/a/x" this opens "Tavrimel" and "Tavrimel/a" but not the last segment itself.
void UserGamesTreeListView::ExpandAncestorsOf(std::string_view fullPath) {
  for (size_t slash = fullPath.find('/'); slash != std::string_view::npos; slash = fullPath.find('/', slash + 1)) {
    expandedFolders.insert(std::string(fullPath.substr(0, slash)));
  }
}

int UserGamesTreeListView::IndexOf(std::string_view fullPath) const {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Node.FullPath == fullPath) return static_cast<int>(i);
  return -1;
}

// Counts the overscan rows too, so the result can exceed what fits in the viewport.
int UserGamesTreeListView::VisibleRowCount() const {
  return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const Slot* s) { return s->index >= 0; }));
}

eng::RectTransform* UserGamesTreeListView::RowObjectFor(std::string_view fullPath) const {
  for (const Slot* slot : slots) {
    if (slot->index >= 0 && rows[static_cast<size_t>(slot->index)].Node.FullPath == fullPath) return slot->rect.get();
  }
  return nullptr;
}

void UserGamesTreeListView::RefreshVisibleRows() {
  eng::RectTransform* c = content.get();
  // An empty range: with no content or no rows, every slot ends up in the free list and is hidden.
  int first = 0, last = -1;
  if (c && !rows.empty()) {
    eng::ScrollRect* scroll = scrollRect.get();
    const eng::RectTransform* view = scroll ? (scroll->viewport() ? scroll->viewport() : eng::RectTransform::Of(scroll->gameObject())) : nullptr;
    float viewHeight = view ? view->rect().height : 0;
    // A viewport that has not been laid out yet reports no height, so the metrics or ten row
    // heights stand in for it.
    if (viewHeight <= 0) viewHeight = layoutMetrics.TreeViewportHeight > 0 ? layoutMetrics.TreeViewportHeight : 10 * rowHeight;
    // Clamped because the scroll position can lie past either end, for instance after the content
    // has shrunk.
    const float top = std::clamp(c->anchoredPosition().y, 0.0f, std::max(0.0f, ContentHeight() - viewHeight));
    // The search skips the extra end entry. With tops 12, 56, 100 and a scroll position of 60, it
    // stops at 100 (index 2), so row 1 is the first in view; the overscan then lowers that to 0.
    const auto firstIt = std::upper_bound(tops.begin(), tops.end() - 1, top);
    first = std::max(0, static_cast<int>(firstIt - tops.begin()) - 1 - OverscanRows);
    const auto lastIt = std::lower_bound(tops.begin(), tops.end() - 1, top + viewHeight);
    last = std::min(static_cast<int>(rows.size()) - 1, static_cast<int>(lastIt - tops.begin()) - 1 + OverscanRows);
  }
  // Rows still in range keep their objects; the rest are rebound to the indices that came into view.
  std::vector<Slot*> free;
  std::vector<bool> covered(static_cast<size_t>(std::max(0, last - first + 1)), false);
  for (Slot* slot : slots) {
    if (slot->index >= first && slot->index <= last) {
      covered[static_cast<size_t>(slot->index - first)] = true;
    } else {
      slot->index = -1;
      free.push_back(slot);
    }
  }
  for (int i = first; i <= last; ++i) {
    if (covered[static_cast<size_t>(i - first)]) continue;
    // A new slot is made only when no free one is left, so the pool grows to the largest range
    // shown so far and then stays that size.
    Slot* slot = free.empty() ? &CreateSlot() : free.back();
    if (!free.empty()) free.pop_back();
    Bind(*slot, i);
  }
  for (Slot* slot : free) {
    if (eng::RectTransform* rect = slot->rect.get()) rect->gameObject()->SetActive(false);
  }
}

UserGamesTreeListView::Slot& UserGamesTreeListView::CreateSlot() {
  // Allocated on its own so that its address holds while the slots vector grows; the button
  // handler below captures it.
  auto* slot = new Slot;
  slots.push_back(slot);
  eng::RectTransform* rect = eng::CreateUiObject("TreeRow", content.get());
  // Anchored to the content's top edge across its full width, with the pivot at the row's top, so
  // Bind only sets a height and a negative offset.
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5f, 1});
  slot->rect = rect;
  eng::GameObject* row = rect->gameObject();
  slot->image = row->AddComponent<eng::UiImage>();
  slot->image->SetRaycastTarget(true);
  slot->interaction = row->AddComponent<UserGamesTreeRowInteraction>();
  slot->drop = row->AddComponent<UserGamesDropTarget>();
  slot->drop->TargetGraphic = slot->image;

  slot->labelRect = eng::CreateUiObject("Label", rect);
  slot->label = slot->labelRect->gameObject()->AddComponent<eng::UiText>();
  slot->label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  slot->label->SetWordWrap(false);
  slot->label->SetOverflowMode(eng::UiText::OverflowMode::Ellipsis);
  // Lets the pointer through to the row's image, whose object carries the row interaction and the
  // drop target.
  slot->label->SetRaycastTarget(false);
  // The label's box starts right at the expand button; the text keeps a little air from it.
  slot->label->SetMargins({kLabelTextGap, 0, 0, 0});

  slot->expandRect = eng::CreateUiObject("Expand", rect);
  slot->expandImage = slot->expandRect->gameObject()->AddComponent<eng::UiImage>();
  auto* button = slot->expandRect->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(slot->expandImage);
  button->OwnSubscription(button->onClick.Connect([this, slot] {
    // The index is read at the time of the click, because the slot may have been bound to another
    // row since the handler was connected.
    if (slot->index >= 0) Toggle(slot->index);
  }));
  eng::RectTransform* text = kolvu_detail::Stretch(eng::CreateUiObject("Text", slot->expandRect));
  slot->expandText = text->gameObject()->AddComponent<eng::UiText>();
  slot->expandText->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  slot->expandText->SetRaycastTarget(false);
  return *slot;
}

// Loads and parses a file's text the first time its row is bound, so files never scrolled to are
// not read. The returned reference lasts only until the labels change.
const std::string& UserGamesTreeListView::LabelFor(int index) {
  RowLabel& label = labels[static_cast<size_t>(index)];
  if (!label.known) {
    const TreeFlatRow& row = rows[static_cast<size_t>(index)];
    std::optional<std::string> raw;
    if (!row.Node.IsFolder && currentStore) raw = currentStore->Load(row.Node.FullPath);
    const UserGamesEntryKind kind = UserGamesEntryDisplay::Classify(row.Node.IsFolder, raw);
    // Classify answers GameList only when there is content, so raw holds a value here.
    const int32_t count = kind == UserGamesEntryKind::GameList ? UserGamesEntryDisplay::TryCountGamesInList(*raw) : 0;
    label.text = UserGamesEntryDisplay::FormatRowLabel(row.Node.Name, kind, count);
    label.known = true;
  }
  return label.text;
}

// Sets everything that differs between rows, because the slot may last have shown another kind of
// entry. The palette, selection and drag host are read here, so a change to them reaches a drawn
// row only when it is bound again.
void UserGamesTreeListView::Bind(Slot& slot, int index) {
  slot.index = index;
  const TreeFlatRow& row = rows[static_cast<size_t>(index)];
  const bool folder = row.Node.IsFolder;
  const float h = RowHeight(index);
  const float f = FontSizeFor(folder);
  const KolvuUiPalette& palette = KolvuUiStyleProvider::Current();
  eng::RectTransform* rect = slot.rect.get();
  eng::GameObject* object = rect->gameObject();
  object->SetName("TreeRow_" + row.Node.Name);
  object->SetActive(true);
  rect->SetSizeDelta({0, h});
  rect->SetAnchoredPosition({0, -tops[static_cast<size_t>(index)]});

  const bool selected = selectedPath && *selectedPath == row.Node.FullPath;
  eng::Color fill = selected ? palette.FieldBorder : palette.FieldBackground;
  fill.a = selected ? 0.65f : 1;
  KolvuUgUiStyles::ApplySolidFill(slot.image, fill);
  slot.interaction->Node = row.Node;
  slot.interaction->HasNode = true;
  slot.interaction->Host = DragHost;
  slot.drop->TargetKind = folder ? UserGamesTransferTargetKind::Folder : UserGamesTransferTargetKind::StorageFile;
  // For a file row this is the path of the file itself.
  slot.drop->FolderPath = row.Node.FullPath;
  slot.drop->Host = DragHost;
  slot.drop->HasRestColor = true;
  slot.drop->RestColor = fill;

  const float indent = static_cast<float>(row.Depth) * DepthIndent + kLabelLeftGap;
  // The button's width is kept free even on rows without a button, so names at one depth line up.
  // At depth 2 with a height of 40, the indent is 2 * 16 + 8 = 40 and the label's box starts at
  // 80.
  kolvu_detail::Stretch(slot.labelRect, indent + h, kLabelRightInset, LabelVerticalInset, LabelVerticalInset);
  slot.label->SetText(LabelFor(index));
  slot.label->SetFontStyle(folder ? eng::FontStyle::Bold : eng::FontStyle::Normal);
  slot.label->SetAutoSize(false);
  slot.label->SetFontSize(f);
  slot.label->SetColor(palette.BodyText);

  eng::GameObject* expand = slot.expandRect->gameObject();
  expand->SetActive(row.CanExpand);
  if (row.CanExpand) {
    slot.expandRect->SetAnchorMin({0, 0});
    slot.expandRect->SetAnchorMax({0, 1});
    slot.expandRect->SetPivot({0, 0.5f});
    slot.expandRect->SetSizeDelta({h, 0});
    slot.expandRect->SetAnchoredPosition({indent, 0});
    KolvuUgUiStyles::ApplySolidFill(slot.expandImage, palette.FieldBorder);
    slot.expandText->SetText(row.IsExpanded ? "\u2212" : "+");
    slot.expandText->SetFontStyle(eng::FontStyle::Bold);
    slot.expandText->SetAutoSize(false);
    slot.expandText->SetFontSize(f);
    slot.expandText->SetColor(palette.BodyText);
  }
}

void UserGamesTreeListView::Toggle(int index) {
  if (index < 0 || index >= static_cast<int>(rows.size()) || !currentStore) return;
  TreeFlatRow& row = rows[static_cast<size_t>(index)];
  if (!row.CanExpand) return;
  // A copy, because inserting rows may move them in memory and the signal at the end still needs
  // the node.
  const NodeInfo node = row.Node;
  const auto begin = rows.begin() + index + 1;
  if (row.IsExpanded) {
    // Only this folder leaves the set. Open folders below it stay in, so they come back open when
    // it is expanded again.
    expandedFolders.erase(node.FullPath);
    row.IsExpanded = false;
    // The subtree ends at the next row that is no deeper than the folder. With depths 0, 1, 2, 2,
    // 1, closing row 1 removes rows 2 and 3.
    const auto end = std::find_if(begin, rows.end(), [&](const TreeFlatRow& r) { return r.Depth <= row.Depth; });
    // Must run before the rows are erased, since the end position is an iterator into them.
    labels.erase(labels.begin() + index + 1, labels.begin() + (end - rows.begin()));
    rows.erase(begin, end);
  } else {
    expandedFolders.insert(node.FullPath);
    row.IsExpanded = true;
    std::vector<TreeFlatRow> children;
    UserGamesTreeFlatRows::AppendChildren(*currentStore, node.FullPath, row.Depth + 1, &expandedFolders, children);
    labels.insert(labels.begin() + index + 1, children.size(), RowLabel{});
    rows.insert(begin, std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
  }
  RecomputeOffsets();
  for (Slot* slot : slots)
    if (slot->index >= index) slot->index = -1;
  RefreshVisibleRows();
  // Sent last, when rows, offsets and drawn slots agree again, so a listener can query the view or
  // rebuild it.
  ExpandToggled.Emit(node);
}

void UserGamesTreeListView::SelectRow(int index) {
  // Copied because a listener may rebuild the list during the signal. For the same reason the row
  // is looked up again by path afterwards, and a row that has vanished gives -1, which
  // ScrollRowIntoView ignores.
  const NodeInfo node = rows[static_cast<size_t>(index)].Node;
  selectedPath = node.FullPath;
  SelectionChanged.Emit(node);
  ScrollRowIntoView(IndexOf(node.FullPath));
  for (Slot* slot : slots) slot->index = -1;
  RefreshVisibleRows();
}

void UserGamesTreeListView::ScrollToTop() {
  if (eng::RectTransform* c = content.get()) c->SetAnchoredPosition({c->anchoredPosition().x, 0});
  if (eng::ScrollRect* scroll = scrollRect.get()) scroll->StopMovement();
  RefreshVisibleRows();
}

void UserGamesTreeListView::ScrollRowIntoView(int index) {
  eng::RectTransform* c = content.get();
  eng::ScrollRect* scroll = scrollRect.get();
  if (!c || !scroll || index < 0 || index >= static_cast<int>(rows.size())) return;
  const eng::RectTransform* view = scroll->viewport() ? scroll->viewport() : eng::RectTransform::Of(scroll->gameObject());
  const float viewHeight = view ? view->rect().height : 0;
  if (viewHeight <= 0) return;
  float y = c->anchoredPosition().y;
  const float top = RowTop(index), bottom = top + RowHeight(index);
  // Moves only if an edge is out of view, leaving the end padding as a margin. A row from 200 to
  // 240 in a viewport of 150 at position 0 gives 240 + 12 - 150 = 102. The bottom is checked
  // second, so it wins for a row taller than the viewport.
  if (top - ScrollEndPadding < y) y = top - ScrollEndPadding;
  if (bottom + ScrollEndPadding > y + viewHeight) y = bottom + ScrollEndPadding - viewHeight;
  y = std::clamp(y, 0.0f, std::max(0.0f, ContentHeight() - viewHeight));
  scroll->StopMovement();
  c->SetAnchoredPosition({c->anchoredPosition().x, y});
}

// Returns true only if the key changed something, so the caller can tell an unused key apart.
bool UserGamesTreeListView::TryHandleDirectionalKey(eng::KeyCode key) {
  if (!currentStore || rows.empty()) return false;
  const int sel = selectedPath ? IndexOf(*selectedPath) : -1;
  // With nothing selected, or the selected entry hidden in a closed folder, Down, Left and Right
  // act from the first row, so Down selects row 1, while Up does nothing.
  const int i = std::max(sel, 0);
  const int last = static_cast<int>(rows.size()) - 1;
  switch (key) {
    case eng::KeyCode::UpArrow:
      if (sel <= 0) return false;
      SelectRow(sel - 1);
      return true;
    case eng::KeyCode::DownArrow:
      if (i >= last) return false;
      SelectRow(i + 1);
      return true;
    case eng::KeyCode::RightArrow:
      if (!rows[static_cast<size_t>(i)].CanExpand || rows[static_cast<size_t>(i)].IsExpanded) return false;
      Toggle(i);
      return true;
    case eng::KeyCode::LeftArrow:
      if (!rows[static_cast<size_t>(i)].CanExpand || !rows[static_cast<size_t>(i)].IsExpanded) return false;
      Toggle(i);
      return true;
    default: return false;
  }
}

}  // namespace qm
