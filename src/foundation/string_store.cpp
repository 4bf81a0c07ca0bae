/*
 * Keeps texts in a tree of folders and files addressed by '/'-separated paths, and converts that
 * tree to and from JSON. Saving and loading walk the tree segment by segment; the validator
 * measures depth with the same path splitting, so both agree on what a level is. Reading JSON goes
 * through cheap text scans, then a parser that builds a separate tree, then name repair, then
 * validation, and only then replaces the caller's tree. That order matters: the scans bound the
 * nesting before the recursive steps run, and a rejected text leaves the store as it was.
 */
#include "src/foundation/string_store.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/text_util.h"

namespace qm {

// ---- nodes and paths ----

StringStoreNode& StringStoreNode::AddChild(std::string name, bool isFolder) {
  // No check for an existing child of that name is made here; Save looks for one first. Nodes are
  // held by unique_ptr, so the returned reference stays valid when the vector grows.
  Children.push_back(std::make_unique<StringStoreNode>(std::move(name), isFolder));
  return *Children.back();
}

// Returns the first match in child order, whether file or folder. The node remains owned by this
// one, so the pointer must not outlive it.
StringStoreNode* StringStoreNode::FindChild(std::string_view name) const {
  for (const auto& child : Children) {
    if (child->HasName(name)) return child.get();
  }
  return nullptr;
}

StringStoreNode* StringStoreNode::FindChild(std::string_view name, bool isFolder) const {
  for (const auto& child : Children) {
    if (child->IsFolder == isFolder && child->HasName(name)) return child.get();
  }
  return nullptr;
}

// The segments are views into the caller's text, which must outlive them. Empty segments are
// dropped: "/a//b" gives "a" and "b", and "/" gives none.
std::vector<std::string_view> StringStore::SplitPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Without a further slash, find returns npos and the minimum turns it into the end of the
    // text; `start` then becomes size + 1, which ends the loop.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return segments;
}

void StringStore::Save(std::string_view path, std::string content) {
  if (path.empty()) return;
  // Checked before any folder is created, so a path that is too deep throws std::logic_error and
  // leaves the tree unchanged.
  StringStoreValidator::EnsureWithinDepthLimit(path);
  const auto segments = SplitPath(path);
  if (segments.empty()) return;
  StringStoreNode* current = &Root;
  // Walks all segments but the last and creates the folders that are missing. For "a/b/c" it
  // handles "a" and "b", leaving "c" as the file.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    StringStoreNode* folder = current->FindChild(segments[i], true);
    current = folder ? folder : &current->AddChild(std::string(segments[i]), true);
  }
  // Asks for a file explicitly, so a folder of the same name is neither matched nor given content.
  StringStoreNode* file = current->FindChild(segments.back(), false);
  if (!file) file = &current->AddChild(std::string(segments.back()), false);
  file->Content = std::move(content);
}

std::optional<std::string> StringStore::Load(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  const StringStoreNode* current = &Root;
  for (std::string_view segment : SplitPath(path)) {
    current = current->FindChild(segment);
    if (!current) return std::nullopt;
  }
  // A folder has no text to return. A path of slashes only has no segments, so it ends on Root and
  // is judged here as well.
  if (current->IsFolder) return std::nullopt;
  return current->Content;
}

// ---- validation ----

namespace {

// Depth-first walk behind both validator entry points. With `raise` set the first broken limit
// throws; otherwise it is noted in the report and the walk goes on as far as the visit limit
// allows.
struct Walk {
  int32_t maxAllowedDepth;
  bool raise;
  StringStoreValidator::Report report;

  void Visit(const StringStoreNode& node, const std::string& walkPath) {
    // The node is counted before the test, so the root is number 1. Past the limit a node's
    // children are not entered, but its remaining siblings are still counted, so NodeCount can end
    // above the limit without being the full size of the tree.
    if (++report.NodeCount > StringStoreLimits::MaxTreeVisitCount) {
      report.ExceedsVisitLimit = true;
      if (raise) {
        throw StringStoreLoadException("USER_GAMES tree walk exceeded visit limit " +
                                       std::to_string(StringStoreLimits::MaxTreeVisitCount) + " at path '" +
                                       walkPath + "'.");
      }
      return;
    }
    const int32_t depth = StringStoreValidator::GetPathDepth(walkPath);
    report.MaxDepth = std::max(report.MaxDepth, depth);
    // Without `raise` the walk continues below a node that is too deep, so MaxDepth shows how deep
    // the visited part really goes and not just the first excess.
    if (depth > maxAllowedDepth) {
      report.ExceedsDepthLimit = true;
      if (raise) {
        throw StringStoreLoadException("USER_GAMES tree nesting depth " + std::to_string(depth) + " exceeds limit " +
                                       std::to_string(maxAllowedDepth) + " at path '" + walkPath + "'.");
      }
    }
    if (!node.IsFolder) ++report.FileCount;
    for (const auto& child : node.Children) {
      const std::string name = child->Name.value_or("");
      Visit(*child, walkPath.empty() ? name : walkPath + "/" + name);
    }
  }
};

}  // namespace

StringStoreValidator::Report StringStoreValidator::Validate(const StringStore& store, int32_t maxAllowedDepth) {
  // Broken limits show up as flags in the report, not as exceptions, which suits callers that want
  // to inspect a tree.
  Walk walk{maxAllowedDepth, false, {}};
  walk.Visit(store.Root, "");
  return walk.report;
}

void StringStoreValidator::EnsureLoadableOrThrow(const StringStore& store) {
  Walk walk{StringStoreLimits::MaxPathDepth, true, {}};
  walk.Visit(store.Root, "");
}

int32_t StringStoreValidator::GetPathDepth(std::string_view path) {
  return static_cast<int32_t>(StringStore::SplitPath(path).size());
}

void StringStoreValidator::EnsureWithinDepthLimit(std::string_view path) {
  if (GetPathDepth(path) > StringStoreLimits::MaxPathDepth) {
    throw std::logic_error("Path exceeds maximum nesting depth of " + std::to_string(StringStoreLimits::MaxPathDepth) +
                           ": " + std::string(path));
  }
}

int32_t StringStoreValidator::GetSubtreeDepth(const StringStoreNode& node) {
  // A node without children has depth 1, and each level above adds one: a folder holding one file
  // gives 2.
  int32_t deepestChild = 0;
  for (const auto& child : node.Children) deepestChild = std::max(deepestChild, GetSubtreeDepth(*child));
  return 1 + deepestChild;
}

bool StringStoreValidator::WouldExceedDepthAfterMove(std::string_view destFolderPath, const StringStoreNode& source,
                                                     int32_t maxDepth) {
  // Adds the levels above the new place to those the source brings along. Moving a folder with one
  // file into "a/b" gives 2 + 2 = 4, which exceeds a maxDepth of 3 but not of 4. Nothing is moved
  // here.
  return GetPathDepth(destFolderPath) + GetSubtreeDepth(source) > maxDepth;
}

// ---- JSON writer ----

namespace {

void AppendJsonString(std::string& out, const std::string& text) {
  // Invalid UTF-8 is written as U+FFFD rather than failing the whole save.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendNode(std::string& out, const StringStoreNode& node) {
  out += '{';
  // A missing name or content is left out instead of written as "", so the reader can tell an
  // absent value from an empty one.
  if (node.Name) {
    out += "\"Name\":";
    AppendJsonString(out, *node.Name);
    out += ',';
  }
  // IsFolder is written for every node, which is why the members after it can start with a comma
  // unconditionally.
  out += node.IsFolder ? "\"IsFolder\":true" : "\"IsFolder\":false";
  if (node.Content) {
    out += ",\"Content\":";
    AppendJsonString(out, *node.Content);
  }
  out += ",\"Children\":[";
  for (std::size_t i = 0; i < node.Children.size(); ++i) {
    if (i > 0) out += ',';
    AppendNode(out, *node.Children[i]);
  }
  out += "]}";
}

}  // namespace

std::string StringStoreJson::ToJson(const StringStore& store) {
  std::string out = "{\"Root\":";
  AppendNode(out, store.Root);
  out += '}';
  return out;
}

// ---- JSON reader ----

namespace {

// Visits every bracket outside strings with its index in UTF-16 units; strings and escapes are
// skipped the same way by both scans. `onBracket` returns false to stop.
template <class F>
void ScanBrackets(std::string_view text, F&& onBracket) {
  // These three values are the whole state of the scan. The index counts UTF-16 units, so a
  // bracket after one two-byte character has index 1, and after one four-byte character index 2.
  bool inString = false;
  bool escaped = false;
  int32_t units = 0;
  for (const char ch : text) {
    // Plain char may be signed, and then the comparison with 0xF0 below could never hold for a
    // lead byte.
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte & 0xC0) == 0x80) continue;  // continuation bytes belong to the character before
    const int32_t index = units;
    units += byte >= 0xF0 ? 2 : 1;  // four-byte characters take two UTF-16 units
    if (escaped) {
      escaped = false;
    } else if (inString) {
      if (ch == '"') inString = false;
      escaped = ch == '\\';
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[' || ch == '}' || ch == ']') {
      if (!onBracket(ch == '{' || ch == '[', index)) return;
    }
  }
}

std::string NestingMessage(std::string_view json, std::string_view phase, int32_t maximum, int32_t index) {
  std::string message = "USER_GAMES JSON " + std::string(phase) + " rejected bracket nesting depth " +
                        std::to_string(maximum) + " (limit " + std::to_string(StringStoreLimits::MaxJsonNestingDepth) +
                        ")";
  const std::size_t length = Utf16Length(json);
  if (index >= 0) {
    // The excerpt starts up to 40 units before the offending bracket: index 100 starts it at 60,
    // index 25 at 0.
    const std::size_t start = index > 40 ? static_cast<std::size_t>(index) - 40 : 0;
    // The start is in UTF-16 units but substr needs bytes, so the byte length of the text before
    // it serves as the offset.
    const std::string_view rest = json.substr(TruncateToUtf16Units(json, start).size());
    const std::string_view excerpt = TruncateToUtf16Units(rest, 120);
    const bool cut = excerpt.size() < rest.size();
    message += " near char " + std::to_string(index) + ": '" + std::string(excerpt) + (cut ? "..." : "") + "'";
  }
  message += ". JSON length=" + std::to_string(length) + ".";
  message += " JSON preview: " + std::string(TruncateToUtf16Units(json, 240)) + (length > 240 ? "..." : "");
  return message;
}

// SAX reader that builds the tree directly, counting every token it reads and refusing a text that
// reads too many tokens or nests too deep, with the position of the offending token.
class GuardedTreeReader {
 public:
  explicit GuardedTreeReader(StringStoreNode& root) : root_(root) {}

  const std::string& Error() const { return error_; }

  bool null() { return Token(Read::Element) && Value(Kind::Null); }
  bool boolean(bool value) { return Token(Read::Element) && Value(Kind::Bool, value); }
  bool number_integer(nlohmann::json::number_integer_t) { return Token(Read::Element) && Value(Kind::Other); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return Token(Read::Element) && Value(Kind::Other); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) {
    return Token(Read::Element) && Value(Kind::Other);
  }
  bool string(std::string& value) { return Token(Read::Element) && Value(Kind::String, false, &value); }
  bool binary(nlohmann::json::binary_t&) { return Token(Read::Element) && Value(Kind::Other); }

  bool start_object(std::size_t) {
    if (!Token(Read::Element)) return false;
    Frame frame(Frame::Skip, false);
    // The parent frame decides what the new object is: the outermost one, a child node, the root
    // node, or something to pass over. Objects inside a skipped one are skipped too, so unknown
    // members never reach a node.
    if (frames_.empty()) {
      frame.type = Frame::Top;
    } else if (const Frame& parent = frames_.back(); parent.type == Frame::Children) {
      // The node joins the tree before its members are read. The frame may keep its raw pointer
      // because later siblings move only the owning pointers, not the node.
      parent.node->Children.push_back(std::make_unique<StringStoreNode>());
      frame = Frame(Frame::Node, false, parent.node->Children.back().get());
    } else if (parent.type == Frame::Top && parent.key == "Root") {
      frame = Frame(Frame::Node, false, &root_);
    } else if (parent.type == Frame::Node && IsNodeKey(parent.key)) {
      return Fail(WrongType(parent.key));
    }
    frames_.push_back(std::move(frame));
    return true;
  }

  bool start_array(std::size_t) {
    if (!Token(Read::Element)) return false;
    Frame frame(Frame::Skip, true);
    if (!frames_.empty()) {
      const Frame& parent = frames_.back();
      // Only "Children" of a node opens an array that yields nodes; its frame carries the parent
      // node, to which start_object appends. Arrays under unknown keys are skipped.
      if (parent.type == Frame::Node && parent.key == "Children") {
        frame = Frame(Frame::Children, true, parent.node);
      } else if (parent.type == Frame::Node && IsNodeKey(parent.key)) {
        return Fail(WrongType(parent.key));
      } else if (parent.type == Frame::Children || (parent.type == Frame::Top && parent.key == "Root")) {
        return Fail(WrongType(ExpectedObjectKey(parent)));
      }
    }
    frames_.push_back(std::move(frame));
    return true;
  }

  bool end_object() { return Leave(); }
  bool end_array() { return Leave(); }

  bool key(std::string& name) {
    if (!Token(Read::Key)) return false;
    frames_.back().key = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // An error recorded earlier is more precise and is kept. Returning false ends the parse.
    if (error_.empty()) error_ = std::string("USER_GAMES JSON could not be parsed: ") + ex.what();
    return false;
  }

 private:
  enum class Kind { Null, Bool, String, Other };
  enum class Read { Element, Key, End };

  struct Frame {
    enum Type { Top, Node, Children, Skip };
    Frame(Type t, bool array, StringStoreNode* n = nullptr) : type(t), isArray(array), node(n) {}
    Type type;
    bool isArray;
    // In a Node frame this is the node being filled, in a Children frame the node that receives
    // the elements; in the other frames it is null.
    StringStoreNode* node;
    std::string key;     // member being read, in objects
    int64_t index = -1;  // element being read, in arrays
  };

  // "Children" counts here too: it may hold an array or null, nothing else.
  static bool IsNodeKey(const std::string& key) {
    return key == "Name" || key == "IsFolder" || key == "Content" || key == "Children";
  }
  static std::string ExpectedObjectKey(const Frame& frame) { return frame.type == Frame::Top ? "Root" : "Children[]"; }
  static std::string WrongType(const std::string& key) {
    if (key == "Name" || key == "Content") return "'" + key + "' must be a string";
    if (key == "IsFolder") return "'IsFolder' must be true or false";
    if (key == "Children") return "'Children' must be an array";
    return "'" + key + "' must be an object";
  }

  // Counts one token read and applies both guards; the depth is that of the token itself.
  bool Token(Read read) {
    // Advanced before the guards, so an error names the element just reached. The index starts at
    // -1, which makes the first element 0.
    if (read == Read::Element && !frames_.empty() && frames_.back().isArray) ++frames_.back().index;
    if (++tokens_ > StringStoreLimits::MaxJsonTokenReads) {
      return FailAt("USER_GAMES JSON exceeded token read limit " + std::to_string(StringStoreLimits::MaxJsonTokenReads));
    }
    // A closing bracket arrives while its own frame is still on the stack, so one is taken off: an
    // object opened under two frames has depth 2 at both its start and its end.
    const std::size_t depth = frames_.size() - (read == Read::End ? 1 : 0);
    if (depth > static_cast<std::size_t>(StringStoreLimits::MaxJsonNestingDepth)) {
      return FailAt("USER_GAMES JSON nesting depth " + std::to_string(depth) + " exceeds limit " +
                    std::to_string(StringStoreLimits::MaxJsonNestingDepth));
    }
    return true;
  }

  bool Value(Kind kind, bool flag = false, std::string* text = nullptr) {
    // Null is accepted for any member and leaves the field at its default. As an element of
    // "Children" it creates no node, although it still counts as a token and as an index.
    if (frames_.empty() || kind == Kind::Null) return true;
    const Frame& frame = frames_.back();
    if (frame.type == Frame::Children || (frame.type == Frame::Top && frame.key == "Root")) {
      return Fail(WrongType(ExpectedObjectKey(frame)));
    }
    // Scalars under unknown keys are ignored, so extra members do not make a text unreadable.
    if (frame.type != Frame::Node || !IsNodeKey(frame.key)) return true;
    StringStoreNode& node = *frame.node;
    if (frame.key == "IsFolder" && kind == Kind::Bool) {
      node.IsFolder = flag;
    } else if (frame.key == "Name" && kind == Kind::String) {
      node.Name = std::move(*text);
    } else if (frame.key == "Content" && kind == Kind::String) {
      node.Content = std::move(*text);
    } else {
      // Reached when a known key holds the wrong kind, such as a number for "Name" or a string for
      // "IsFolder"; the text is refused instead of converted.
      return Fail(WrongType(frame.key));
    }
    return true;
  }

  bool Leave() {
    // Must run before the pop: the depth calculation and the path in an error both need the frame
    // that is being closed.
    if (!Token(Read::End)) return false;
    frames_.pop_back();
    return true;
  }

  bool Fail(const std::string& reason) { return FailAt("USER_GAMES JSON has an invalid entry: " + reason); }
  bool FailAt(const std::string& reason) {
    // The path is taken from the frames as they stand now, and the false result makes the parser
    // stop.
    error_ = reason + " near path '" + Path() + "'.";
    return false;
  }

  // Member names joined by '.', array elements as [i]: Root.Children[3].Name.
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.isArray) {
        if (frame.index >= 0) path += "[" + std::to_string(frame.index) + "]";
      } else if (!frame.key.empty()) {
        path += (path.empty() ? "" : ".") + frame.key;
      }
    }
    return path;
  }

  StringStoreNode& root_;
  std::vector<Frame> frames_;
  int64_t tokens_ = 0;
  std::string error_;
};

// Gives every entry a name a path can reach: not empty, without '/', unique among its siblings.
// Names that already qualify keep it, the first of equal names included; the others are renamed,
// so no entry can stand for another and nothing becomes unreachable.
struct NameRepair {
  int count = 0;
  std::string first;
  std::vector<const std::string*> path;  // names of the folders above the one being repaired

  void Folder(StringStoreNode& folder) {
    // Files and folders share this set, so a file and a folder of the same name count as repeats.
    // All qualifying names are reserved before any renaming, so a generated name cannot displace
    // an entry that already owns it.
    std::set<std::string, std::less<>> taken;
    std::vector<StringStoreNode*> renamed;
    for (const auto& child : folder.Children) {
      if (IsAddressable(child->Name) && taken.insert(*child->Name).second) continue;
      renamed.push_back(child.get());
    }
    // Remembers the next number for each base name, so a long run of equal names does not try
    // every suffix from 2 again.
    std::map<std::string, int, std::less<>> nextSuffix;
    for (StringStoreNode* child : renamed) {
      std::string base = child->Name.value_or("");
      // A slash would split the name into two segments, so "x/y" becomes "x_y", or "x_y (2)" if a
      // sibling already has that name.
      std::replace(base.begin(), base.end(), '/', '_');
      if (base.empty()) base = "unnamed";
      std::string name = base;
      // With siblings "a", "a" and "a (2)", the second "a" finds "a" and "a (2)" taken and becomes
      // "a (3)"; a further "a" would start at 4.
      for (int& suffix = nextSuffix.try_emplace(base, 2).first->second; taken.contains(name); ++suffix) {
        name = base + " (" + std::to_string(suffix) + ")";
      }
      // Built before the name is overwritten, because the message quotes the old one.
      if (count++ == 0) first = "'" + child->Name.value_or("") + "' in '" + PathText() + "' is now '" + name + "'";
      child->Name = name;
      taken.insert(std::move(name));
    }
    // Descends only after all children have their final names. Each one has a name by now, so the
    // dereference is valid, and the stored pointers stay good because the recursion renames nodes
    // further down only.
    for (const auto& child : folder.Children) {
      path.push_back(&*child->Name);
      Folder(*child);
      path.pop_back();
    }
  }

  std::string PathText() const {
    std::string text;
    for (const std::string* name : path) text += (text.empty() ? "" : "/") + *name;
    return text;
  }

  static bool IsAddressable(const std::optional<std::string>& name) {
    return name && !name->empty() && name->find('/') == std::string::npos;
  }
};

}  // namespace

bool StringStoreJson::TryValidateJsonStructure(std::string_view json, std::string& error) {
  error.clear();
  // Positions reported by this method count from the first character that is not white space, not
  // from the start of `json`.
  const std::string_view trimmed = TrimWhiteSpace(json);
  if (trimmed.empty() || trimmed.front() != '{') {
    error = "USER_GAMES JSON is not a JSON object.";
    return false;
  }
  int32_t depth = 0;
  int32_t failedAt = -1;
  // Only the balance is checked, not the kind of bracket: "{]" passes here and is left to the
  // parser. A surplus closing bracket stops the scan, as in "{}}" at index 2.
  ScanBrackets(trimmed, [&](bool opening, int32_t index) {
    depth += opening ? 1 : -1;
    if (depth < 0) failedAt = index;
    return depth >= 0;
  });
  // Brackets left open have no single wrong position, so the last unit is reported: for {"a":[
  // that is 5.
  if (failedAt < 0 && depth != 0) failedAt = static_cast<int32_t>(Utf16Length(trimmed)) - 1;
  if (failedAt >= 0) {
    error = "USER_GAMES JSON is not valid JSON: unbalanced brackets near position " + std::to_string(failedAt) + ".";
    return false;
  }
  return true;
}

int32_t StringStoreJson::MeasureMaxJsonBracketNestingDepth(std::string_view json, int32_t& firstExceededIndex) {
  firstExceededIndex = -1;
  int32_t depth = 0;
  int32_t maximum = 0;
  ScanBrackets(json, [&](bool opening, int32_t index) {
    if (opening) {
      maximum = std::max(maximum, ++depth);
      // Only the first bracket beyond the limit is recorded, while the scan goes on to find the
      // true maximum. The index stays -1 if the limit is kept.
      if (depth > StringStoreLimits::MaxJsonNestingDepth && firstExceededIndex < 0) firstExceededIndex = index;
    } else if (depth > 0) {
      --depth;
    }
    return true;
  });
  return maximum;
}

bool StringStoreJson::TryPopulateFromJson(std::string_view json, StringStore& store, std::string& error) {
  error.clear();
  // The size is tested first, so an oversized text is not even scanned.
  if (json.size() > MyJsonUtil::MaxTextBytes) {
    error = "USER_GAMES JSON of " + std::to_string(json.size()) + " bytes exceeds the limit of " +
            std::to_string(MyJsonUtil::MaxTextBytes) + " bytes.";
    return false;
  }
  // Blank text counts as success and leaves the store's present tree in place; it does not empty
  // it.
  if (IsBlank(json)) return true;
  if (!TryValidateJsonStructure(json, error)) return false;

  int32_t exceededAt = -1;
  const int32_t nesting = MeasureMaxJsonBracketNestingDepth(json, exceededAt);
  // Has to come before the parse and the name repair, since the repair and the tree walk recurse
  // once for each level.
  if (nesting > StringStoreLimits::MaxJsonNestingDepth) {
    error = NestingMessage(json, "deserialize", nesting, exceededAt);
    return false;
  }

  // Filled apart from the caller's store, so a text that fails halfway leaves no partial tree
  // behind.
  StringStore parsed;
  GuardedTreeReader reader(parsed.Root);
  // The last argument makes the parser strict: text after the closing brace is an error.
  if (!nlohmann::json::sax_parse(json.begin(), json.end(), &reader, nlohmann::json::input_format_t::json, true)) {
    error = reader.Error().empty() ? "USER_GAMES JSON could not be parsed." : reader.Error();
    return false;
  }
  // Renamed before the walk, so the depth limit counts the names paths will use (an entry without a
  // name adds no path segment until it has one).
  NameRepair repair;
  repair.Folder(parsed.Root);
  try {
    StringStoreValidator::EnsureLoadableOrThrow(parsed);
  } catch (const StringStoreLoadException& ex) {
    error = ex.what();
    return false;
  }
  // Logged only once the tree has been accepted, so a refused text gives its error and no warning
  // about renames.
  if (repair.count > 0) {
    eng::Log::Warning("USER_GAMES: renamed " + std::to_string(repair.count) +
                      " entries that no path could reach (empty, holding '/' or repeating a sibling's name); first: " +
                      repair.first + ".");
  }
  // Replaces the whole tree without merging, so pointers to earlier child nodes are no longer
  // valid.
  store.Root = std::move(parsed.Root);
  return true;
}

}  // namespace qm
