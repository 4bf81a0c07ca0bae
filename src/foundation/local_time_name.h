#pragma once

#include <cstdio>
#include <string>

#include "engine/core/time.h"

namespace qm {

// The local time as "yyyyMMdd_HHmmss", the name of a file or entry the player did not name.
inline std::string LocalTimeName() {
  const eng::DateTime now = eng::Time::LocalNowDate();
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return buffer;
}

}  // namespace qm
