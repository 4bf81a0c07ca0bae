#pragma once

#include <cstdint>

namespace qm {

// The dispatcher's game mode: player, creator and tutorial.
enum class GameModeType : int32_t { Vezuzazuv = 0, Hexcreator = 1, Tutorial = 2 };

// The kind of board session; it chooses the field colours and whether points are awarded.
enum class FieldSessionMode : int32_t { Edit = 0, GeneratedPlay = 1, OwnPlay = 2, CompetitionPlay = 3 };

}  // namespace qm
