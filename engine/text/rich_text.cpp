/*
 * Reads markup into runs of text that share attributes. ParseRichText scans for tags, hands the
 * text before each one to RunBuilder, and then lets StyleState apply the tag. StyleState holds
 * what is currently open, and RunBuilder copies that into a run when its first text arrives. A tag
 * that StyleState refuses stays in the text as written. EscapeRichText relies on these same
 * scanning rules to keep foreign text literal.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <charconv>

namespace eng {
namespace {

// A tag longer than this is not a tag; the scan for '>' stops there, so markup costs linear time.
constexpr size_t kMaxTagLength = 256;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strips one matching pair of quotes. The size check keeps a lone quote from matching itself as
// both ends.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<float> ParseNumber(std::string_view text) {
  float value = 0;
  const char* end = text.data() + text.size();
  // The fixed format takes no exponent, so "1e3" stops at the 'e' and fails the ptr != end test.
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // Written as !(value > 0) so that NaN is refused along with zero and negatives.
  if (ec != std::errc() || ptr != end || !(value > 0)) return std::nullopt;
  return value;
}

// The attribute state while reading: a counter per style and a stack per valued tag.
class StyleState {
 public:
  TextRun Current() const {
    TextRun run;
    if (bold_ > 0) run.style = run.style | FontStyle::Bold;
    if (italic_ > 0) run.style = run.style | FontStyle::Italic;
    if (underline_ > 0) run.style = run.style | FontStyle::Underline;
    if (strike_ > 0) run.style = run.style | FontStyle::Strikethrough;
    if (!colors_.empty()) run.color = colors_.back();
    if (!marks_.empty()) run.mark = marks_.back();
    // Only the innermost size is needed, because ReadSize has already worked the enclosing one
    // into it.
    if (!sizes_.empty()) {
      run.sizeAbsolute = sizes_.back().absolute;
      run.sizeScale = sizes_.back().scale;
    }
    if (!links_.empty()) run.link = links_.back();
    return run;
  }

  // Applies the tag between '<' and '>'; false when it is not one (it is then shown as text).
  bool Apply(std::string_view tag) {
    if (tag.empty()) return false;
    if (tag.front() == '/') return Close(tag.substr(1));
    const size_t eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : Unquote(tag.substr(eq + 1));
    const bool hasValue = eq != std::string_view::npos;
    if (EqualsIgnoreCase(name, "br") && !hasValue) return true;  // the caller emits the break
    // Comes after the closing tags and <br>, so both still work when the depth limit is reached.
    if (depth_ >= kMaxTagDepth) return false;
    if (!hasValue) {
      // A bare name must be one of the four counted styles, so "<color>" without a value is
      // refused here.
      int* counter = Counter(name);
      if (!counter) return false;
      ++*counter;
    } else if (EqualsIgnoreCase(name, "color") || EqualsIgnoreCase(name, "mark")) {
      // Values are checked before anything is pushed, so a refused tag leaves the state unchanged.
      const std::optional<Color> color = ParseHexColor(value);
      if (!color) return false;
      (EqualsIgnoreCase(name, "color") ? colors_ : marks_).push_back(*color);
    } else if (EqualsIgnoreCase(name, "size")) {
      const std::optional<Size> size = ReadSize(value);
      if (!size) return false;
      sizes_.push_back(*size);
    } else if (EqualsIgnoreCase(name, "link")) {
      if (value.empty()) return false;
      links_.emplace_back(value);
    } else {
      return false;
    }
    // Reached only when exactly one counter or stack has grown, so depth_ stays equal to the sum
    // of them all.
    ++depth_;
    return true;
  }

 private:
  struct Size {
    float absolute = 0;
    float scale = 1;
  };

  int* Counter(std::string_view name) {
    if (EqualsIgnoreCase(name, "b")) return &bold_;
    if (EqualsIgnoreCase(name, "i")) return &italic_;
    if (EqualsIgnoreCase(name, "u")) return &underline_;
    if (EqualsIgnoreCase(name, "s")) return &strike_;
    return nullptr;
  }

  // An unmatched closing tag must not lower depth_, or the limit would stop matching what is open.
  template <class T>
  void Pop(std::vector<T>& stack) {
    if (stack.empty()) return;
    stack.pop_back();
    --depth_;
  }

  // Returns true for a known name even with nothing open, so the tag vanishes from the text; an
  // unknown name returns false and is shown.
  bool Close(std::string_view name) {
    if (int* counter = Counter(name)) {
      if (*counter > 0) {
        --*counter;
        --depth_;
      }
      return true;
    }
    if (EqualsIgnoreCase(name, "color")) {
      Pop(colors_);
    } else if (EqualsIgnoreCase(name, "mark")) {
      Pop(marks_);
    } else if (EqualsIgnoreCase(name, "size")) {
      Pop(sizes_);
    } else if (EqualsIgnoreCase(name, "link")) {
      Pop(links_);
    } else {
      return false;
    }
    return true;
  }

  std::optional<Size> ReadSize(std::string_view value) const {
    // With no size open, this is absolute 0 and scale 1, meaning the label's own size.
    const Size outer = sizes_.empty() ? Size{} : sizes_.back();
    if (!value.empty() && value.back() == '%') {
      const std::optional<float> percent = ParseNumber(value.substr(0, value.size() - 1));
      if (!percent) return std::nullopt;
      // Percentages multiply: inside <size=20>, two nested 50% tags give absolute 20 with scale
      // 0.5, then 0.25. The clamp applies to the product, not to each percentage.
      return Size{outer.absolute, std::clamp(outer.scale * *percent / 100, kMinSizeScale, kMaxSizeScale)};
    }
    const std::optional<float> absolute = ParseNumber(value);
    if (!absolute) return std::nullopt;
    // An absolute size resets the scale, so percentages outside it no longer count.
    return Size{std::clamp(*absolute, kMinTagSize, kMaxTagSize), 1};
  }

  int bold_ = 0, italic_ = 0, underline_ = 0, strike_ = 0;
  std::vector<Color> colors_;
  std::vector<Color> marks_;
  std::vector<Size> sizes_;
  std::vector<std::string> links_;
  int depth_ = 0;
};

// Collects visible text into runs. While open_ is true the last run can still grow; otherwise the
// next text starts a new one with the attributes of that moment.
class RunBuilder {
 public:
  explicit RunBuilder(std::vector<TextRun>& runs) : runs_(runs) {}

  // Appends source bytes [begin, end) as visible text in the current attributes.
  void Text(std::string_view source, size_t begin, size_t end, const StyleState& state) {
    // Empty ranges add nothing, so adjacent tags such as "<b><i>" leave no empty runs.
    if (begin == end) return;
    if (!open_) {
      runs_.push_back(state.Current());
      runs_.back().sourceBegin = begin;
      open_ = true;
    }
    runs_.back().text.append(source.substr(begin, end - begin));
    runs_.back().sourceEnd = end;
  }
  // Adds a run holding just a newline, with a source range that covers the whole tag. The previous
  // run is closed first so later text cannot be appended to the newline.
  void Break(size_t begin, size_t end, const StyleState& state) {
    End();
    TextRun run = state.Current();
    run.text.push_back('\n');
    run.sourceBegin = begin;
    run.sourceEnd = end;
    runs_.push_back(std::move(run));
  }
  // Attributes may change: the next text starts a new run.
  void End() { open_ = false; }

 private:
  std::vector<TextRun>& runs_;
  bool open_ = false;
};

}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  const std::string_view hex = text.substr(1);
  const size_t n = hex.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  const size_t digitsPerChannel = n <= 4 ? 1 : 2;
  // Alpha keeps its 1 when the text has only three channels.
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < n / digitsPerChannel; ++i) {
    int value = 0;
    for (size_t d = 0; d < digitsPerChannel; ++d) {
      const int digit = HexDigit(hex[i * digitsPerChannel + d]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    // Repeats the digit: 8 becomes 136, which is 0x88, and F becomes 255.
    if (digitsPerChannel == 1) value *= 17;
    channels[i] = static_cast<float>(value) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::vector<TextRun> ParseRichText(std::string_view text, bool richText) {
  std::vector<TextRun> runs;
  if (text.empty()) return runs;
  if (!richText) {
    TextRun run;
    run.text = std::string(text);
    run.sourceEnd = text.size();
    runs.push_back(std::move(run));
    return runs;
  }
  StyleState state;
  RunBuilder builder(runs);
  // Bytes from textStart up to i have been read as visible text but not yet given to the builder.
  size_t textStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    // A tag ends at the first '>' unless another '<' comes first (then this '<' is literal).
    const size_t limit = std::min(text.size(), i + 1 + kMaxTagLength);
    // From i = 0 the limit is at most 257, so '>' can sit at index 256 at the latest, with 255
    // characters inside the tag.
    size_t close = i + 1;
    while (close < limit && text[close] != '>' && text[close] != '<') ++close;
    // Stopped by another '<', the limit or the end of the text. Only this '<' is skipped, so a tag
    // starting right after it is still found.
    if (close >= limit || text[close] != '>') {
      ++i;
      continue;
    }
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    // The text so far keeps the attributes it was read under; a literal '<' extends the same run.
    builder.Text(text, textStart, i, state);
    textStart = i;
    // The builder is not told to end the run, so the '<' at textStart joins the run just written.
    if (!state.Apply(tag)) {
      ++i;
      continue;
    }
    if (EqualsIgnoreCase(tag, "br")) {
      builder.Break(i, close + 1, state);
    }
    // A dropped closing tag ends the run too, so "x</b>y" gives two runs with equal attributes.
    builder.End();
    i = close + 1;
    textStart = i;
  }
  builder.Text(text, textStart, text.size(), state);
  return runs;
}

// "a<b" becomes "a<<b></b>b": the first '<' meets a second one and stays literal, and the empty
// pair opens and closes bold. The text then reads as two runs, "a<" and "b".
std::string EscapeRichText(std::string_view text) {
  // A '<' followed by another '<' is literal; "<b></b>" leaves the style as it was.
  constexpr std::string_view kBreaker = "<b></b>";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '<') out.append(kBreaker);
  }
  return out;
}

// A <br> contributes "\n" here, so the result can differ from the source even beyond the removed
// tags.
std::string VisibleText(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

}  // namespace eng
