// The dates a file database holds, as tests, tools and benchmarks write
// them: Unix seconds, or the packed DOS form many upload processors stored.
#pragma once

#include <cstdint>

#include "sys/localtime.h"

namespace testsupport {

// The DOS date word: years since 1980, month and day in 7, 4 and 5 bits.
uint32_t DosDate(int year, int month, int day);
// A DOS date and time in one value: the date in the high half, the time
// (hours, minutes, seconds in two-second steps) in the low half.
uint32_t DosDateTime(const sys::CivilTime& c);
// Unix seconds of this moment some days ago, as a header's upload date.
uint32_t DaysAgo(int64_t days);

}  // namespace testsupport
