/*
 * Derives what two linked cells say about a third one in line with them. The cell-based methods go
 * through ReadValues, which yields two values and a link or nothing, and TripleRule then does the
 * arithmetic. HexaScriptHelper builds on the pairs: it finds connected ones in lists or sets,
 * gathers the cells they point to and can take those out of a candidate set.
 */
#include "src/puzzle/cells/hexa_pair.h"

#include <utility>

#include "src/puzzle/board/square_util.h"
#include "src/puzzle/cells/triple_rule.h"

namespace qm {

namespace {

using L = LinkValueType;

// The grid offset that leads from the first cell of a pair to the second, with y growing upwards.
// An unlisted link gives no offset at all.
GridIndex StepOf(LinkValueType link) {
  switch (link) {
    case L::Up: return {0, 1};
    case L::UpLeft: return {-1, 1};
    case L::DownLeft: return {-1, -1};
    case L::Down: return {0, -1};
    case L::DownRight: return {1, -1};
    case L::UpRight: return {1, 1};
    case L::Left: return {-1, 0};
    case L::Right: return {1, 0};
    case L::Up2: return {0, 2};
    case L::UpLeft2: return {-2, 2};
    case L::DownLeft2: return {-2, -2};
    case L::Down2: return {0, -2};
    case L::DownRight2: return {2, -2};
    case L::UpRight2: return {2, 2};
    case L::Left2: return {-2, 0};
    case L::Right2: return {2, 0};
    default: return {0, 0};
  }
}

// Depends on the enum order: Up2 must stay the first of the distance-two links, and none of the
// adjacent ones may follow it.
bool IsDistanceTwo(LinkValueType link) { return static_cast<int>(link) >= static_cast<int>(L::Up2); }

std::string CellText(const CellRef& cell) { return cell ? cell->ToString() : "null"; }

}  // namespace

LinkValueType HexaPair::Link() const { return Link(as1.get(), as2.get()); }

std::optional<int32_t> HexaPair::GetAssociatedValue() const { return GetAssociatedValue(as1.get(), as2.get()); }

bool HexaPair::AssociatedEquationHolds(int32_t cellValue) const {
  return AssociatedEquationHolds(as1.get(), as2.get(), cellValue);
}

// Gives at most two cells, and none when the pair lacks a value or a link or the rule implies no
// third cell. After that check both cells are known to be non-null.
std::vector<CellRef> HexaPair::GetConnectedCells() const {
  std::vector<CellRef> cells;
  if (!HasConnectedCells(as1.get(), as2.get())) return cells;
  const LinkValueType link = Link();
  const GridIndex step = StepOf(link);
  // A neighbour can be null, for example beyond the edge of the grid, and is then left out.
  const auto add = [&cells](CellRef cell) {
    if (cell) cells.push_back(std::move(cell));
  };
  if (IsDistanceTwo(link)) {
    // The third cell lies between the two: for (1, 1) and (3, 1) the step is (2, 0), and half of
    // it leads to (2, 1).
    add(as1->NeighbourObj(step.x / 2, step.y / 2));
  } else {
    // Adjacent cells can be extended at both ends: for (1, 1) and (2, 1) the step (1, 0) leads to
    // (3, 1) and back to (0, 1).
    add(as2->NeighbourObj(step.x, step.y));
    add(as1->NeighbourObj(-step.x, -step.y));
  }
  return cells;
}

LinkValueType HexaPair::Link(const HexaScript* as1, const HexaScript* as2) {
  if (!as1 || !as2) return L::None;
  return GridLinks::GetLinkValueType(as1->X(), as1->Y(), as2->X(), as2->Y());
}

// The single gate for cell input. Each stage runs only if the one before it succeeded, so a
// missing first or second value leaves the link at None, and one test covers all failures.
std::optional<HexaPair::Values> HexaPair::ReadValues(const HexaScript* as1, const HexaScript* as2) {
  if (!as1 || !as2) return std::nullopt;
  const std::optional<int32_t> p = as1->GetValue();
  const std::optional<int32_t> q = p ? as2->GetValue() : std::nullopt;
  const LinkValueType link = q ? Link(as1, as2) : L::None;
  if (link == L::None) return std::nullopt;
  return Values{*p, *q, link};
}

std::optional<int32_t> HexaPair::Combine(const Values& v) { return TripleRule::AssociatedValue(v.p, v.q, v.link); }

std::optional<int32_t> HexaPair::GetAssociatedValue(const HexaScript* as1, const HexaScript* as2) {
  const std::optional<Values> v = ReadValues(as1, as2);
  return v ? Combine(*v) : std::nullopt;
}

// Same result for values that are not read from cells; the caller supplies the link, and None
// counts as no pair.
std::optional<int32_t> HexaPair::GetAssociatedValue(std::optional<int32_t> p, std::optional<int32_t> q,
                                                    LinkValueType link) {
  if (!p || !q || link == L::None) return std::nullopt;
  return Combine(Values{*p, *q, link});
}

// False also when the pair is incomplete, so false alone does not prove that the value contradicts
// the cells.
bool HexaPair::AssociatedEquationHolds(const HexaScript* as1, const HexaScript* as2, int32_t cellValue) {
  const std::optional<Values> v = ReadValues(as1, as2);
  return v && TripleRule::EquationHolds(v->p, v->q, v->link, cellValue);
}

bool HexaPair::HasConnectedCells(const HexaScript* as1, const HexaScript* as2) {
  const std::optional<Values> v = ReadValues(as1, as2);
  return v && ImpliesThirdCells(*v);
}

bool HexaPair::HasConnectedCells(std::optional<int32_t> p, std::optional<int32_t> q, LinkValueType link) {
  return p && q && link != L::None && ImpliesThirdCells(Values{*p, *q, link});
}

bool HexaPair::ImpliesThirdCells(const Values& v) { return TripleRule::ImpliesThirdCells(v.p, v.q, v.link); }

std::string HexaPair::ToString() const { return "HP:[" + CellText(as1) + ", " + CellText(as2) + "]"; }

std::vector<HexaPair> HexaScript::GetAssociatedPairList() const {
  std::vector<HexaPair> list;
  for (const AssociatedPairs::Pair& pair : GetAssociatedPairs()) {
    list.emplace_back(CellRef(pair.as1), CellRef(pair.as2));
  }
  return list;
}

bool HexaScriptHelper::TwoCellsAreConnected(const CellRef& h1, const CellRef& h2) {
  return HexaPair(h1, h2).IsConnected();
}

std::vector<HexaPair> HexaScriptHelper::FindConnectedPairs(const std::vector<CellRef>& cells) {
  std::vector<HexaPair> pairs;
  // Starting j after i tests each combination once and never a cell with itself: a, b, c gives ab,
  // ac, bc. The pairs keep the order of the list.
  for (size_t i = 0; i < cells.size(); ++i) {
    for (size_t j = i + 1; j < cells.size(); ++j) {
      if (TwoCellsAreConnected(cells[i], cells[j])) pairs.emplace_back(cells[i], cells[j]);
    }
  }
  return pairs;
}

// Being a set, the result holds a cell once even if several pairs point to it.
HexaCellSet HexaScriptHelper::FindConnectedHexasByPairList(const std::vector<HexaPair>& pairs) {
  HexaCellSet cells;
  for (const HexaPair& pair : pairs) {
    for (CellRef& cell : pair.GetConnectedCells()) cells.insert(std::move(cell));
  }
  return cells;
}

// Tests every cell of the first set against every cell of the second, then the second set within
// itself. Pairs inside the first set alone are not sought: {a} and {b, c} give ab, ac and bc. A
// cell present in both sets can make the same pair appear twice.
std::vector<HexaPair> HexaScriptHelper::FindConnectedPairsByOptAndMandSet(const HexaCellSet& good1Cells,
                                                                          const HexaCellSet& good2Cells) {
  std::vector<HexaPair> pairs;
  for (const CellRef& a : good1Cells) {
    for (const CellRef& b : good2Cells) {
      if (TwoCellsAreConnected(a, b)) pairs.emplace_back(a, b);
    }
  }
  const std::vector<CellRef> within(good2Cells.begin(), good2Cells.end());
  std::vector<HexaPair> inner = FindConnectedPairs(within);
  pairs.insert(pairs.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
  return pairs;
}

// Changes badCells: each cell the pairs point to is moved from there into the result. Cells that
// were not in badCells are ignored.
HexaCellSet HexaScriptHelper::FindRemoveCellsConnectedByPairs(HexaCellSet& badCells,
                                                              const std::vector<HexaPair>& pairs) {
  HexaCellSet found;
  for (const CellRef& cell : FindConnectedHexasByPairList(pairs)) {
    // erase returns how many elements it removed, so one lookup both tests membership and takes
    // the cell out.
    if (badCells.erase(cell) > 0) found.insert(cell);
  }
  return found;
}

}  // namespace qm
