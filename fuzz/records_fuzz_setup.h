#pragma once

// Shared by the fuzz targets that read records: quiet logs, the puzzle's number facts installed
// once, and the input as text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"

inline std::string RecordsFuzzText(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    eng::Log::SetQuiet(true);
    qm::InstallPuzzleNumberRules();
    return true;
  }();
  (void)ready;
  return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}
