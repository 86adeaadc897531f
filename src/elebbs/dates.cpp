#include "elebbs/dates.h"

#include <cstdio>
#include <limits>

#include "sys/localtime.h"

namespace elebbs {

int twoDigitYear(int y) { return y < 80 ? 2000 + y : 1900 + y; }

Stamp validYMD(int year, int month, int day) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  sys::Time t = sys::FromLocal({year, month, day, 0, 0, 0});
  // The C library carries an impossible day into the next month; a date
  // that does not come back unchanged did not exist.
  sys::CivilTime back = sys::Local(t);
  if (back.year != year || back.month != month || back.day != day) return std::nullopt;
  return t;
}

Stamp packedYear(uint32_t a, bool twoDigit) {
  if (a == 0 || a > 0x1FFFF) return std::nullopt;
  int month = static_cast<int>((a >> 5) & 0x0F);
  int day = static_cast<int>(a & 0x1F);
  if (month == 0 || month > 12 || day == 0) return std::nullopt;
  int y = static_cast<int>((a >> 9) & 0x7F);
  int year = 1980 + y;
  if (twoDigit && y <= 99) year = twoDigitYear(y);
  return validYMD(year, month, day);
}

Stamp numericStamp(uint32_t v) {
  int month = static_cast<int>(v / 100 % 100);
  int day = static_cast<int>(v % 100);
  if (v >= 19800101 && v <= 20991231) return validYMD(static_cast<int>(v / 10000), month, day);
  if (v >= 10101 && v <= 991231)
    return validYMD(twoDigitYear(static_cast<int>(v / 10000)), month, day);
  return std::nullopt;
}

namespace {

// |a - b| in nanoseconds, saturating rather than wrapping for instants
// centuries apart.
uint64_t distance(sys::Time a, sys::Time b) {
  auto x = a.time_since_epoch().count();
  auto y = b.time_since_epoch().count();
  // The unsigned difference of two signed 64-bit values is exact.
  uint64_t d = x >= y ? static_cast<uint64_t>(x) - static_cast<uint64_t>(y)
                      : static_cast<uint64_t>(y) - static_cast<uint64_t>(x);
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return d > kMax ? kMax : d;
}

}  // namespace

bool closer(sys::Time now, sys::Time a, sys::Time b) { return distance(now, a) < distance(now, b); }

Stamp FileStamp(uint32_t v, sys::Time now) {
  if (v == 0) return std::nullopt;
  const sys::Time limit = now + kFutureSlack;
  Stamp best;
  // The first of two equally near readings stays: the order below is the
  // order of preference.
  auto offer = [&](Stamp t) {
    if (!t || *t > limit || sys::Local(*t).year < 1980) return;
    if (!best || closer(now, *t, *best)) best = t;
  };
  if (v <= 0xFFFF) {
    // A 16-bit value is a packed date whenever it can be one.
    offer(packedYear(v, true));
    offer(packedYear(v, false));
    if (best) return best;
  }
  if (v >= 100000001 && v <= 3999999999u) {
    offer(sys::Time{} + std::chrono::seconds(v));
  }
  offer(packedYear(v, true));
  offer(packedYear(v, false));
  if (v > 0xFFFF) {
    // A DOS date-and-time keeps the date in the high half.
    offer(packedYear(v >> 16, true));
    offer(packedYear(v >> 16, false));
  }
  offer(numericStamp(v));
  return best;
}

Stamp FileStamp(uint32_t v) { return FileStamp(v, sys::Now()); }

Stamp DateReader::day(int year, int month, int d) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || d < 1 || d > 31) {
    return std::nullopt;
  }
  const auto key = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | d);
  auto [it, added] = days_.try_emplace(key);
  if (added) it->second = validYMD(year, month, d);
  return it->second;
}

Stamp DateReader::packed(uint32_t a, bool twoDigit) {
  // packedYear's reading, with the day from the memo.
  if (a == 0 || a > 0x1FFFF) return std::nullopt;
  int month = static_cast<int>((a >> 5) & 0x0F);
  int d = static_cast<int>(a & 0x1F);
  if (month == 0 || month > 12 || d == 0) return std::nullopt;
  int y = static_cast<int>((a >> 9) & 0x7F);
  int year = 1980 + y;
  if (twoDigit && y <= 99) year = twoDigitYear(y);
  return day(year, month, d);
}

Stamp DateReader::numeric(uint32_t v) {
  int month = static_cast<int>(v / 100 % 100);
  int d = static_cast<int>(v % 100);
  if (v >= 19800101 && v <= 20991231) return day(static_cast<int>(v / 10000), month, d);
  if (v >= 10101 && v <= 991231) return day(twoDigitYear(static_cast<int>(v / 10000)), month, d);
  return std::nullopt;
}

Stamp DateReader::Read(uint32_t v) {
  // FileStamp's order of preference, step for step. A calendar day is
  // never before 1980, so only the reading as seconds needs that test.
  if (v == 0) return std::nullopt;
  Stamp best;
  auto offer = [&](Stamp t) {
    if (!t || *t > limit_) return;
    if (!best || closer(now_, *t, *best)) best = t;
  };
  if (v <= 0xFFFF) {
    offer(packed(v, true));
    offer(packed(v, false));
    if (best) return best;
  }
  if (v >= 100000001 && v <= 3999999999u) {
    if (!from1980_) from1980_ = sys::FromLocal({1980, 1, 1, 0, 0, 0});
    sys::Time t = sys::Time{} + std::chrono::seconds(v);
    if (t >= *from1980_) offer(t);
  }
  offer(packed(v, true));
  offer(packed(v, false));
  if (v > 0xFFFF) {
    offer(packed(v >> 16, true));
    offer(packed(v >> 16, false));
  }
  offer(numeric(v));
  return best;
}

std::string FormatDay(const sys::CivilTime& c) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", c.month, c.day, c.year % 100);
  return buf;
}

std::string FormatDate(uint32_t v, sys::Time now) {
  Stamp t = FileStamp(v, now);
  if (!t) return "Never";
  return FormatDay(sys::Local(*t));
}

std::string FormatDate(uint32_t v) { return FormatDate(v, sys::Now()); }

}  // namespace elebbs
