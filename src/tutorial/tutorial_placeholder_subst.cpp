/*
 * Expands placeholders in JSON trees: numbered macro parameters, named binders and dictionary
 * entries. Each Apply method gives Rebuild its own handling of strings, and Rebuild returns a new
 * tree and leaves the source as it was. A string that is nothing but a parameter or binder token
 * can turn into a value of any JSON type, while a token within longer text is replaced by text.
 * Copied nodes and text are charged to the caller's budget, which throws once its limit is passed.
 */
#include "src/tutorial/tutorial_placeholder_subst.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "src/tutorial/tutorial_json.h"

namespace qm {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) {
  return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The digits of "{{" digits suffix "}}" filling the whole text.
std::optional<std::string_view> MatchWholeToken(std::string_view text, std::string_view suffix) {
  // Four characters is the least at which the opening and closing braces don't overlap. The
  // returned view points into `text`, so it must not outlive it.
  if (text.size() < 4 || !text.starts_with("{{") || !text.ends_with("}}")) return std::nullopt;
  std::string_view inner = text.substr(2, text.size() - 4);
  if (!inner.ends_with(suffix)) return std::nullopt;
  inner.remove_suffix(suffix.size());
  if (inner.empty()) return std::nullopt;
  // With an empty suffix this check also rejects "{{2...}}", so a rest token is never taken for a
  // plain parameter.
  for (char c : inner) {
    if (!IsAsciiDigit(c)) return std::nullopt;
  }
  return inner;
}

// A name as a binder placeholder can spell it: a letter or "_", then letters, digits and "_".
bool IsBinderIdentifier(std::string_view name) {
  if (name.empty() || IsAsciiDigit(name.front())) return false;
  for (char c : name) {
    if (!IsWordChar(c)) return false;
  }
  return true;
}

std::string OutOfRangeMessage(std::string_view digits, std::size_t argCount) {
  return "Macro parameter {{" + TutorialPlaceholderSubst::ParamText(digits) + "}} is out of range (have " +
         std::to_string(argCount) + " args).";
}

const JsonValue& ArgAt(TutorialMacroArgs args, std::string_view digits) {
  const std::size_t n = TutorialPlaceholderSubst::ParamNumber(digits);
  // Parameters count from 1: with two arguments, {{0}} and {{3}} both throw.
  if (n < 1 || n > args.size()) throw std::invalid_argument(OutOfRangeMessage(digits, args.size()));
  return args[n - 1];
}

// Rebuilds a tree at `depth`: every string becomes `onString(text)`, other scalars are copied.
// `splice(element, items)` may append an array element itself and return true.
template <class OnString, class Splice>
JsonValue Rebuild(const JsonValue& node, TutorialExpansionBudget& budget, int depth, const OnString& onString,
                  const Splice& splice) {
  // Checked on entry, so a tree that is too deep throws before the recursion goes further.
  budget.CheckDepth(depth);
  budget.SpendNode();
  if (node.is_object()) {
    JsonValue out = JsonValue::object();
    for (const auto& [name, value] : node.get_ref<const JsonValue::object_t&>()) {
      // Member names are charged and copied unchanged; placeholders in them aren't expanded.
      budget.SpendText(name.size());
      TutorialJsonReader::AppendMember(out, name, Rebuild(value, budget, depth + 1, onString, splice));
    }
    return out;
  }
  if (node.is_array()) {
    JsonValue out = JsonValue::array();
    auto& items = out.get_ref<JsonValue::array_t&>();
    for (const JsonValue& element : node) {
      // The splice gets each element first, since it may append several items or none, which a
      // one-for-one rebuild can't do.
      if (!splice(element, items)) items.push_back(Rebuild(element, budget, depth + 1, onString, splice));
    }
    return out;
  }
  if (node.is_string()) return onString(node.get_ref<const std::string&>());
  return node;
}

const auto kNoSplice = [](const JsonValue&, JsonValue::array_t&) { return false; };

// Copies `text`, replacing each match that `match(text, at)` reports by its replacement; the scan
// goes on after the match, so inserted text is never scanned again.
template <class Match>
std::string ReplaceEach(std::string_view text, TutorialExpansionBudget& budget, const Match& match) {
  std::string out;
  std::size_t copiedFrom = 0;
  std::size_t at = 0;
  // For "a{{1}}b" with the argument "xy", the match at 1 sets `end` to 6, so "a" and "xy" are
  // appended and "b" follows as the tail. A match has to set `end` beyond `at`, or the loop would
  // not advance.
  while (at < text.size()) {
    std::size_t end = 0;
    std::optional<std::string> replacement = match(text, at, end);
    if (!replacement) {
      ++at;
      continue;
    }
    // Charged before the append, so the budget throws before the output grows.
    budget.SpendText(at - copiedFrom + replacement->size());
    out.append(text.substr(copiedFrom, at - copiedFrom));
    out += *replacement;
    at = copiedFrom = end;
  }
  budget.SpendText(text.size() - copiedFrom);
  out.append(text.substr(copiedFrom));
  return out;
}

// "{{digits}}" inside a longer text.
std::string ReplaceInString(std::string_view text, TutorialMacroArgs args, TutorialExpansionBudget& budget) {
  return ReplaceEach(text, budget, [&](std::string_view s, std::size_t at, std::size_t& end) -> std::optional<std::string> {
    if (s.substr(at, 2) != "{{") return std::nullopt;
    std::size_t j = at + 2;
    while (j < s.size() && IsAsciiDigit(s[j])) ++j;
    // Text such as "{{x}}" or an unclosed "{{1" stays as written. In "{{{1}}" the try at the first
    // brace fails and the next one matches, leaving one brace before the value.
    if (j == at + 2 || s.substr(j, 2) != "}}") return std::nullopt;
    end = j + 2;
    return TutorialPlaceholderSubst::ArgToString(ArgAt(args, s.substr(at + 2, j - at - 2)));
  });
}

std::string ReplaceNamedBinderInString(std::string_view text, const std::string& token, const JsonValue& value,
                                       TutorialExpansionBudget& budget) {
  std::optional<std::string> valueText;
  return ReplaceEach(text, budget, [&](std::string_view s, std::size_t at, std::size_t& end) -> std::optional<std::string> {
    if (s.substr(at, token.size()) != token) return std::nullopt;
    end = at + token.size();
    // Converted at the first match and then reused, so a large value is written out once however
    // often its token occurs, and not at all if it is absent.
    if (!valueText) valueText = TutorialPlaceholderSubst::ArgToString(value);
    return valueText;
  });
}

}  // namespace

void TutorialExpansionBudget::Spend(int64_t bytes) {
  spent_ += bytes;
  // Output of exactly MaxOutputBytes still passes; the first byte more throws.
  if (spent_ > MaxOutputBytes) {
    throw std::invalid_argument("Tutorial expansion of program element " + std::to_string(element_) +
                                " exceeds the output budget of " + std::to_string(MaxOutputBytes) + " bytes.");
  }
}

void TutorialExpansionBudget::CheckDepth(int depth) const {
  if (depth > MaxNesting) {
    throw std::invalid_argument("Tutorial expansion of program element " + std::to_string(element_) +
                                " nests deeper than " + std::to_string(MaxNesting) + " levels.");
  }
}

TutorialExpansionBudget::Level::Level(TutorialExpansionBudget& budget) : budget_(budget) {
  // The count goes up before the check, so the entry that takes it past MaxNesting is the one that
  // throws.
  budget_.CheckDepth(++budget_.nesting_);
}

JsonValue TutorialPlaceholderSubst::ApplyMacroParams(const JsonValue& node, TutorialMacroArgs args,
                                                     TutorialExpansionBudget& budget) {
  // Without arguments the tokens stay as literal text instead of being refused as out of range.
  if (args.empty()) return Clone(node, budget);
  const auto onString = [&](const std::string& text) -> JsonValue {
    // The whole string gives way to the argument and keeps its type: with [2,3], "{{1}}" becomes
    // an array but "at {{1}}" becomes the text "at [2,3]".
    if (const auto digits = MatchMacroToken(text)) return Clone(ArgAt(args, *digits), budget);
    return ReplaceInString(text, args, budget);
  };
  // Rest tokens spread only as array elements; as an object's value the same string stays literal.
  // With three arguments "{{2...}}" appends the second and third, and "{{4...}}" appends nothing.
  const auto splice = [&](const JsonValue& element, JsonValue::array_t& items) {
    if (!element.is_string()) return false;
    const auto digits = MatchMacroRestToken(element.get_ref<const std::string&>());
    if (!digits) return false;
    const std::size_t first = ParamNumber(*digits);
    if (first == 0) throw std::invalid_argument("Macro rest parameter {{" + ParamText(*digits) + "}} is out of range.");
    for (std::size_t n = first; n <= args.size(); ++n) items.push_back(Clone(args[n - 1], budget));
    return true;
  };
  return Rebuild(node, budget, 0, onString, splice);
}

JsonValue TutorialPlaceholderSubst::ApplyNamedBinder(const JsonValue& node, std::string_view binderName,
                                                     const JsonValue& value, TutorialExpansionBudget& budget) {
  // An empty name would otherwise make "{{}}" a token.
  if (binderName.empty()) return Clone(node, budget);
  const std::string token = "{{" + std::string(binderName) + "}}";
  // A name that isn't an identifier, such as "a-b", is still replaced, but always as text, even
  // when its token fills the string.
  const bool wholeTokenPossible = IsBinderIdentifier(binderName);
  const auto onString = [&](const std::string& text) -> JsonValue {
    if (wholeTokenPossible && text == token) return Clone(value, budget);
    return ReplaceNamedBinderInString(text, token, value, budget);
  };
  return Rebuild(node, budget, 0, onString, kNoSplice);
}

JsonValue TutorialPlaceholderSubst::ApplyDictionary(const JsonValue& node, const TutorialDictionary* translations,
                                                    TutorialExpansionBudget& budget) {
  if (!translations || translations->empty()) return Clone(node, budget);
  const auto onString = [&](const std::string& text) -> JsonValue {
    return ReplaceEach(text, budget, [&](std::string_view s, std::size_t at, std::size_t& end) -> std::optional<std::string> {
      if (s.substr(at, 2) != "${") return std::nullopt;
      std::size_t j = at + 2;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      // An empty name or a missing closing brace leaves the text as it is.
      if (j == at + 2 || j >= s.size() || s[j] != '}') return std::nullopt;
      const auto found = translations->find(std::string(s.substr(at + 2, j - at - 2)));
      // Names the dictionary doesn't know stay visible in the output as written, and no error is
      // raised.
      if (found == translations->end()) return std::nullopt;
      end = j + 1;
      return found->second;
    });
  };
  return Rebuild(node, budget, 0, onString, kNoSplice);
}

JsonValue TutorialPlaceholderSubst::Clone(const JsonValue& node, TutorialExpansionBudget& budget) {
  const auto onString = [&](const std::string& text) -> JsonValue {
    // Rebuild charges for the node but not for a string's length, so the length is charged here.
    budget.SpendText(text.size());
    return text;
  };
  return Rebuild(node, budget, 0, onString, kNoSplice);
}

std::optional<std::string_view> TutorialPlaceholderSubst::MatchMacroToken(std::string_view text) {
  return MatchWholeToken(text, "");
}

std::optional<std::string_view> TutorialPlaceholderSubst::MatchMacroRestToken(std::string_view text) {
  return MatchWholeToken(text, "...");
}

std::size_t TutorialPlaceholderSubst::ParamNumber(std::string_view digits) {
  // A sixteenth of the maximum leaves room for one more step of times ten plus nine without
  // overflow. A longer number returns this bound, far above any argument count, so it is refused
  // as out of range instead of wrapping round to a valid one.
  constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max() / 16;
  std::size_t n = 0;
  for (char c : digits) {
    // Relies on the caller having checked that these are ASCII digits.
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > kSaturated) return kSaturated;
  }
  return n;
}

// Drops leading zeros as text, so "007" reads "7", "000" reads "0", and a number too long for an
// integer still prints in full.
std::string TutorialPlaceholderSubst::ParamText(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return std::string(digits);
}

// Strings go in without quotes and null as nothing, while arrays and objects appear as compact
// JSON.
std::string TutorialPlaceholderSubst::ArgToString(const JsonValue& arg) {
  if (arg.is_string()) return arg.get<std::string>();
  if (arg.is_number()) return InvariantNumberText(arg);
  if (arg.is_boolean()) return arg.get<bool>() ? "true" : "false";
  if (arg.is_null()) return "";
  return CompactJsonText(arg);
}

}  // namespace qm
