/*
 * Packs calendar fields into DOS words and counts days back from the clock in steps of 86400
 * seconds.
 */
#include "support/dates.h"

#include <ctime>

namespace testsupport {

uint32_t DosDate(int year, int month, int day) {
  // 1993-07-01 gives 13 << 9 | 7 << 5 | 1 = 6881.
  return static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
}

uint32_t DosDateTime(const sys::CivilTime& c) {
  uint32_t time = static_cast<uint32_t>(c.hour << 11 | c.minute << 5 | c.second / 2);
  return DosDate(c.year, c.month, c.day) << 16 | time;
}

uint32_t DaysAgo(int64_t days) {
  return static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)) - days * 86400);
}

}  // namespace testsupport
