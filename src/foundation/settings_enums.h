#pragma once

// Enumerations of the settings record (the sign mode has a header of its own). They are stored by
// number in the persisted settings text, so the values never change.

#include <cstdint>

namespace qm {

// The chosen number representation, in the order of the representation codes "10", "2", "2C6",
// "4", "4C4", "8", "8C4", "8C3S", "8C2", "16", "16C4", "16C2".
enum class NumberRepresentationPreference : int32_t {
  Decimal = 0,
  Base2 = 1,
  Base2C6 = 2,
  Base4 = 3,
  Base4C4 = 4,
  Base8 = 5,
  Base8C4 = 6,
  Base8C3S = 7,
  Base8C2 = 8,
  Base16 = 9,
  Base16C4 = 10,
  Base16C2 = 11,
};

// What happens to filled cells that cannot be derived from the sources.
enum class BaselessCellTreatment : int32_t { Allow = 0, Disable = 1, Error = 2 };

// What happens to empty cells whose implications contradict each other.
enum class ContradictingCellTreatment : int32_t { Disable = 0, Error = 1 };

enum class TargetNumberDisplay : int32_t { EmptyCell = 0, InCell = 1 };

// How targets are given in generated and created games.
enum class TargetingMode : int32_t { ValueAndPosition = 0, PositionOnly = 1, ValueOnly = 2 };

// Games are shared as record text or as a share link.
enum class GameShareFormat : int32_t { Classic = 0, Base64Url = 1 };

}  // namespace qm
