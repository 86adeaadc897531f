// Calendar arithmetic in the machine's local time zone. File dates in the
// BBS's databases are local calendar days, so decoding and showing them needs
// the zone's rules; the C library keeps those, and reaching them safely
// differs between platforms.
#pragma once

#include "sys/clock.h"

namespace sys {

// A local calendar reading: month 1..12, day 1..31.
struct CivilTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local calendar reading of t, to the whole second below it.
CivilTime Local(Time t);

// The instant of a local calendar reading. Fields outside their range carry
// over as the C library's normalisation does (31 April is 1 May, day 0 the
// last day of the month before); a time skipped by a daylight-saving change
// moves forward past the gap.
Time FromLocal(const CivilTime& c);

}  // namespace sys
