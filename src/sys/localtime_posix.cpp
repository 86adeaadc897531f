/*
 * Converts between instants and local calendar readings through localtime_r and mktime, shifting
 * years by 1900 and months by one each way.
 */
#include <time.h>

#include <chrono>

#include "sys/localtime.h"

namespace sys {

CivilTime Local(Time t) {
  // Rounds down, not toward zero: half a second before the epoch gives -1, not 0.
  auto secs = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
  time_t tt = static_cast<time_t>(secs);
  struct tm tm {};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Time FromLocal(const CivilTime& c) {
  struct tm tm {};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;  // let the zone's rules decide
  time_t tt = mktime(&tm);
  return Time{std::chrono::seconds(tt)};
}

}  // namespace sys
