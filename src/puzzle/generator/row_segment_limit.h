#pragma once

// Keeps generated solutions from running along one line: at most three path cells may stand next
// to each other on any row, column or diagonal, and a cell placed as the middle of a line of three
// stands in a run of its own.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/board/padded_grid.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// One cell of a path: its grid index and whether it was placed as the middle cell of a line of
// three whose ends were already set (a distance-2 link).
struct RowPathEntry {
  int32_t x = 0;
  int32_t y = 0;
  bool middle = false;
  friend bool operator==(const RowPathEntry&, const RowPathEntry&) = default;
};

class RowSegmentLimit {
 public:
  // The cells of a path that passes the rule and stands on the field, marked by place: the answer
  // of CandidateLinesSatisfy for a cell on the field in a few steps along its four lines, instead
  // of a walk over the whole path. The generator asks it once per candidate cell and move.
  class PathGrid {
   public:
    // Negative counts as CandidateLinesSatisfy takes them.
    void Reset(int columns, int rows);
    bool Contains(int32_t x, int32_t y) const;
    // False (and nothing marked) for a cell off the field or one already on the path; the grid
    // then no longer holds the path.
    bool Add(const RowPathEntry& entry);
    // CandidateLinesSatisfy(path, x, y, middle) of the path added so far; (x, y) on the field.
    bool CandidateLinesSatisfy(int32_t x, int32_t y, bool middle) const;

   private:
    enum Mark : uint8_t { Free, Plain, Middle };
    Mark At(int x, int y) const;
    // The runs along the four axes through a plain cell, markAt(axis, k) giving the mark k steps
    // along the axis (k = -3..3, not 0).
    template <class MarkAt>
    static bool RunsFit(MarkAt&& markAt);
    bool PlainCellLinesSatisfy(int place) const;
    bool PlainCellLinesSatisfyOffField(int32_t x, int32_t y) const;
    int columns_ = 0;
    int rows_ = 0;
    // Marks by place on a grid with a border as wide as the longest run followed.
    PaddedGrid grid_;
    std::vector<Mark> marks_;
    // The axes' forward steps as offsets on grid_.
    std::array<int, 4> steps_{};
    // By place, the answer for a plain cell: 0 not known, 1 passes, 2 fails. An added path cell
    // changes it only for the places up to MaxMovesPerRowSegment steps away on its four lines.
    mutable std::vector<uint8_t> plainAnswers_;
  };

  // A run of more than this many path cells on one line fails.
  static constexpr int MaxMovesPerRowSegment = 3;
  // Counts used in place of negative ones.
  static constexpr int DefaultColumns = 10;
  static constexpr int DefaultRows = 12;
  // TryDistanceFromAnchor gives up after this many steps.
  static constexpr int MaxAnchorSteps = 100;

  // One axis of the grid: the neighbour index one way and the other way.
  struct AxisStep {
    GridIndex (*forward)(int x, int y);
    GridIndex (*backward)(int x, int y);
  };
  // Vertical, horizontal, up-right diagonal, up-left diagonal.
  static constexpr std::array<AxisStep, 4> AxisSteps{{
      {&SquareUtil::UpIdx, &SquareUtil::DownIdx},
      {&SquareUtil::RightIdx, &SquareUtil::LeftIdx},
      {&SquareUtil::UpRightIdx, &SquareUtil::DownLeftIdx},
      {&SquareUtil::UpLeftIdx, &SquareUtil::DownRightIdx},
  }};

  static bool PathSatisfiesRowLimit(std::span<const RowPathEntry> path, int columns, int rows);
  // PathSatisfiesRowLimit of the path with (x, y, middle) appended; the path is not copied.
  static bool CandidateAllowed(std::span<const RowPathEntry> path, int32_t x, int32_t y, bool middle,
                               int columns, int rows);
  // The run rule on the four lines through (x, y) only, with (x, y, middle) appended: the answer of
  // CandidateAllowed whenever the path passes on its own (the other lines do not change).
  static bool CandidateLinesSatisfy(std::span<const RowPathEntry> path, int32_t x, int32_t y, bool middle,
                                    int columns, int rows);
  // The eight distance-2 links.
  static bool IsSkip2Link(LinkValueType link);

  // The first cell of the line through (x, y) when stepping backward while the next cell is on the
  // field; always true.
  static bool TryCanonicalAnchor(int32_t x, int32_t y, GridIndex (*backward)(int, int), int columns,
                                 int rows, GridIndex& anchor);
  // Steps forward from the anchor until (x, y); false when that leaves the field or takes more
  // than MaxAnchorSteps steps.
  static bool TryDistanceFromAnchor(int32_t x, int32_t y, GridIndex anchor, GridIndex (*forward)(int, int),
                                    int columns, int rows, int& distance);

 private:
  // The rule over the path and `extra`; with onlyExtraLines just the lines through `extra`.
  static bool Satisfies(std::span<const RowPathEntry> path, const RowPathEntry* extra, bool onlyExtraLines,
                        int columns, int rows);
};

}  // namespace qm
