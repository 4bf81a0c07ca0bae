#pragma once

// Wall-clock helpers: ISO 8601 texts and the daily and weekly competition periods (UTC).

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::server {

// "2026-12-27T19:04:05Z" for seconds since the epoch.
std::string IsoUtc(int64_t unixSeconds);

struct Period {
  std::string key;  // "2026-12-27" for a day, "2026-W52" for an ISO week
  int64_t startsAt = 0;
  int64_t endsAt = 0;  // exclusive
};

// The period of the given kind ("daily" or "weekly") that contains `now`; false for another kind.
bool PeriodContaining(std::string_view kind, int64_t now, Period& out);

}  // namespace qm::server
