/*
 * Formats epoch seconds as UTC text and finds the day or ISO week around a moment. Both start from
 * DayOf, which cuts a time down to its midnight, and turn days back into seconds with Seconds.
 */
#include "server/periods.h"

#include <chrono>
#include <cstdio>

namespace qm::server {

namespace {

using namespace std::chrono;

// floor rounds down for negative times too: -1 falls on 1969-12-31, not on 1970-01-01.
sys_days DayOf(int64_t unixSeconds) { return floor<days>(sys_seconds{seconds{unixSeconds}}); }

int64_t Seconds(sys_days day) { return duration_cast<seconds>(day.time_since_epoch()).count(); }

}  // namespace

std::string IsoUtc(int64_t unixSeconds) {
  const sys_days day = DayOf(unixSeconds);
  const year_month_day ymd{day};
  // Since the day was rounded down, rest lies within 0 to 86399.
  const int64_t rest = unixSeconds - Seconds(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

// An unknown kind leaves out untouched.
bool PeriodContaining(std::string_view kind, int64_t now, Period& out) {
  const sys_days day = DayOf(now);
  char text[48];
  if (kind == "daily") {
    const year_month_day ymd{day};
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    out = {text, Seconds(day), Seconds(day + days{1})};
    return true;
  }
  if (kind == "weekly") {
    // ISO weeks start on Monday; the week belongs to the year of its Thursday.
    const sys_days monday = day - (weekday{day} - Monday);
    const sys_days thursday = monday + days{3};
    // The week of 2027-01-01 has its Thursday on 2026-12-31, 364 days after the first Thursday,
    // 2026-01-01: 364 / 7 + 1 gives 2026-W53.
    const year isoYear = year_month_day{thursday}.year();
    const sys_days firstThursday = sys_days{isoYear / January / Thursday[1]};
    const int week = static_cast<int>((thursday - firstThursday).count() / 7) + 1;
    std::snprintf(text, sizeof text, "%04d-W%02d", static_cast<int>(isoYear), week);
    out = {text, Seconds(monday), Seconds(monday + days{7})};
    return true;
  }
  return false;
}

}  // namespace qm::server
