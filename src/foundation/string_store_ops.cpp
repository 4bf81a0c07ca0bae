/*
 * Resolves '/'-separated paths against a store passed in by the caller and queries or changes the
 * tree there; nothing is kept between calls. Two walks do the work. FindNode yields the node
 * itself, which is enough for queries and for a move's destination, while Locate yields the parent
 * and the index, because removing an entry means editing the child list that owns it. Delete,
 * Rename and Move first turn away the protected root, then locate the entry, and edit only at the
 * end. They report refusal by returning false, whereas CreateFolder, and EnsureProtectedRoot
 * through it, throws.
 */
#include "src/foundation/string_store_ops.h"

#include <algorithm>
#include <stdexcept>

#include "src/foundation/unicode_text.h"

namespace qm {

namespace {

// The entry at the path (the root for a path without segments), of either kind; null when missing.
template <class Store>
auto FindNode(Store& store, std::string_view path) -> decltype(&store.Root) {
  decltype(&store.Root) current = &store.Root;
  // The kind of the entries passed on the way is not checked; a path through a file ends in null
  // because the file has no child of the next name.
  for (std::string_view segment : StringStore::SplitPath(path)) {
    current = current->FindChild(segment);
    if (!current) return nullptr;
  }
  return current;
}

// An entry addressed for Delete, Rename and Move: its parent folder and its place there.
struct Located {
  // Valid only until the parent's child list changes: an insertion or removal can make the index
  // name another entry.
  StringStoreNode* parent = nullptr;
  std::size_t index = 0;
  StringStoreNode& node() const { return *parent->Children[index]; }
};

// Walks the folders of every segment but the last, then takes the first child named by the last
// segment, of either kind. None for a path without segments or a missing step.
std::optional<Located> Locate(StringStore& store, std::string_view path) {
  const auto segments = StringStore::SplitPath(path);
  if (segments.empty()) return std::nullopt;
  StringStoreNode* parent = &store.Root;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    parent = parent->FindChild(segments[i], true);
    if (!parent) return std::nullopt;
  }
  for (std::size_t i = 0; i < parent->Children.size(); ++i) {
    if (parent->Children[i]->HasName(segments.back())) return Located{parent, i};
  }
  return std::nullopt;
}

// Compares addresses rather than names, so equally named folders elsewhere in the tree do not
// count.
bool IsDescendantOrSelf(const StringStoreNode& ancestor, const StringStoreNode& candidate) {
  if (&ancestor == &candidate) return true;
  return std::any_of(ancestor.Children.begin(), ancestor.Children.end(),
                     [&](const auto& child) { return IsDescendantOrSelf(*child, candidate); });
}

}  // namespace

std::string StringStoreOps::GetImportFolderPath() { return CombinePath(PROTECTED_ROOT, IMPORT_FOLDER); }

bool StringStoreOps::EnsureProtectedRoot(StringStore& store) {
  const StringStoreNode* existing = FindNode(store, PROTECTED_ROOT);
  if (existing && existing->IsFolder) return false;
  CreateFolder(store, PROTECTED_ROOT);
  return true;
}

bool StringStoreOps::IsProtectedRoot(std::string_view path) {
  const auto segments = StringStore::SplitPath(path);
  return segments.size() == 1 && segments[0] == PROTECTED_ROOT;
}

bool StringStoreOps::Exists(const StringStore& store, std::string_view path) { return FindNode(store, path) != nullptr; }

bool StringStoreOps::IsFolder(const StringStore& store, std::string_view path) {
  const StringStoreNode* node = FindNode(store, path);
  return node && node->IsFolder;
}

bool StringStoreOps::IsFile(const StringStore& store, std::string_view path) {
  const StringStoreNode* node = FindNode(store, path);
  return node && !node->IsFolder;
}

std::string StringStoreOps::CombinePath(std::string_view parent, std::string_view name) {
  // Only a parent that is empty from the start gives the bare name; "/" with "x" gives "/x", which
  // splits into the same single segment.
  if (parent.empty()) return std::string(name);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  return std::string(parent) + "/" + std::string(name);
}

void StringStoreOps::CreateFolder(StringStore& store, std::string_view path) {
  if (path.empty()) throw std::invalid_argument("path is empty");
  StringStoreValidator::EnsureWithinDepthLimit(path);
  const auto segments = StringStore::SplitPath(path);
  if (segments.empty()) throw std::invalid_argument("path is empty");
  StringStoreNode* current = &store.Root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    StringStoreNode* next = current->FindChild(segments[i]);
    if (!next) {
      // A folder added here is empty, so every later segment is missing too. A file can therefore
      // only be met before the first addition, and the throw below never leaves half a chain
      // behind.
      next = &current->AddChild(std::string(segments[i]), true);
    } else if (!next->IsFolder) {
      // Rebuilt from the segments, so "/a//b" is reported as "a/b".
      std::string filePath;
      for (std::size_t j = 0; j <= i; ++j) filePath = CombinePath(filePath, segments[j]);
      throw std::logic_error("Cannot create folder; a file already exists at: " + filePath);
    }
    current = next;
  }
}

std::vector<StringStoreOps::NodeInfo> StringStoreOps::List(const StringStore& store, std::string_view path) {
  const StringStoreNode* folder = FindNode(store, path);
  if (!folder || !folder->IsFolder) return {};
  // Sorts plain pointers, which leaves the stored order of the children untouched.
  std::vector<const StringStoreNode*> children;
  for (const auto& child : folder->Children) children.push_back(child.get());
  std::stable_sort(children.begin(), children.end(), [](const StringStoreNode* a, const StringStoreNode* b) {
    if (a->IsFolder != b->IsFolder) return a->IsFolder;
    return UnicodeText::CompareOrdinalIgnoreCase(a->Name.value_or(""), b->Name.value_or("")) < 0;
  });
  std::vector<NodeInfo> rows;
  rows.reserve(children.size());
  for (const StringStoreNode* child : children) {
    const std::string name = child->Name.value_or("");
    rows.emplace_back(name, child->IsFolder, CombinePath(path, name));
  }
  return rows;
}

bool StringStoreOps::Delete(StringStore& store, std::string_view path) {
  if (IsProtectedRoot(path)) return false;
  const auto entry = Locate(store, path);
  if (!entry) return false;
  // Erasing the owning pointer destroys the entry with its whole subtree.
  entry->parent->Children.erase(entry->parent->Children.begin() + static_cast<std::ptrdiff_t>(entry->index));
  return true;
}

bool StringStoreOps::Rename(StringStore& store, std::string_view oldPath, std::string_view newName) {
  if (newName.empty() || newName.find('/') != std::string_view::npos || IsProtectedRoot(oldPath)) return false;
  const auto entry = Locate(store, oldPath);
  if (!entry) return false;
  // Must come before the clash test, which would otherwise find the entry itself and refuse an
  // unchanged name.
  if (entry->node().HasName(newName)) return true;
  if (entry->parent->FindChild(newName)) return false;
  entry->node().Name = std::string(newName);
  return true;
}

bool StringStoreOps::Move(StringStore& store, std::string_view srcPath, std::string_view destFolderPath) {
  if (IsProtectedRoot(srcPath)) return false;
  const auto source = Locate(store, srcPath);
  if (!source) return false;
  StringStoreNode* dest = FindNode(store, destFolderPath);
  if (!dest || !dest->IsFolder) return false;
  // Also has to precede the clash test, since the entry's own name is already in this folder. The
  // entry keeps its position.
  if (dest == source->parent) return true;
  const StringStoreNode& node = source->node();
  // A folder placed inside its own subtree would be owned by its own descendant and cut off from
  // the root.
  if (node.IsFolder && IsDescendantOrSelf(node, *dest)) return false;
  if (StringStoreValidator::WouldExceedDepthAfterMove(destFolderPath, node, StringStoreLimits::MaxPathDepth)) {
    return false;
  }
  if (node.Name && dest->FindChild(*node.Name)) return false;
  auto& siblings = source->parent->Children;
  // Ownership is taken out before the erase, which would otherwise destroy the node. The erase
  // shifts only the owning pointers, so `dest` stays valid even when it is a later sibling of the
  // source.
  auto moved = std::move(siblings[source->index]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(source->index));
  dest->Children.push_back(std::move(moved));
  return true;
}

}  // namespace qm
