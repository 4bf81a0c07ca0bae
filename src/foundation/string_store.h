#pragma once

// The saved-games tree: named folders and text files addressed by '/'-separated paths, and its
// JSON form under the preference key "USER_GAMES".
//
// Each node owns its children, so a node sits in exactly one child list and can never be its own
// ancestor; the walks below need no cycle detection.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct StringStoreNode {
  StringStoreNode() = default;
  StringStoreNode(std::optional<std::string> name, bool isFolder) : Name(std::move(name)), IsFolder(isFolder) {}

  std::optional<std::string> Name;
  bool IsFolder = false;
  std::optional<std::string> Content;
  std::vector<std::unique_ptr<StringStoreNode>> Children;

  // Appends a new child and returns it.
  StringStoreNode& AddChild(std::string name, bool isFolder);
  // The first child with exactly this name (of either kind), or null.
  StringStoreNode* FindChild(std::string_view name) const;
  // The first child of the given kind with exactly this name, or null.
  StringStoreNode* FindChild(std::string_view name, bool isFolder) const;
  bool HasName(std::string_view name) const { return Name && *Name == name; }
};

class StringStore {
 public:
  StringStore() : Root("root", true) {}

  // Path segments: split at '/', empty segments dropped ("/a//b/" is a, b; "" is the root).
  static std::vector<std::string_view> SplitPath(std::string_view path);

  // Stores `content` as the file at `path`, creating missing folders on the way. An empty path does
  // nothing. Throws std::logic_error for a path deeper than StringStoreLimits::MaxPathDepth.
  void Save(std::string_view path, std::string content);
  // The content of the file at `path`; none for a folder, a missing entry or an empty path.
  std::optional<std::string> Load(std::string_view path) const;

  StringStoreNode Root;
};

struct StringStoreLimits {
  static constexpr int32_t MaxPathDepth = 20;
  static constexpr int32_t MaxJsonNestingDepth = 76;
  static constexpr int32_t MaxTreeVisitCount = 10000;
  static constexpr int32_t MaxJsonTokenReads = 500000;
};

// A tree text or a tree that cannot be accepted.
class StringStoreLoadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StringStoreValidator {
 public:
  struct Report {
    int32_t MaxDepth = 0;
    int32_t NodeCount = 0;  // visits, root included, also those refused at the visit limit
    int32_t FileCount = 0;
    bool ExceedsDepthLimit = false;
    bool ExceedsVisitLimit = false;
  };

  // Walks the whole tree without throwing; stops entering nodes past the visit limit.
  static Report Validate(const StringStore& store, int32_t maxAllowedDepth);
  // The same walk with the path depth limit; throws StringStoreLoadException at the first problem.
  static void EnsureLoadableOrThrow(const StringStore& store);

  static int32_t GetPathDepth(std::string_view path);
  // Throws std::logic_error "Path exceeds maximum nesting depth of 20: <path>" beyond the limit.
  static void EnsureWithinDepthLimit(std::string_view path);
  // 1 for a node without children, else 1 + the deepest child's depth.
  static int32_t GetSubtreeDepth(const StringStoreNode& node);
  static bool WouldExceedDepthAfterMove(std::string_view destFolderPath, const StringStoreNode& source, int32_t maxDepth);
};

class StringStoreJson {
 public:
  // Compact JSON {"Root": node}; node keys in the order Name, IsFolder, Content, Children.
  static std::string ToJson(const StringStore& store);

  // Reads `json` into a new tree and, when every check passes, replaces `store.Root` with it. On
  // refusal returns false with the reason in `error` and leaves `store` as it was. Empty or blank
  // text is accepted and changes nothing. Keys are matched exactly; unknown keys, null values and
  // null entries of "Children" are skipped; a known key with a value of another type, text after
  // the top object and text longer than MyJsonUtil::MaxTextBytes refuse the whole text. Entries no
  // path can reach (no name, an empty one, one holding '/', or a sibling's name) are renamed on
  // reading ("a/b" becomes "a_b", the empty name "unnamed", a second "x" "x (2)"), with one warning.
  static bool TryPopulateFromJson(std::string_view json, StringStore& store, std::string& error);

  // The cheap check run first: the trimmed text begins with '{' and its brackets balance.
  static bool TryValidateJsonStructure(std::string_view json, std::string& error);

  // Deepest bracket nesting outside strings, and the index (UTF-16 units) of the first bracket that
  // goes deeper than MaxJsonNestingDepth, or -1.
  static int32_t MeasureMaxJsonBracketNestingDepth(std::string_view json, int32_t& firstExceededIndex);
};

}  // namespace qm
