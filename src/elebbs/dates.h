// File dates. The three date fields of a file database header are 32-bit
// numbers whose encoding depends on the tool that wrote them: a packed DOS
// date (sometimes with a two-digit year), seconds since 1970, or the decimal
// digits of the date. Nothing records which, so FileStamp tries every
// plausible reading and keeps the one nearest to the present.
//
// Every function that depends on "now" has a form that takes it, so tests can
// pin the present; the short forms read the clock. Calendar work uses the
// local time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "sys/clock.h"
#include "sys/localtime.h"

namespace elebbs {

// A point in time, or none when a value cannot be read as a date.
using Stamp = std::optional<sys::Time>;

// How far ahead of now a reading may lie and still be believed: a file dated
// tomorrow by a caller in another zone is real, one dated years ahead is a
// misreading.
inline constexpr std::chrono::seconds kFutureSlack{129600};  // 36 hours

// 2000 + y below 80, else 1900 + y.
int twoDigitYear(int y);
// The local midnight of a real calendar day from 1980 to 2099, else none
// (31 April and 29 February of a common year are none).
Stamp validYMD(int year, int month, int day);
// A packed date (day bits 0-4, month bits 5-8, year bits 9-15 counted from
// 1980); with twoDigit, a year field up to 99 is read as a two-digit year.
Stamp packedYear(uint32_t a, bool twoDigit);
// YYYYMMDD or YYMMDD as decimal digits.
Stamp numericStamp(uint32_t v);
// True when a is strictly nearer to now than b.
bool closer(sys::Time now, sys::Time a, sys::Time b);

Stamp FileStamp(uint32_t v, sys::Time now);
Stamp FileStamp(uint32_t v);

// FileStamp for many values against one present, as a pass over a whole
// file base reads them: each calendar day is turned into an instant once,
// not once per file, since the C library's conversions cost more than
// everything else a header's date asks for. Same answers as FileStamp.
// Keep one for a pass only: it does not follow a change of time zone.
class DateReader {
 public:
  explicit DateReader(sys::Time now) : now_(now), limit_(now + kFutureSlack) {}
  Stamp Read(uint32_t v);

 private:
  Stamp day(int year, int month, int day);
  Stamp packed(uint32_t a, bool twoDigit);
  Stamp numeric(uint32_t v);
  sys::Time now_, limit_;
  std::optional<sys::Time> from1980_;  // the local start of 1980, when needed
  std::unordered_map<uint32_t, Stamp> days_;
};

// A day as the door shows dates everywhere: MM-DD-YY.
std::string FormatDay(const sys::CivilTime& c);

// MM-DD-YY in local time, or "Never" when the value is no date.
std::string FormatDate(uint32_t v, sys::Time now);
std::string FormatDate(uint32_t v);

}  // namespace elebbs
