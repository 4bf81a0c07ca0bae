/*
 * Breaks styled runs into lines and places them in a box. LayoutText() drives a Breaker in a fixed
 * order: Items() groups the text into words, spaces and breaks, BreakLines() fills lines with
 * them, ApplyEllipsis() cuts what is too large if asked to, and Place() turns lines into
 * positioned spans, link boxes and bounds. Until Place(), text is passed around as byte ranges
 * into the runs, so each piece keeps its style and its place in the source, which caret placement
 * depends on.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <unordered_map>

#include "engine/text/utf8.h"

namespace eng {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// Rounding slack when comparing a measured width with the box.
constexpr float kFitSlack = 1e-3f;

// A run's size and style after the label's settings are applied, stored at the run's own index.
struct RunInfo {
  float size;
  FontStyle style;
};

// Bytes [begin, end) of one run's text, or the ellipsis drawn in that run's attributes.
struct Seg {
  int run;
  size_t begin;
  size_t end;
  bool ellipsis = false;
};

// Neighbouring text of one kind, even across runs: "ab<b>cd</b>" is one word of two segments, so a
// change of style is no place to wrap.
struct Item {
  enum class Kind { Word, Space, Break } kind;
  std::vector<Seg> segs;
  float width = 0;
};

struct Line {
  std::vector<Seg> segs;
  float size = 0;  // the largest font size on the line (or the size of the break that ended it)
  size_t sourceBegin = 0;
  size_t sourceEnd = 0;
};

class Breaker {
 public:
  // Keeps references to all three arguments, so they must outlive the breaker.
  Breaker(const Font& font, const std::vector<TextRun>& runs, const TextLayoutOptions& options)
      : font_(font), runs_(runs), options_(options) {
    for (const TextRun& run : runs) {
      // The clamp keeps sizes from tags within zero and the upper limit, whatever the label's
      // size. Styles add up: a bold label stays bold inside an italic run.
      info_.push_back({std::clamp(run.EffectiveSize(options.fontSize), 0.0f, kMaxTagSize * kMaxSizeScale), run.style | options.style});
    }
  }

  std::string_view Text(const Seg& seg) const {
    return seg.ellipsis ? kEllipsis : std::string_view(runs_[seg.run].text).substr(seg.begin, seg.end - seg.begin);
  }
  float Width(const Seg& seg) const { return font_.Measure(Text(seg), info_[seg.run].style, info_[seg.run].size); }
  float Width(const std::vector<Seg>& segs) const {
    float w = 0;
    for (const Seg& seg : segs) w += Width(seg);
    return w;
  }
  const RunInfo& Info(int run) const { return info_[run]; }
  size_t SourceOf(int run, size_t offset) const { return runs_[run].sourceBegin + offset; }
  // Where the source of `seg` ends; a <br> run's one "\n" stands for its whole tag.
  size_t SourceEnd(const Seg& seg) const {
    const TextRun& run = runs_[seg.run];
    // When a run's text is as long as its source, offsets map byte for byte. A <br> has one byte
    // of text for four of source, so its end is the end of the run.
    return run.text.size() == run.sourceEnd - run.sourceBegin ? SourceOf(seg.run, seg.end) : run.sourceEnd;
  }

  std::vector<Item> Items() const {
    std::vector<Item> items;
    for (int r = 0; r < static_cast<int>(runs_.size()); ++r) {
      const std::string& text = runs_[r].text;
      for (size_t i = 0; i < text.size();) {
        // Moves by whole characters, so no segment border falls inside a multi-byte one.
        const size_t step = utf8::StepLength(text, i);
        const Item::Kind kind = text[i] == '\n' ? Item::Kind::Break : text[i] == ' ' ? Item::Kind::Space : Item::Kind::Word;
        // Breaks are not merged, so two in a row give two items and thus a blank line.
        const bool extend = !items.empty() && kind != Item::Kind::Break && items.back().kind == kind;
        if (!extend) items.push_back({kind, {}, 0});
        std::vector<Seg>& segs = items.back().segs;
        // Grows the last segment while the bytes follow on in the same run; a new run starts a new
        // segment.
        if (!segs.empty() && segs.back().run == r && segs.back().end == i) {
          segs.back().end = i + step;
        } else {
          segs.push_back({r, i, i + step});
        }
        i += step;
      }
    }
    // Measured once the items are complete, so each segment is measured as a whole and not
    // character by character.
    for (Item& item : items) {
      if (item.kind != Item::Kind::Break) item.width = Width(item.segs);
    }
    return items;
  }

  // The longest prefix of `segs` no wider than `maxWidth`, cut at a character boundary, with at
  // least `minChars` characters; the rest goes to `rest`.
  std::vector<Seg> FittingPrefix(const std::vector<Seg>& segs, float maxWidth, size_t minChars, std::vector<Seg>& rest) const {
    struct Cut {
      size_t seg;
      size_t offset;
    };
    std::vector<Cut> cuts;  // after each character
    for (size_t s = 0; s < segs.size(); ++s) {
      const std::string_view text = Text(segs[s]);
      for (size_t i = 0; i < text.size();) {
        i += utf8::StepLength(text, i);
        cuts.push_back({s, i});
      }
    }
    // Cuts after the first `chars` characters. Width trials pass no tail and so skip building the
    // rest.
    auto split = [&](size_t chars, std::vector<Seg>* tail) {
      std::vector<Seg> head;
      if (chars == 0) {
        if (tail) *tail = segs;
        return head;
      }
      const Cut cut = cuts[chars - 1];
      head.assign(segs.begin(), segs.begin() + static_cast<ptrdiff_t>(cut.seg) + 1);
      Seg& last = head.back();
      // Cut offsets count from the start of their segment, so its begin is added to get a byte of
      // the run.
      const size_t cutByte = last.begin + cut.offset;
      if (tail) {
        tail->clear();
        // An empty remainder is left out, so the tail is empty exactly when everything went into
        // the head. BreakLines() ends its loop on that.
        if (cutByte < last.end) tail->push_back({last.run, cutByte, last.end});
        tail->insert(tail->end(), segs.begin() + static_cast<ptrdiff_t>(cut.seg) + 1, segs.end());
      }
      last.end = cutByte;
      return head;
    };
    auto fits = [&](size_t chars) { return Width(split(chars, nullptr)) <= maxWidth + kFitSlack; };
    // Exponential then binary search: the cost follows the length of the prefix, not of the word.
    size_t good = std::min(minChars, cuts.size());
    // One past the end stands for no failing length found yet.
    size_t bad = cuts.size() + 1;
    // With 20 characters of which 11 fit, 1, 2, 4 and 8 fit and 16 fails. The search between 8 and
    // 16 then tries 12, 10 and 11 and ends at 11.
    for (size_t probe = std::max<size_t>(good, 1); probe <= cuts.size(); probe *= 2) {
      if (!fits(probe)) {
        bad = probe;
        break;
      }
      good = probe;
    }
    // The doubling passed the end without a failure: with 20 characters it stops after 16, so the
    // full length still has to be tried.
    if (bad > cuts.size() && good < cuts.size()) {
      if (fits(cuts.size())) good = cuts.size();
      else bad = cuts.size();
    }
    while (bad - good > 1) {
      const size_t mid = good + (bad - good) / 2;
      (fits(mid) ? good : bad) = mid;
    }
    return split(good, &rest);
  }

  // Fills lines greedily. Spaces wait in `pending` and count only once a word follows: with a
  // limit of 100, 60 of content, a space of 10 and a word of 40 make 110, so the word wraps and
  // the space stays behind as trailing space.
  std::vector<Line> BreakLines(const std::vector<Item>& items) const {
    // Without a positive width there is nothing to wrap at, and lines end only at breaks.
    const bool wrap = options_.wordWrap && options_.boxWidth > 0;
    const float limit = options_.boxWidth;
    std::vector<Line> lines;
    Line line;
    float content = 0;  // width up to the end of the last word
    float pending = 0;  // spaces after it
    bool hasWord = false;
    bool afterWrap = false;
    // The next line starts at the source offset where this one ended, so wrapped lines leave no
    // gap between them.
    auto finish = [&](size_t sourceEnd) {
      line.sourceEnd = sourceEnd;
      lines.push_back(std::move(line));
      line = Line{};
      line.sourceBegin = sourceEnd;
      content = pending = 0;
      hasWord = false;
    };
    // Spaces waiting before the word are now inside the line, so they join the content width.
    auto append = [&](const std::vector<Seg>& segs, float width) {
      line.segs.insert(line.segs.end(), segs.begin(), segs.end());
      content += pending + width;
      pending = 0;
      hasWord = true;
    };
    for (const Item& item : items) {
      const Seg& first = item.segs.front();
      switch (item.kind) {
        case Item::Kind::Break:
          // A blank line has no segments to take a height from, so it uses the size of its break.
          if (line.segs.empty()) line.size = info_[first.run].size;
          // The line ends before the break and the next begins after it, so an offset at the break
          // itself still belongs to this line.
          finish(SourceOf(first.run, first.begin));
          line.sourceBegin = SourceEnd(first);
          afterWrap = false;
          break;
        case Item::Kind::Space:
          if (afterWrap && !hasWord) {
            line.sourceBegin = SourceOf(item.segs.back().run, item.segs.back().end);
            break;  // a wrapped line does not start with the spaces it wrapped at
          }
          line.segs.insert(line.segs.end(), item.segs.begin(), item.segs.end());
          pending += item.width;
          break;
        case Item::Kind::Word: {
          // Needs a word already on the line; otherwise a word that is too wide would leave an
          // empty line above it.
          if (wrap && hasWord && content + pending + item.width > limit + kFitSlack) {
            finish(SourceOf(first.run, first.begin));
            afterWrap = true;
          }
          if (!wrap || content + pending + item.width <= limit + kFitSlack) {
            append(item.segs, item.width);
            break;
          }
          // A word wider than the box is broken between characters.
          std::vector<Seg> rest = item.segs;
          while (true) {
            std::vector<Seg> tail;
            // At least one character is taken on a line without a word, so the loop ends even in a
            // box narrower than a character. With a limit of 50 and characters 20 wide, five
            // characters become 2, 2 and 1.
            std::vector<Seg> head = FittingPrefix(rest, std::max(0.0f, limit - content - pending), hasWord ? 0 : 1, tail);
            if (tail.empty()) {
              append(head, Width(head));
              break;
            }
            if (!head.empty()) append(head, Width(head));
            finish(SourceOf(tail.front().run, tail.front().begin));
            afterWrap = true;
            rest = std::move(tail);
          }
          break;
        }
      }
    }
    const size_t end = runs_.empty() ? 0 : runs_.back().sourceEnd;
    // The last line is closed even when empty, so text ending in a break has a blank line after
    // it.
    finish(end);
    for (Line& l : lines) {
      for (const Seg& seg : l.segs) l.size = std::max(l.size, info_[seg.run].size);
      // A line with no segments and no break of its own, such as that last one, takes the label's
      // size.
      if (l.size <= 0) l.size = options_.fontSize;
    }
    return lines;
  }

  // Drops what does not fit the box and ends the cut line with an ellipsis.
  void ApplyEllipsis(std::vector<Line>& lines, bool& truncated) const {
    if (options_.boxHeight > 0) {
      float height = 0;
      size_t keep = 0;
      // The first line is kept even if it is taller than the box. With a height of 100 and lines
      // of 40, two are kept, as a third would reach 120.
      while (keep < lines.size() && (keep == 0 || height + lines[keep].size * font_.lineHeight() <= options_.boxHeight + kFitSlack)) {
        height += lines[keep].size * font_.lineHeight();
        ++keep;
      }
      if (keep < lines.size()) {
        // The last kept line takes over the source of the dropped ones, so offsets in the hidden
        // text still belong to a line.
        lines[keep - 1].sourceEnd = lines.back().sourceEnd;
        lines.resize(keep);
        EndWithEllipsis(lines.back(), true);
        truncated = true;
      }
    }
    // Width is handled line by line, and a line already marked by the height cut is skipped, so it
    // does not get a second ellipsis.
    if (options_.boxWidth > 0) {
      for (Line& line : lines) {
        if (!HasEllipsis(line) && ContentWidth(line.segs) > options_.boxWidth + kFitSlack) {
          EndWithEllipsis(line, false);
          truncated = true;
        }
      }
    }
  }

  // Width without trailing spaces.
  float ContentWidth(std::vector<Seg> segs) const {
    TrimTrailingSpaces(segs);
    return Width(segs);
  }

  // Builds each line's spans first, then measures them from x = 0, and shifts them once the line's
  // width is known.
  TextLayout Place(const std::vector<Line>& lines, bool truncated) const {
    TextLayout layout;
    layout.truncated = truncated;
    std::unordered_map<std::string, int> linkIndex;
    const auto hf = Fraction(options_.horizontal);
    const auto vf = Fraction(options_.vertical);
    float total = 0;
    for (const Line& line : lines) total += line.size * font_.lineHeight();
    // Aligns the whole block: 40 of text in the middle of a box of 100 starts at 50 - 20 = 30.
    // Without a box height it starts at -20, centred on the origin.
    float top = std::max(options_.boxHeight, 0.0f) * vf - total * vf;
    const float left = std::max(options_.boxWidth, 0.0f) * hf;
    float minX = left, maxX = left;
    for (const Line& src : lines) {
      TextLine& line = layout.lines.emplace_back();
      line.top = top;
      line.height = src.size * font_.lineHeight();
      line.sourceBegin = src.sourceBegin;
      line.sourceEnd = src.sourceEnd;
      float ascent = 0;
      // The largest ascent sets the baseline, so small and large text on a line stand on the same
      // one.
      for (const Seg& seg : src.segs) ascent = std::max(ascent, info_[seg.run].size * font_.ascent());
      line.baseline = top + (src.segs.empty() ? src.size * font_.ascent() : ascent);
      float x = 0;
      for (size_t i = 0; i < src.segs.size(); ++i) {
        const Seg& seg = src.segs[i];
        const TextRun& run = runs_[seg.run];
        TextSpan* span = line.spans.empty() ? nullptr : &line.spans.back();
        // Pieces that follow on in one run become one span again: "two", " " and "words" are
        // measured together as "two words". The first segment has no span before it, so the
        // previous segment is not read there.
        const bool joins = span && !seg.ellipsis && !src.segs[i - 1].ellipsis && src.segs[i - 1].run == seg.run &&
                           src.segs[i - 1].end == seg.begin;
        if (joins) {
          span->text.append(Text(seg));
          span->sourceEnd = SourceOf(seg.run, seg.end);
          continue;
        }
        span = &line.spans.emplace_back();
        span->text = std::string(Text(seg));
        span->size = info_[seg.run].size;
        span->style = info_[seg.run].style;
        span->color = run.color;
        span->mark = run.mark;
        span->sourceBegin = SourceOf(seg.run, seg.ellipsis ? seg.end : seg.begin);
        span->sourceEnd = SourceOf(seg.run, seg.end);
        // An id seen before keeps its number, so a link used in several places has one entry in
        // `links`. The size is read before the insertion, so new ids are numbered from 0.
        if (run.link) span->link = linkIndex.try_emplace(*run.link, static_cast<int>(linkIndex.size())).first->second;
        // A mark counts as a colour too, so Rasterize() in the label does not tint such text.
        layout.hasExplicitColor = layout.hasExplicitColor || run.color || run.mark;
      }
      float contentEnd = 0;
      for (TextSpan& span : line.spans) {
        span.x = x;
        span.width = font_.Measure(span.text, span.style, span.size);
        x += span.width;
        // Trailing spaces keep their place in the span but not in the line's width, so they do not
        // push centred or right-aligned text aside.
        const size_t ink = span.text.find_last_not_of(' ');
        if (ink != std::string::npos) {
          contentEnd = span.x + font_.Measure(std::string_view(span.text).substr(0, ink + 1), span.style, span.size);
        }
      }
      line.width = contentEnd;
      line.x = left - line.width * hf;
      for (TextSpan& span : line.spans) span.x += line.x;
      minX = std::min(minX, line.x);
      maxX = std::max(maxX, line.x + line.width);
      layout.width = std::max(layout.width, line.width);
      top += line.height;
    }
    layout.height = total;
    const float blockTop = layout.lines.empty() ? top : layout.lines.front().top;
    layout.bounds = RectF{minX, blockTop, maxX - minX, total};
    layout.links.resize(linkIndex.size());
    for (const auto& [id, index] : linkIndex) layout.links[index] = id;
    // Runs after the shift, when span positions are final. A link over several spans or lines gets
    // a box for each, as tall as its line.
    for (const TextLine& line : layout.lines) {
      for (const TextSpan& span : line.spans) {
        if (span.link >= 0) layout.linkBoxes.push_back({span.link, RectF{span.x, line.top, span.width, line.height}});
      }
    }
    return layout;
  }

 private:
  static float Fraction(HorizontalAlignment a) {
    return a == HorizontalAlignment::Left ? 0.0f : a == HorizontalAlignment::Center ? 0.5f : 1.0f;
  }
  static float Fraction(VerticalAlignment a) {
    return a == VerticalAlignment::Top ? 0.0f : a == VerticalAlignment::Middle ? 0.5f : 1.0f;
  }

  static bool HasEllipsis(const Line& line) { return !line.segs.empty() && line.segs.back().ellipsis; }

  // Drops segments that are only spaces and shortens the last one with ink. An ellipsis counts as
  // ink and ends the trimming.
  void TrimTrailingSpaces(std::vector<Seg>& segs) const {
    while (!segs.empty()) {
      const std::string_view text = Text(segs.back());
      const size_t ink = text.find_last_not_of(' ');
      if (ink != std::string_view::npos) {
        if (!segs.back().ellipsis) segs.back().end = segs.back().begin + ink + 1;
        return;
      }
      segs.pop_back();
    }
  }

  // `always`: text follows that was dropped, so the ellipsis is shown even when the line fits.
  void EndWithEllipsis(Line& line, bool always) const {
    if (line.segs.empty()) return;  // an empty line has nothing to end
    std::vector<Seg> segs = line.segs;
    TrimTrailingSpaces(segs);
    const int run = segs.empty() ? line.segs.front().run : segs.back().run;
    const float markWidth = font_.Measure(kEllipsis, info_[run].style, info_[run].size);
    // Room for the mark comes off the box first: with a box of 100 and a mark of 10, the text may
    // take 90. Cutting can expose new spaces at the end, hence the second trim.
    if (options_.boxWidth > 0 && Width(segs) + markWidth > options_.boxWidth + kFitSlack) {
      std::vector<Seg> rest;
      segs = FittingPrefix(segs, std::max(0.0f, options_.boxWidth - markWidth), 0, rest);
      TrimTrailingSpaces(segs);
    } else if (!always) {
      return;
    }
    // Looked up again, since the cut may have ended in an earlier run. The mark starts and ends at
    // the cut, so it covers no source bytes.
    const int markRun = segs.empty() ? line.segs.front().run : segs.back().run;
    const size_t at = segs.empty() ? line.segs.front().begin : segs.back().end;
    line.segs = std::move(segs);
    line.segs.push_back({markRun, at, at, true});
  }

  const Font& font_;
  const std::vector<TextRun>& runs_;
  const TextLayoutOptions& options_;
  std::vector<RunInfo> info_;
};

}  // namespace

// One set of counters for the process, created on the first call.
TextStats& TextStats::Get() {
  static TextStats stats;
  return stats;
}

// Edges count as inside, and where boxes touch the earlier one wins. The pointer refers to an
// entry of `links`, so it is good only while this layout is.
const std::string* TextLayout::LinkAt(Vec2 point) const {
  for (const TextLinkBox& box : linkBoxes) {
    const RectF& r = box.box;
    if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h) return &links[box.link];
  }
  return nullptr;
}

TextLayout LayoutText(const Font* font, const std::vector<TextRun>& runs, const TextLayoutOptions& options) {
  // The negated test also catches a NaN size. The result has no lines, which callers must expect,
  // and it is not counted as a layout.
  if (!font || runs.empty() || !(options.fontSize > 0)) {
    TextLayout empty;
    empty.bounds = RectF{0, 0, 0, 0};
    return empty;
  }
  ++TextStats::Get().layouts;
  const Breaker breaker(*font, runs, options);
  // The ellipsis step changes the lines in place, so it has to come before Place() copies them
  // into spans.
  std::vector<Line> lines = breaker.BreakLines(breaker.Items());
  bool truncated = false;
  if (options.overflow == TextOverflow::Ellipsis) breaker.ApplyEllipsis(lines, truncated);
  return breaker.Place(lines, truncated);
}

}  // namespace eng
