/*
 * Turns tutorial JSON text into typed commands in two stages. Elements are first expanded as JSON
 * trees, where macro calls, loops and placeholders are resolved recursively until plain command
 * arrays are left; these are then checked and converted into command structs. ProgramReader holds
 * what one parse shares: the macro table, the dictionary, the budget and the command count. The
 * macro table has to be complete before the first expansion. Failures travel as exceptions, which
 * TryParse turns into an error text and a log entry, with an excerpt of the source for a JSON
 * syntax error.
 */
#include "src/tutorial/tutorial_program_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/text/html_color.h"
#include "engine/text/utf8.h"
#include "src/foundation/text_util.h"
#include "src/foundation/unicode_text.h"

namespace qm {
namespace {

using Items = std::span<const JsonValue>;

// Marked noreturn so that functions can end in a Fail and lines after a check can rely on it, such
// as reading an optional once its absence has failed.
[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument(message); }

std::string Index(std::size_t i) { return std::to_string(i); }

// Works on a node of any type: the element is read only once the node is known to be a non-empty
// array starting with a string.
bool IsCodeString(const JsonValue& node, std::string_view code) {
  return node.is_array() && !node.empty() && node[0].is_string() && node[0].get_ref<const std::string&>() == code;
}

// A call without a macro name does not count as one. It passes through expansion as a plain
// command and ParseCommand rejects it, so ExpandExemcrToJson can read the second element
// unchecked.
bool IsExemcr(const JsonValue& node) { return IsCodeString(node, TutorialCommandCodes::EXEMCR) && node.size() >= 2; }
bool IsForeach(const JsonValue& node) { return IsCodeString(node, TutorialCommandCodes::FOREACH); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return UnicodeText::CompareOrdinalIgnoreCase(a, b) == 0; }

bool IsMusicKind(std::string_view kind) {
  return EqualsIgnoreCase(kind, TutorialCommandCodes::MusicFanfare) ||
         EqualsIgnoreCase(kind, TutorialCommandCodes::MusicBackground);
}

// A view into the array, valid only while the array is neither changed nor destroyed. The start is
// clamped to the size, because subspan past the end is undefined: ["EXEMCR","A"] from 2 gives an
// empty view, a call without arguments.
Items Elements(const JsonValue& array, std::size_t from = 0) {
  const auto& items = array.get_ref<const JsonValue::array_t&>();
  return Items(items).subspan(std::min(from, items.size()));
}

// The white space an invariant integer may carry around it.
bool IsNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<int64_t> ParseInvariantInt64(std::string_view text) {
  while (!text.empty() && IsNumberBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsNumberBlank(text.back())) text.remove_suffix(1);
  // from_chars takes a minus but no plus, so one plus is removed by hand. The test below then
  // refuses a second sign: "+5" gives 5, while "++5" and "+-5" fail.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up and fit 64 bits, so "12x" and an overflowing number both give
  // no value.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Accepts numbers and numeric strings; booleans, null and containers fail with the label in the
// message.
int64_t ReadLongFlexible(const JsonValue& node, const std::string& label) {
  std::optional<int64_t> value;
  if (node.is_string()) {
    value = ParseInvariantInt64(node.get_ref<const std::string&>());
  } else if (node.is_number_integer()) {
    value = node.get<int64_t>();
  } else if (node.is_number_float()) {
    // A whole number written with a fraction or an exponent counts; any other fraction does not.
    const double d = node.get<double>();
    // 1.5e3 gives 1500 and 2.5 is refused. The upper bound is exclusive because 2^63 is a double
    // but not an int64_t, and casting it would be undefined.
    if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) value = static_cast<int64_t>(d);
  }
  if (!value) Fail(label + " must be a number.");
  return *value;
}

// Keeps the low 32 bits and never fails: 4294967297 becomes 1 and 3000000000 becomes -1294967296.
int32_t Narrow(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Null becomes the empty text, while booleans, arrays and objects fail.
std::string ReadValueAsString(const JsonValue& node) {
  if (node.is_null()) return "";
  if (node.is_string()) return node.get<std::string>();
  if (node.is_number()) return InvariantNumberText(node);
  Fail("Cell value must be a string, number, or empty.");
}

eng::Color ParseHtmlColor(const std::string& raw) {
  const std::string_view trimmed = TrimWhiteSpace(raw);
  // The text is tried as written first and, if that fails without a leading '#', once more with
  // one in front, so "ff0000" is read as "#ff0000".
  std::optional<eng::Color> color = eng::ParseHtmlColor(trimmed);
  if (!color && !trimmed.starts_with('#')) color = eng::ParseHtmlColor("#" + std::string(trimmed));
  if (!color) Fail("SETCOL color '" + raw + "' is not a valid HTML color.");
  return *color;
}

// Reads one program: the macro table, the expansion of calls and loops, and the commands.
class ProgramReader {
 public:
  // An empty dictionary is treated like none, so later code has a single case for "no
  // translations".
  explicit ProgramReader(const TutorialDictionary* dictionary)
      : dictionary_(dictionary && !dictionary->empty() ? dictionary : nullptr) {}

  TutorialProgram Read(JsonValue& root);

 private:
  using Stack = std::vector<std::string>;
  using Expanded = std::vector<JsonValue>;

  void ParseMacroTemplates(JsonValue& table);
  Expanded ExpandExemcrToJson(const JsonValue& call, std::size_t commandIndex, Stack& stack);
  Expanded ExpandExemcrInCommandList(Items items, TutorialMacroArgs args, Stack& stack);
  Expanded ExpandForeachToJson(const JsonValue& loop, TutorialMacroArgs args, Stack& stack);
  Expanded ResolveForeachCollection(const JsonValue& collection, TutorialMacroArgs args);
  void ExpandNestedExemcrInCommandNode(JsonValue& command, TutorialMacroArgs args, Stack& stack);
  void ReplaceNestedCommandList(JsonValue& list, TutorialMacroArgs args, Stack& stack);

  // Every command is counted once, where expansion makes it, before it is parsed.
  void CountCommand();
  TutorialCommand ParseCommand(const JsonValue& node, std::size_t commandIndex);
  std::vector<TutorialCommand> ParseCommandList(const JsonValue& node, const std::string& context);
  static std::vector<TutorialCellAddress> ParseAddressList(const JsonValue& node, std::size_t startIndex,
                                                           const std::string& code);
  static std::vector<TutorialCellValue> ParseCellValueList(const JsonValue& node, std::size_t startIndex);
  static void ParseWritxt(const JsonValue& node, TutorialCommand& command);
  static void ParseRecval(const JsonValue& node, TutorialCommand& command);
  static void ParseBegmus(const JsonValue& node, TutorialCommand& command);
  static void ParseEndmus(const JsonValue& node, TutorialCommand& command);
  void ParseIfElse(const JsonValue& node, TutorialCommand& command);
  static void ParseSetOrAddVar(const JsonValue& node, TutorialCommand& command);
  void ParseChkVar(const JsonValue& node, TutorialCommand& command);
  void ParseStrLoo(const JsonValue& node, TutorialCommand& command);
  static void ParseSetCol(const JsonValue& node, TutorialCommand& command);

  JsonValue Params(const JsonValue& node, TutorialMacroArgs args) {
    return TutorialPlaceholderSubst::ApplyMacroParams(node, args, budget_);
  }
  JsonValue Translate(const JsonValue& node) {
    return TutorialPlaceholderSubst::ApplyDictionary(node, dictionary_, budget_);
  }

  // Borrowed from the caller, so it must outlive the reader.
  const TutorialDictionary* dictionary_;
  // Command arrays by macro name, stored unexpanded: their placeholders are filled in at each
  // call.
  std::unordered_map<std::string, std::vector<JsonValue>> macros_;
  TutorialExpansionBudget budget_;
  std::size_t commandCount_ = 0;
};

// Consumes the tree, since macro bodies are moved out of it. Meant for one call per reader,
// because macros, budget and count carry over.
TutorialProgram ProgramReader::Read(JsonValue& root) {
  if (!root.is_array()) Fail("Tutorial JSON must be a flat array of commands.");
  auto& items = root.get_ref<JsonValue::array_t&>();
  // Strings are notes and are skipped. The first element that is not a string may be the macro
  // table: with ["note", {...}, ["DISALL"]] the table is at 1 and commands start at 2. An object
  // further on fails as a non-array.
  std::size_t i = 0;
  while (i < items.size() && items[i].is_string()) ++i;
  if (i < items.size() && items[i].is_object()) ParseMacroTemplates(items[i++]);

  TutorialProgram program;
  for (; i < items.size(); ++i) {
    // Set before any expansion so that a failure of the budget or the command limit names this
    // element.
    budget_.SetProgramElement(i);
    const JsonValue& element = items[i];
    if (element.is_string()) continue;
    if (!element.is_array()) Fail("Program element at index " + Index(i) + " must be a command array.");
    if (!element.empty() && element[0].is_array()) {
      Fail("Program element at index " + Index(i) + " looks like a nested chapter; use a flat command list with BLKSEP.");
    }
    // Each program element starts with an empty chain of macro calls, so calling the same macro
    // from two elements is no cycle.
    Stack stack;
    if (IsExemcr(element)) {
      for (const JsonValue& command : ExpandExemcrToJson(element, i, stack)) {
        program.Commands.push_back(ParseCommand(command, i));
      }
    } else if (IsForeach(element)) {
      for (const JsonValue& command : ExpandForeachToJson(element, {}, stack)) {
        program.Commands.push_back(ParseCommand(Translate(command), i));
      }
    } else {
      // Commands from macros and loops are counted inside ExpandExemcrInCommandList. A plain
      // top-level command does not pass through there itself, so it is counted here.
      CountCommand();
      // The translation is a fresh tree, which the next step can rewrite in place without touching
      // the source.
      JsonValue command = Translate(element);
      ExpandNestedExemcrInCommandNode(command, {}, stack);
      program.Commands.push_back(ParseCommand(command, i));
    }
  }
  return program;
}

// Checks names and the outer shape only. An unknown opcode or a bad argument inside a body shows
// up when the macro is called, and a macro may call one that stands later in the table.
void ProgramReader::ParseMacroTemplates(JsonValue& table) {
  for (auto& [name, body] : table.get_ref<JsonValue::object_t&>()) {
    if (name.empty()) Fail("Macro name must be a non-empty string.");
    // Keeps a name from being mistaken for an opcode, EXEMCR and FOREACH included.
    if (TutorialCommandCodes::IsKnown(name)) Fail("Macro name '" + name + "' collides with a command opcode.");
    if (!body.is_array()) Fail("Macro '" + name + "' body must be an array of commands.");
    std::vector<JsonValue> entries;
    std::size_t j = 0;
    for (JsonValue& entry : body) {
      if (entry.is_array()) {
        // Moved rather than copied, which leaves the table's own entries empty. Strings are
        // dropped as notes.
        entries.push_back(std::move(entry));
      } else if (!entry.is_string()) {
        Fail("Macro '" + name + "' entry " + Index(j) + " must be a command array.");
      }
      // Counts notes as well, so the index in the message fits the source text.
      ++j;
    }
    macros_[name] = std::move(entries);
  }
}

// Expects a call that passed IsExemcr. The arguments are passed as a view into the call from its
// third element on, so ["EXEMCR","A",7] makes 7 parameter 1, and the call must live until this
// returns.
ProgramReader::Expanded ProgramReader::ExpandExemcrToJson(const JsonValue& call, std::size_t commandIndex,
                                                          Stack& stack) {
  if (!call[1].is_string()) Fail("EXEMCR at index " + Index(commandIndex) + " requires a macro name string.");
  const std::string& name = call[1].get_ref<const std::string&>();
  const auto macro = macros_.find(name);
  if (macro == macros_.end()) Fail("Unknown tutorial macro '" + name + "'.");
  // The stack holds just the macros being expanded right now, so a repeated name means recursion
  // without end. If A calls B and B calls A, the message shows A -> B -> A; two calls of B side by
  // side are fine.
  if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
    std::string chain;
    for (const std::string& entered : stack) chain += entered + " -> ";
    Fail("Macro expansion cycle detected: " + chain + name + ".");
  }
  if (stack.size() >= static_cast<std::size_t>(TutorialProgramParser::MaxMacroDepth)) {
    Fail("Macro expansion exceeded max depth (" + std::to_string(TutorialProgramParser::MaxMacroDepth) + ").");
  }
  stack.push_back(name);
  // Removes the name on every way out, exceptions included, and only after the returned list has
  // been built.
  struct Pop {
    Stack& stack;
    ~Pop() { stack.pop_back(); }
  } pop{stack};
  return ExpandExemcrInCommandList(macro->second, Elements(call, 2), stack);
}

// The centre of the expansion: macro bodies, loop iterations and nested command lists all come
// through here. The result holds commands in source order, with calls and loops replaced by what
// they produce.
ProgramReader::Expanded ProgramReader::ExpandExemcrInCommandList(Items items, TutorialMacroArgs args, Stack& stack) {
  // Loops and nested lists don't grow the macro stack, so the budget's level is what bounds their
  // recursion.
  const TutorialExpansionBudget::Level level(budget_);
  Expanded out;
  const auto append = [&out](Expanded more) { std::move(more.begin(), more.end(), std::back_inserter(out)); };
  for (std::size_t j = 0; j < items.size(); ++j) {
    const JsonValue& item = items[j];
    if (item.is_string()) continue;
    if (!item.is_array()) Fail("Macro command at index " + Index(j) + " must be a command array.");
    // A loop is recognised before parameters are filled in, because its collection must still be
    // the text {{N}} or {{N...}} when ResolveForeachCollection examines it.
    if (IsForeach(item)) {
      append(ExpandForeachToJson(item, args, stack));
      continue;
    }
    // Parameters first, then translations, so a ${key} that arrives in an argument is translated
    // as well. Doing both before the call test lets a macro hand its own parameters on to the next
    // one.
    JsonValue command = Translate(Params(item, args));
    if (IsExemcr(command)) {
      append(ExpandExemcrToJson(command, j, stack));
    } else if (IsForeach(command)) {
      // Reached when the opcode itself came from a placeholder and the node became a loop only
      // through substitution.
      append(ExpandForeachToJson(command, args, stack));
    } else {
      CountCommand();
      // Nested lists still see the arguments of the macro around them.
      ExpandNestedExemcrInCommandNode(command, args, stack);
      out.push_back(std::move(command));
    }
  }
  return out;
}

// Produces the body once per element, in the order of the collection: two elements and a body of
// three plain commands give six commands. An empty collection gives none.
ProgramReader::Expanded ProgramReader::ExpandForeachToJson(const JsonValue& loop, TutorialMacroArgs args,
                                                           Stack& stack) {
  if (loop.size() < 4) Fail("FOREACH requires [\"FOREACH\", collection, binderName, [body...]].");
  const JsonValue& binder = loop[2];
  if (!binder.is_string() || binder.get_ref<const std::string&>().empty()) {
    Fail("FOREACH binder name must be a non-empty string.");
  }
  const std::string& binderName = binder.get_ref<const std::string&>();
  // A name starting with a digit could not be told from a parameter number.
  if (binderName.front() >= '0' && binderName.front() <= '9') {
    Fail("FOREACH binder name must not start with a digit (reserved for {{N}}).");
  }
  const JsonValue& body = loop[3];
  if (!body.is_array()) Fail("FOREACH body must be an array of commands.");
  // Resolved once before the loop into values of its own, which the iterations then only read.
  const Expanded collection = ResolveForeachCollection(loop[1], args);

  Expanded out;
  for (const JsonValue& element : collection) {
    // Collects the body for this element before expanding it, and must outlive the expansion,
    // which works on a view of it.
    Expanded copies;
    for (const JsonValue& entry : body) {
      if (entry.is_string()) continue;
      copies.push_back(TutorialPlaceholderSubst::ApplyNamedBinder(Params(entry, args), binderName, element, budget_));
    }
    Expanded iteration = ExpandExemcrInCommandList(copies, args, stack);
    std::move(iteration.begin(), iteration.end(), std::back_inserter(out));
  }
  return out;
}

// Gives the elements to loop over. An array supplies its own items after parameters are filled in;
// a placeholder string draws on the macro's arguments.
ProgramReader::Expanded ProgramReader::ResolveForeachCollection(const JsonValue& collection, TutorialMacroArgs args) {
  if (collection.is_array()) {
    JsonValue substituted = Params(collection, args);
    auto& items = substituted.get_ref<JsonValue::array_t&>();
    return Expanded(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  }
  if (!collection.is_string()) {
    Fail("FOREACH collection must be a JSON array or a macro placeholder {{N}} / {{N...}}.");
  }
  const std::string& text = collection.get_ref<const std::string&>();
  Expanded out;
  if (const auto digits = TutorialPlaceholderSubst::MatchMacroRestToken(text)) {
    // {{2...}} with four arguments gives arguments 2, 3 and 4. Zero counts as 1, and a number
    // beyond the last argument gives an empty collection instead of a failure.
    for (std::size_t n = std::max<std::size_t>(1, TutorialPlaceholderSubst::ParamNumber(*digits)); n <= args.size(); ++n) {
      out.push_back(TutorialPlaceholderSubst::Clone(args[n - 1], budget_));
    }
    return out;
  }
  if (const auto digits = TutorialPlaceholderSubst::MatchMacroToken(text)) {
    const std::size_t n = TutorialPlaceholderSubst::ParamNumber(*digits);
    // Unlike the rest form, a single parameter must exist, so {{0}} fails, and so does any {{N}}
    // outside a macro.
    if (n < 1 || n > args.size()) {
      Fail("FOREACH collection macro parameter {{" + TutorialPlaceholderSubst::ParamText(*digits) + "}} is out of range.");
    }
    // The argument is one element even if it is an array; its items are not looped over.
    out.push_back(TutorialPlaceholderSubst::Clone(args[n - 1], budget_));
    return out;
  }
  Fail("FOREACH collection string must be {{N}}, {{N...}}, or use a JSON array.");
}

// Finds where a command keeps its sub-lists and expands those in place. Deeper levels follow by
// recursion, since the expansion of a list calls this again for its commands. Commands that are
// too short are left alone, for their own parse method to reject.
void ProgramReader::ExpandNestedExemcrInCommandNode(JsonValue& command, TutorialMacroArgs args, Stack& stack) {
  std::vector<std::size_t> lists;
  if (IsCodeString(command, TutorialCommandCodes::STRLOO) && command.size() >= 2) {
    lists = {1};
  } else if (IsCodeString(command, TutorialCommandCodes::IFELSE) && command.size() >= 3) {
    lists = {1, 2};
  } else if (IsCodeString(command, TutorialCommandCodes::CHKVAR) && command.size() >= 6) {
    // Name, operator and value fill positions 1 to 3, so the then and else lists are at 4 and 5.
    lists = {4, 5};
  }
  for (std::size_t k : lists) {
    // Something other than an array stays as it is and fails later in ParseCommandList.
    if (command[k].is_array()) ReplaceNestedCommandList(command[k], args, stack);
  }
}

void ProgramReader::ReplaceNestedCommandList(JsonValue& list, TutorialMacroArgs args, Stack& stack) {
  // Has to finish before the list is overwritten, because the items passed in are a view into that
  // list.
  Expanded expanded = ExpandExemcrInCommandList(Elements(list), args, stack);
  list = JsonValue::array();
  auto& items = list.get_ref<JsonValue::array_t&>();
  std::move(expanded.begin(), expanded.end(), std::back_inserter(items));
}

// ---- commands ----

void ProgramReader::CountCommand() {
  // The limit itself is still allowed; the first command above it fails. Commands inside branches
  // and loop bodies count too.
  if (++commandCount_ > TutorialProgramParser::MaxCommands) {
    Fail("Tutorial program exceeds " + std::to_string(TutorialProgramParser::MaxCommands) +
         " commands at program element " + Index(budget_.ProgramElement()) + ".");
  }
}

// Converts one expanded command; nested lists come back here through ParseCommandList. Opcodes
// without a branch below, such as DISALL or BLKSEP, carry just their code, and surplus elements
// are ignored. The index is used in messages only and refers to the program element or to the
// position in the nested list.
TutorialCommand ProgramReader::ParseCommand(const JsonValue& node, std::size_t commandIndex) {
  if (!node.is_array() || node.empty()) Fail("Command at index " + Index(commandIndex) + " must be a non-empty array.");
  if (!node[0].is_string()) Fail("Command code at index " + Index(commandIndex) + " must be a string.");
  const std::string& code = node[0].get_ref<const std::string&>();
  // These two need tests of their own because IsKnown accepts them. They get here when a call was
  // too short to be expanded.
  if (code == TutorialCommandCodes::EXEMCR) Fail("EXEMCR must be expanded before ParseCommand.");
  if (code == TutorialCommandCodes::FOREACH) Fail("FOREACH must be expanded before ParseCommand.");
  if (!TutorialCommandCodes::IsKnown(code)) Fail("Unknown tutorial command code '" + code + "'.");

  using C = TutorialCommandCodes;
  static constexpr std::array<std::string_view, 10> kAddressListCodes = {
      C::DISLST, C::ENALST, C::VISLST, C::INVLST, C::CLRLST, C::SETSRC, C::SETTRG, C::RSTATT, C::USETAT, C::RSTCOL};

  TutorialCommand command;
  command.Code = code;
  // SETCOL is not in this list since its addresses start one place later, behind the color.
  if (std::find(kAddressListCodes.begin(), kAddressListCodes.end(), code) != kAddressListCodes.end()) {
    command.Addresses = ParseAddressList(node, 1, code);
  } else if (code == C::SETCOL) {
    ParseSetCol(node, command);
  } else if (code == C::WRITXT || code == C::WRITXB) {
    ParseWritxt(node, command);
  } else if (code == C::PUTLST) {
    command.CellValues = ParseCellValueList(node, 1);
  } else if (code == C::WAIMSE) {
    if (node.size() < 2) Fail("WAIMSE requires a milliseconds argument.");
    // Numeric strings work as well: "500" gives 500.
    command.IntArg = Narrow(ReadLongFlexible(node[1], "WAIMSE timeout"));
    command.HasIntArg = true;
  } else if (code == C::RECVAL) {
    ParseRecval(node, command);
  } else if (code == C::SWCFLD || code == C::SWMODE) {
    if (node.size() < 2 || !node[1].is_string()) {
      Fail(code == C::SWCFLD ? "SWCFLD requires a representation code string." : "SWMODE requires 'play' or 'edit'.");
    }
    command.StringArg = node[1].get<std::string>();
  } else if (code == C::BEGMUS) {
    ParseBegmus(node, command);
  } else if (code == C::ENDMUS) {
    ParseEndmus(node, command);
  } else if (code == C::IFELSE) {
    ParseIfElse(node, command);
  } else if (code == C::SETVAR || code == C::ADDVAR) {
    ParseSetOrAddVar(node, command);
  } else if (code == C::CHKVAR) {
    ParseChkVar(node, command);
  } else if (code == C::STRLOO) {
    ParseStrLoo(node, command);
  }
  return command;
}

// Does not count commands, as the expansion has already done so.
std::vector<TutorialCommand> ProgramReader::ParseCommandList(const JsonValue& node, const std::string& context) {
  if (!node.is_array()) Fail(context + " must be an array of commands.");
  std::vector<TutorialCommand> commands;
  for (std::size_t k = 0; k < node.size(); ++k) commands.push_back(ParseCommand(node[k], k));
  return commands;
}

// No addresses at all give an empty list. Elements after x and y are ignored, and positions are
// not compared with the board.
std::vector<TutorialCellAddress> ProgramReader::ParseAddressList(const JsonValue& node, std::size_t startIndex,
                                                                 const std::string& code) {
  std::vector<TutorialCellAddress> addresses;
  for (const JsonValue& entry : Elements(node, startIndex)) {
    if (!entry.is_array() || entry.size() < 2) Fail(code + " entries must be [x, y].");
    addresses.emplace_back(Narrow(ReadLongFlexible(entry[0], code + " x")), Narrow(ReadLongFlexible(entry[1], code + " y")));
  }
  return addresses;
}

// Values may be strings, numbers or null, and are stored as text: [1, 2, 5] holds "5".
std::vector<TutorialCellValue> ProgramReader::ParseCellValueList(const JsonValue& node, std::size_t startIndex) {
  std::vector<TutorialCellValue> cells;
  for (const JsonValue& entry : Elements(node, startIndex)) {
    if (!entry.is_array() || entry.size() < 3) Fail("PUTLST entries must be [x, y, value].");
    cells.emplace_back(Narrow(ReadLongFlexible(entry[0], "PUTLST x")), Narrow(ReadLongFlexible(entry[1], "PUTLST y")),
                       ReadValueAsString(entry[2]));
  }
  return cells;
}

// Serves the top and the bottom bar. The flag is set at once, so the three cases stay apart: no
// argument gives empty text, null leaves TextArg unset, anything else becomes text.
void ProgramReader::ParseWritxt(const JsonValue& node, TutorialCommand& command) {
  command.HasTextArg = true;
  if (node.size() < 2) {
    command.TextArg = "";
    return;
  }
  const JsonValue& text = node[1];
  if (text.is_null()) return;
  if (text.is_string() || text.is_number()) {
    command.TextArg = ReadValueAsString(text);
  } else if (text.is_boolean()) {
    command.TextArg = text.get<bool>() ? "true" : "false";
  } else {
    Fail("WRITXT argument must be a string, number, boolean, or null.");
  }
}

void ProgramReader::ParseRecval(const JsonValue& node, TutorialCommand& command) {
  if (node.size() < 3) Fail("RECVAL requires [x,y,value] and timeoutMs.");
  const JsonValue& cell = node[1];
  if (!cell.is_array() || cell.size() < 3) Fail("RECVAL cell must be [x, y, value].");
  // The expected value is converted like those of PUTLST, so 5 and "5" mean the same and null
  // means empty.
  command.RecCell = TutorialCellValue(Narrow(ReadLongFlexible(cell[0], "RECVAL x")),
                                      Narrow(ReadLongFlexible(cell[1], "RECVAL y")), ReadValueAsString(cell[2]));
  command.IntArg = Narrow(ReadLongFlexible(node[2], "RECVAL timeout"));
  command.HasIntArg = true;
}

void ProgramReader::ParseBegmus(const JsonValue& node, TutorialCommand& command) {
  if (node.size() < 3) Fail("BEGMUS requires kind string and cyclic boolean.");
  if (!node[1].is_string()) Fail("BEGMUS kind must be a string.");
  const std::string& kind = node[1].get_ref<const std::string&>();
  if (!IsMusicKind(kind)) Fail("BEGMUS kind must be FANFARE or BACKGROUND.");
  // A real JSON boolean is needed; 1 or "true" fails.
  if (!node[2].is_boolean()) Fail("BEGMUS cyclic flag must be a boolean.");
  // Stored as spelled in the program, so "fanfare" stays in lower case.
  command.StringArg = kind;
  command.BoolArg = node[2].get<bool>();
  command.HasBoolArg = true;
}

void ProgramReader::ParseEndmus(const JsonValue& node, TutorialCommand& command) {
  // A missing or null kind is valid and leaves StringArg unset. An empty string is accepted below
  // and is stored as such.
  if (node.size() < 2 || node[1].is_null()) return;
  if (!node[1].is_string()) Fail("ENDMUS kind must be a string.");
  const std::string& kind = node[1].get_ref<const std::string&>();
  if (!kind.empty() && !IsMusicKind(kind)) Fail("ENDMUS kind must be FANFARE or BACKGROUND.");
  command.StringArg = kind;
}

void ProgramReader::ParseIfElse(const JsonValue& node, TutorialCommand& command) {
  // Both lists must be present, though either may be empty.
  if (node.size() < 3) Fail("IFELSE requires then and else command arrays.");
  command.ThenCommands = ParseCommandList(node[1], "IFELSE then");
  command.ElseCommands = ParseCommandList(node[2], "IFELSE else");
}

void ProgramReader::ParseSetOrAddVar(const JsonValue& node, TutorialCommand& command) {
  // Relies on ParseCommand having stored the code, which tells SETVAR from ADDVAR in the messages.
  const std::string& code = command.Code;
  if (node.size() < 3) Fail(code + " requires a variable name and a numeric value.");
  if (!node[1].is_string() || node[1].get_ref<const std::string&>().empty()) {
    Fail(code + " variable name must be a non-empty string.");
  }
  command.VarName = node[1].get<std::string>();
  // Not narrowed, so variables use the full 64-bit range.
  command.VarValue = ReadLongFlexible(node[2], code + " value");
  command.HasVarValue = true;
}

void ProgramReader::ParseChkVar(const JsonValue& node, TutorialCommand& command) {
  if (node.size() < 6) Fail("CHKVAR requires name, operator, value, then[], else[].");
  if (!node[1].is_string() || node[1].get_ref<const std::string&>().empty()) {
    Fail("CHKVAR variable name must be a non-empty string.");
  }
  if (!node[2].is_string()) Fail("CHKVAR operator must be a string.");
  const std::string& op = node[2].get_ref<const std::string&>();
  // Compared exactly: "==" and operators with blanks around them fail.
  if (op != "<" && op != "<=" && op != "=" && op != ">=" && op != ">") {
    Fail("CHKVAR operator must be one of < <= = >= >.");
  }
  command.VarName = node[1].get<std::string>();
  command.CompareOp = op;
  command.VarValue = ReadLongFlexible(node[3], "CHKVAR value");
  command.HasVarValue = true;
  command.ThenCommands = ParseCommandList(node[4], "CHKVAR then");
  command.ElseCommands = ParseCommandList(node[5], "CHKVAR else");
}

void ProgramReader::ParseStrLoo(const JsonValue& node, TutorialCommand& command) {
  if (node.size() < 2) Fail("STRLOO requires a command-array body.");
  command.LoopCommands = ParseCommandList(node[1], "STRLOO body");
}

void ProgramReader::ParseSetCol(const JsonValue& node, TutorialCommand& command) {
  if (node.size() < 2) Fail("SETCOL requires a color string.");
  // White space alone is refused here, before the color is parsed.
  if (!node[1].is_string() || IsBlank(node[1].get_ref<const std::string&>())) {
    Fail("SETCOL color must be a non-empty string such as '#ff0000'.");
  }
  command.ColorArg = ParseHtmlColor(node[1].get<std::string>());
  command.HasColorArg = true;
  command.Addresses = ParseAddressList(node, 2, command.Code);
}

// ---- syntax error text ----

std::u16string ToUtf16(std::string_view text) {
  // Produces UTF-16 because syntax error positions are used as indexes of UTF-16 units, which
  // differ from byte offsets as soon as the text leaves ASCII.
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t step = eng::utf8::StepLength(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    // Stays U+FFFD for a single byte of 0x80 or above, so such a byte still takes up one unit.
    char32_t c = 0xFFFD;
    if (step == 1) {
      if (lead < 0x80) c = lead;
    } else {
      // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
      // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
      c = lead & (0xFF >> (step + 1));
      for (std::size_t k = 1; k < step; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (c >= 0x10000) {
      // Above U+FFFF two units are needed: U+1F600 less 0x10000 is 0xF600, which splits into D83D
      // and DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += step;
  }
  return out;
}

// Writes one to four bytes by size of the code point: U+00E9 becomes C3 A9. It does not look for
// surrogates, so callers must replace lone ones beforehand.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// UTF-16 back to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string ToUtf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end counts
    // as unpaired.
    if (IsHighSurrogate(u) && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // Steps over the low half, which was used up with the high one.
      ++i;
    } else {
      AppendUtf8(out, IsSurrogate(u) ? 0xFFFD : u);
    }
  }
  return out;
}

}  // namespace

// Throws on any failure. Each call builds its own tree and reader, so nothing carries over between
// parses.
TutorialProgram TutorialProgramParser::Parse(std::string_view json, const TutorialDictionary* dictionary) {
  if (IsBlank(json)) Fail("Tutorial JSON is empty.");
  JsonValue root = TutorialJsonReader::Decode(json);
  return ProgramReader(dictionary).Read(root);
}

bool TutorialProgramParser::TryParse(std::string_view json, const TutorialDictionary* dictionary,
                                     std::optional<TutorialProgram>& program, std::string& error) {
  // Cleared first, so a caller never sees the result or the error of an earlier call.
  program.reset();
  error.clear();
  try {
    program = Parse(json, dictionary);
    return true;
  } catch (const TutorialJsonSyntaxError& syntaxError) {
    error = FormatParseError(json, syntaxError);
  } catch (const std::exception& other) {
    error = other.what();
  }
  program.reset();
  eng::Log::Error("TutorialProgramParser: " + error);
  return false;
}

// Builds a message with the position, the character found there and up to 80 units of text around
// it.
std::string TutorialProgramParser::FormatParseError(std::string_view json, const TutorialJsonSyntaxError& error) {
  const int64_t p = error.Position();
  const std::string message = error.what();
  // Without a text or a usable position there is nothing to quote.
  if (json.empty() || p < 0) return message + " at index " + std::to_string(p);

  const std::u16string units = ToUtf16(json);
  // Starts 40 units before the error: position 100 shows units 60 to 139, position 10 shows 0 to
  // 79.
  const auto start = static_cast<std::size_t>(std::max<int64_t>(0, p - 40));
  std::string window;
  // A position far behind the end would make substr throw, so the excerpt stays empty then.
  if (start < units.size()) {
    // The cut may split a surrogate pair at either edge, and the lone half is shown as U+FFFD.
    // Line breaks and tabs are written as escapes to keep the excerpt on one line.
    for (char c : ToUtf8(std::u16string_view(units).substr(start, 80))) {
      if (c == '\n') {
        window += "\\n";
      } else if (c == '\r') {
        window += "\\r";
      } else if (c == '\t') {
        window += "\\t";
      } else {
        window += c;
      }
    }
  }
  std::string character = "?";
  char code[16];
  if (static_cast<std::size_t>(p) < units.size()) {
    const auto at = static_cast<std::size_t>(p);
    const char16_t unit = units[at];
    // A pair is shown as one whole character, while the code printed after it is that of its first
    // unit, for instance D83D for U+1F600.
    const bool pair = IsHighSurrogate(unit) && at + 1 < units.size() && IsSurrogate(units[at + 1]);
    character = ToUtf8(std::u16string_view(units).substr(at, pair ? 2 : 1));
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(unit));
  } else {
    // The position is at or behind the end of the text, as when the input stops too early: the
    // character stays "?" and this code marks the end.
    std::snprintf(code, sizeof code, "FFFFFFFF");
  }
  return message + " at index " + std::to_string(p) + " (char '" + character + "' U+" + code + "). Near: \u2026" +
         window + "\u2026";
}

}  // namespace qm
