#include "src/puzzle/generator/row_segment_limit.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace qm {
namespace {

bool OnField(GridIndex i, int columns, int rows) { return i.x >= 0 && i.x < columns && i.y >= 0 && i.y < rows; }

// Where an entry stands on its line along one axis.
struct LinePlace {
  GridIndex anchor;
  int distance = 0;
  bool middle = false;
};

bool SameLine(const LinePlace& a, const LinePlace& b) { return a.anchor == b.anchor; }

bool Before(const LinePlace& a, const LinePlace& b) {
  if (a.anchor.x != b.anchor.x) return a.anchor.x < b.anchor.x;
  if (a.anchor.y != b.anchor.y) return a.anchor.y < b.anchor.y;
  return a.distance < b.distance;
}

// Steps from an on-field coordinate v along `step` before the field ends; no limit for step 0.
int StepsToBorder(int v, int step, int count) {
  if (step < 0) return v;
  if (step > 0) return count - 1 - v;
  return std::numeric_limits<int>::max();
}

// The walk of TryCanonicalAnchor and TryDistanceFromAnchor; for a cell on the field the anchor is
// the border of the field, so it is computed instead of walked. `back` is the axis's backward step.
bool FindLinePlace(const RowPathEntry& entry, const RowSegmentLimit::AxisStep& axis, GridIndex back, int columns,
                   int rows, LinePlace& place) {
  if (OnField({entry.x, entry.y}, columns, rows)) {
    const int steps = std::min(StepsToBorder(entry.x, back.x, columns), StepsToBorder(entry.y, back.y, rows));
    if (steps > RowSegmentLimit::MaxAnchorSteps) return false;
    place.anchor = {entry.x + steps * back.x, entry.y + steps * back.y};
    place.distance = steps;
    return true;
  }
  RowSegmentLimit::TryCanonicalAnchor(entry.x, entry.y, axis.backward, columns, rows, place.anchor);
  return RowSegmentLimit::TryDistanceFromAnchor(entry.x, entry.y, place.anchor, axis.forward, columns, rows,
                                                place.distance);
}

// Two field cells share a line along `back` exactly when their offset runs along it (the field is
// a rectangle, so each line crosses it in one piece and has one anchor).
bool OnFieldLineOf(const RowPathEntry& a, const RowPathEntry& b, GridIndex back) {
  return (a.x - b.x) * back.y == (a.y - b.y) * back.x;
}

// The run rule over the places of one axis, sorted by line and distance. Entries at one place are
// one cell: a skip cell when any of them carries the middle mark.
bool RunsSatisfy(std::span<LinePlace> places) {
  for (std::size_t i = 0; i < places.size();) {
    std::size_t sameCell = i + 1;
    while (sameCell < places.size() && SameLine(places[i], places[sameCell]) &&
           places[sameCell].distance == places[i].distance) {
      ++sameCell;
    }
    bool skip = false;
    for (std::size_t k = i; k < sameCell; ++k) skip = skip || places[k].middle;
    for (std::size_t k = i; k < sameCell; ++k) places[k].middle = skip;
    i = sameCell;
  }

  int run = 0;
  bool failed = false;
  const auto closeRun = [&] {
    if (run > RowSegmentLimit::MaxMovesPerRowSegment) failed = true;
    run = 0;
  };
  for (std::size_t i = 0; i < places.size() && !failed; ++i) {
    const LinePlace& place = places[i];
    if (i > 0 && !SameLine(places[i - 1], place)) closeRun();
    else if (i > 0 && place.distance != places[i - 1].distance + 1) closeRun();
    if (place.middle) closeRun();
    ++run;
    if (place.middle) closeRun();
  }
  closeRun();
  return !failed;
}

// The forward steps of the axes, fixed at compile time: asked for every candidate of every move.
constexpr std::array<GridIndex, RowSegmentLimit::AxisSteps.size()> kAxisForward = [] {
  std::array<GridIndex, RowSegmentLimit::AxisSteps.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = RowSegmentLimit::AxisSteps[i].forward(0, 0);
  return all;
}();

}  // namespace

bool RowSegmentLimit::IsSkip2Link(LinkValueType link) {
  switch (link) {
    case LinkValueType::Up2:
    case LinkValueType::UpLeft2:
    case LinkValueType::DownLeft2:
    case LinkValueType::Down2:
    case LinkValueType::DownRight2:
    case LinkValueType::UpRight2:
    case LinkValueType::Left2:
    case LinkValueType::Right2:
      return true;
    default:
      return false;
  }
}

bool RowSegmentLimit::TryCanonicalAnchor(int32_t x, int32_t y, GridIndex (*backward)(int, int), int columns,
                                         int rows, GridIndex& anchor) {
  anchor = {x, y};
  for (GridIndex next = backward(x, y); OnField(next, columns, rows); next = backward(next.x, next.y)) {
    anchor = next;
  }
  return true;
}

bool RowSegmentLimit::TryDistanceFromAnchor(int32_t x, int32_t y, GridIndex anchor, GridIndex (*forward)(int, int),
                                            int columns, int rows, int& distance) {
  GridIndex at = anchor;
  for (int steps = 0; steps <= MaxAnchorSteps; ++steps) {
    if (at == GridIndex{x, y}) {
      distance = steps;
      return true;
    }
    at = forward(at.x, at.y);
    if (!OnField(at, columns, rows)) return false;
  }
  return false;
}

bool RowSegmentLimit::PathSatisfiesRowLimit(std::span<const RowPathEntry> path, int columns, int rows) {
  return Satisfies(path, nullptr, false, columns, rows);
}

bool RowSegmentLimit::CandidateAllowed(std::span<const RowPathEntry> path, int32_t x, int32_t y, bool middle,
                                       int columns, int rows) {
  const RowPathEntry candidate{x, y, middle};
  return Satisfies(path, &candidate, false, columns, rows);
}

bool RowSegmentLimit::CandidateLinesSatisfy(std::span<const RowPathEntry> path, int32_t x, int32_t y, bool middle,
                                            int columns, int rows) {
  const RowPathEntry candidate{x, y, middle};
  return Satisfies(path, &candidate, true, columns, rows);
}

void RowSegmentLimit::PathGrid::Reset(int columns, int rows) {
  columns_ = columns < 0 ? DefaultColumns : columns;
  rows_ = rows < 0 ? DefaultRows : rows;
  grid_ = PaddedGrid(columns_, rows_, MaxMovesPerRowSegment);
  marks_.assign(grid_.size, Free);
  plainAnswers_.assign(grid_.size, 0);
  for (std::size_t i = 0; i < steps_.size(); ++i) steps_[i] = grid_.Offset(kAxisForward[i].x, kAxisForward[i].y);
}

bool RowSegmentLimit::PathGrid::Contains(int32_t x, int32_t y) const { return OnField({x, y}, columns_, rows_); }

bool RowSegmentLimit::PathGrid::Add(const RowPathEntry& entry) {
  if (!Contains(entry.x, entry.y)) return false;
  const int place = grid_.Place(entry.x, entry.y);
  Mark& mark = marks_[static_cast<std::size_t>(place)];
  // A second entry at one place ends the run there and starts the next, which marks cannot show.
  if (mark != Free) return false;
  mark = entry.middle ? Middle : Plain;
  for (const int step : steps_) {
    for (int k = 1; k <= MaxMovesPerRowSegment; ++k) {
      plainAnswers_[static_cast<std::size_t>(place + k * step)] = 0;
      plainAnswers_[static_cast<std::size_t>(place - k * step)] = 0;
    }
  }
  return true;
}

RowSegmentLimit::PathGrid::Mark RowSegmentLimit::PathGrid::At(int x, int y) const {
  if (!Contains(x, y)) return Free;
  return marks_[static_cast<std::size_t>(grid_.Place(x, y))];
}

bool RowSegmentLimit::PathGrid::CandidateLinesSatisfy(int32_t x, int32_t y, bool middle) const {
  // A skip cell stands in a run of its own, and a second entry at a place of the path only splits
  // runs: the path passed before, so it passes now.
  if (middle || At(x, y) != Free) return true;
  if (!Contains(x, y)) return PlainCellLinesSatisfyOffField(x, y);
  const int place = grid_.Place(x, y);
  uint8_t& known = plainAnswers_[static_cast<std::size_t>(place)];
  if (known == 0) known = PlainCellLinesSatisfy(place) ? 1 : 2;
  return known == 1;
}

template <class MarkAt>
bool RowSegmentLimit::PathGrid::RunsFit(MarkAt&& markAt) {
  for (std::size_t axis = 0; axis < kAxisForward.size(); ++axis) {
    // The run through the new cell: the plain path cells next to it both ways, up to a skip cell
    // (which closes a run) or a gap.
    int run = 1;
    for (const int direction : {1, -1}) {
      for (int k = 1; run <= MaxMovesPerRowSegment; ++k) {
        if (markAt(axis, direction * k) != Plain) break;
        ++run;
      }
    }
    if (run > MaxMovesPerRowSegment) return false;
  }
  return true;
}

bool RowSegmentLimit::PathGrid::PlainCellLinesSatisfy(int place) const {
  // The border holds MaxMovesPerRowSegment free places, as far as a run is followed.
  return RunsFit([&](std::size_t axis, int k) { return marks_[static_cast<std::size_t>(place + k * steps_[axis])]; });
}

bool RowSegmentLimit::PathGrid::PlainCellLinesSatisfyOffField(int32_t x, int32_t y) const {
  return RunsFit([&](std::size_t axis, int k) { return At(x + k * kAxisForward[axis].x, y + k * kAxisForward[axis].y); });
}

bool RowSegmentLimit::Satisfies(std::span<const RowPathEntry> path, const RowPathEntry* extra, bool onlyExtraLines,
                                int columns, int rows) {
  if (path.empty() && extra == nullptr) return true;
  if (columns < 0) columns = DefaultColumns;
  if (rows < 0) rows = DefaultRows;

  // Reused between calls: the generator asks once per candidate cell, and neither an allocation
  // nor clearing a large buffer each time is worth it.
  thread_local std::vector<LinePlace> buffer;
  const std::size_t count = path.size() + (extra != nullptr ? 1 : 0);
  if (buffer.size() < count) buffer.resize(count);

  for (const AxisStep& axis : AxisSteps) {
    // The same from every cell; read once instead of once per entry.
    const GridIndex back = axis.backward(0, 0);
    LinePlace extraPlace;
    if (onlyExtraLines && !FindLinePlace(*extra, axis, back, columns, rows, extraPlace)) continue;
    const bool extraOnField = onlyExtraLines && OnField({extra->x, extra->y}, columns, rows);
    std::size_t found = 0;
    const auto place = [&](const RowPathEntry& entry) {
      // Skips placing the field cells of other lines; their anchors would differ.
      if (extraOnField && OnField({entry.x, entry.y}, columns, rows) && !OnFieldLineOf(entry, *extra, back)) return;
      LinePlace& slot = buffer[found];
      if (!FindLinePlace(entry, axis, back, columns, rows, slot)) return;
      if (onlyExtraLines && !SameLine(slot, extraPlace)) return;
      slot.middle = entry.middle;
      ++found;
    };
    for (const RowPathEntry& entry : path) place(entry);
    if (extra != nullptr) place(*extra);
    // Only a run longer than the limit fails, and that needs more places than the limit.
    if (found <= static_cast<std::size_t>(MaxMovesPerRowSegment)) continue;
    const std::span<LinePlace> places = std::span<LinePlace>(buffer).first(found);
    std::sort(places.begin(), places.end(), Before);
    if (!RunsSatisfy(places)) return false;
  }
  return true;
}

}  // namespace qm
