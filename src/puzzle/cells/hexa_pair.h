#pragma once

// The triple rule's pairs: two cells on one line at distance 1 or 2, the value they imply for the
// third cell of their triple, and the check of a value held there. Axis lines add (top = bottom +
// middle, right = left + middle); diagonals multiply (upper end = lower end x middle).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/cells/hexa_script.h"

namespace qm {

class HexaPair {
 public:
  HexaPair(CellRef first, CellRef second) : as1(std::move(first)), as2(std::move(second)) {}

  // Ordered: for a distance-1 pair the implied value belongs to the cell beyond as2.
  CellRef as1;
  CellRef as2;

  // The direction from as1 to as2; None when either cell is missing or they share no line.
  LinkValueType Link() const;
  bool IsConnected() const { return Link() != LinkValueType::None; }
  // The value the pair implies for the third cell: beyond as2 at distance 1, the middle at
  // distance 2. None where either cell has no value or the active set has no (unique) result.
  std::optional<int32_t> GetAssociatedValue() const;
  // Whether a third cell holding cellValue completes the triple correctly. Diagonals test the
  // product, since a quotient in a cyclic group need not be unique.
  bool AssociatedEquationHolds(int32_t cellValue) const;
  // The third cells of the pair's triples that exist on the grid.
  std::vector<CellRef> GetConnectedCells() const;
  // "HP:[<as1>, <as2>]".
  std::string ToString() const;

  // The same for two cells given directly (null for a missing one), so that the rules' inner loops
  // need neither handles nor a pair object.
  static LinkValueType Link(const HexaScript* as1, const HexaScript* as2);
  static std::optional<int32_t> GetAssociatedValue(const HexaScript* as1, const HexaScript* as2);
  // The same for the cells' values, read beforehand, and the link from as1 to as2.
  static std::optional<int32_t> GetAssociatedValue(std::optional<int32_t> p, std::optional<int32_t> q,
                                                   LinkValueType link);
  static bool AssociatedEquationHolds(const HexaScript* as1, const HexaScript* as2, int32_t cellValue);
  // Whether GetConnectedCells can find anything: both cells hold values on a common line and, off
  // the diagonals, imply a value.
  static bool HasConnectedCells(const HexaScript* as1, const HexaScript* as2);
  // The same for values read beforehand.
  static bool HasConnectedCells(std::optional<int32_t> p, std::optional<int32_t> q, LinkValueType link);

 private:
  struct Values {
    int32_t p;
    int32_t q;
    LinkValueType link;
  };
  static std::optional<Values> ReadValues(const HexaScript* as1, const HexaScript* as2);
  static std::optional<int32_t> Combine(const Values& v);
  static bool ImpliesThirdCells(const Values& v);
};

class HexaScriptHelper {
 public:
  static bool TwoCellsAreConnected(const CellRef& h1, const CellRef& h2);
  // (cells[i], cells[j]) for every i < j on a common line, in index order.
  static std::vector<HexaPair> FindConnectedPairs(const std::vector<CellRef>& cells);
  // The union of the pairs' third cells.
  static HexaCellSet FindConnectedHexasByPairList(const std::vector<HexaPair>& pairs);
  // Every connected (a, b) with a from good1Cells and b from good2Cells, then every connected pair
  // within good2Cells in order.
  static std::vector<HexaPair> FindConnectedPairsByOptAndMandSet(const HexaCellSet& good1Cells,
                                                                 const HexaCellSet& good2Cells);
  // The pairs' third cells that are in badCells, taken out of badCells.
  static HexaCellSet FindRemoveCellsConnectedByPairs(HexaCellSet& badCells, const std::vector<HexaPair>& pairs);
};

}  // namespace qm
