#pragma once

// Path operations on the saved-games tree for the library panel. They keep the tree's rules: the
// protected folder "Tavrimel" stays, names are unique among siblings, no folder goes into itself
// and nothing ends deeper than StringStoreLimits::MaxPathDepth. Every check runs before the tree is
// touched, so a refused call changes nothing. Persisting the tree is the caller's business.

#include <string>
#include <string_view>
#include <vector>

#include "src/foundation/string_store.h"

namespace qm {

class StringStoreOps {
 public:
  static constexpr std::string_view PROTECTED_ROOT = "Tavrimel";
  static constexpr std::string_view IMPORT_FOLDER = "import";

  struct NodeInfo {
    NodeInfo(std::string name, bool isFolder, std::string fullPath)
        : Name(std::move(name)), IsFolder(isFolder), FullPath(std::move(fullPath)) {}
    std::string Name;
    bool IsFolder;
    std::string FullPath;
    friend bool operator==(const NodeInfo&, const NodeInfo&) = default;
  };

  // "Tavrimel/import".
  static std::string GetImportFolderPath();

  // Creates the folder "Tavrimel" under the root when no folder of that name is there; true when it
  // did. A file named "Tavrimel" in the way makes CreateFolder throw.
  static bool EnsureProtectedRoot(StringStore& store);
  // Exactly one segment, "Tavrimel" (case-sensitive).
  static bool IsProtectedRoot(std::string_view path);

  static bool Exists(const StringStore& store, std::string_view path);
  // The empty path is the root, a folder.
  static bool IsFolder(const StringStore& store, std::string_view path);
  static bool IsFile(const StringStore& store, std::string_view path);

  // `name` for an empty parent, else the parent without trailing '/' + "/" + name.
  static std::string CombinePath(std::string_view parent, std::string_view name);

  // Creates every missing folder along the path. Throws std::invalid_argument "path is empty" for a
  // path without segments, std::logic_error for a path deeper than the limit or for a file in the
  // way ("Cannot create folder; a file already exists at: <path of the file>").
  static void CreateFolder(StringStore& store, std::string_view path);

  // The children of the folder at the path, folders first, each group by name ignoring case (ties
  // keep their order); empty for a missing entry or a file.
  static std::vector<NodeInfo> List(const StringStore& store, std::string_view path);

  // Each returns false, changing nothing, when it refuses.
  static bool Delete(StringStore& store, std::string_view path);
  static bool Rename(StringStore& store, std::string_view oldPath, std::string_view newName);
  // Appends the entry at the end of the destination folder's children (the root for an empty path).
  static bool Move(StringStore& store, std::string_view srcPath, std::string_view destFolderPath);
};

}  // namespace qm
