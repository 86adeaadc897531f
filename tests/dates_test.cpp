// File-date decoding against a pinned present (1 June 2025, noon) in a
// pinned zone with daylight saving, so every reading is checked as a local
// calendar day.
#include "elebbs/dates.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "support/dates.h"
#include "support/random.h"
#include "sys/localtime.h"

using namespace elebbs;

namespace {

using testsupport::DosDate;

// Central European time; a POSIX rule needs no zone database on the host.
constexpr const char* kCET = "CET-1CEST,M3.5.0,M10.5.0/3";

void setTZ(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class Dates : public ::testing::Test {
 protected:
  void SetUp() override { setTZ(kCET); }
  void TearDown() override { setTZ(kCET); }
  sys::Time now = sys::FromLocal({2025, 6, 1, 12, 0, 0});
};

std::string show(const Stamp& t) {
  if (!t) return "none";
  sys::CivilTime c = sys::Local(*t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return buf;
}

}  // namespace

TEST_F(Dates, FileStampReadings) {
  struct Case {
    uint32_t v;
    const char* want;
    const char* why;
  } cases[] = {
      {0, "none", "zero"},
      {0x5867, "2024-03-07 00:00:00", "two-digit 2044 is too far ahead, DOS 2024 stays"},
      {0xC79F, "1999-12-31 00:00:00", "DOS 2079 is in the future, two-digit 1999 stays"},
      {0x30A1, "2024-05-01 00:00:00", "2024 is nearer than 2004"},
      {0x15867, "2024-03-07 00:00:00", "bit 16 is ignored"},
      {20240307, "2024-03-07 00:00:00", "decimal beats the packed high half (2000-09-20)"},
      {240307, "2024-03-07 00:00:00", "YYMMDD"},
      {991231, "1999-12-31 00:00:00", "YYMMDD of the last century"},
      {1700000000, "2023-11-14 23:13:20", "seconds, high half 2050/2030 refused"},
      {0x58676000, "2024-03-07 00:00:00", "DOS date and time: the date half beats the seconds"},
      {DosDate(2025, 6, 2), "2025-06-02 00:00:00", "tomorrow is within 36 hours"},
      {DosDate(2025, 6, 3), "2025-06-03 00:00:00", "exactly 36 hours ahead is accepted"},
      {DosDate(2025, 6, 4), "none", "only reading 60 hours ahead"},
      {0x0040, "none", "month 2, day 0"},
      {0x01BE, "none", "month 13"},
      {DosDate(2025, 2, 29), "none", "29 February of a common year"},
      {DosDate(2024, 2, 29), "2024-02-29 00:00:00", "29 February of a leap year"},
      {100000001, "none", "seconds reading before 1980"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(FileStamp(c.v, now)), c.want) << c.v << ": " << c.why;
  }
}

// The reader of many values answers as FileStamp does, for every kind of
// value: DOS dates, DOS dates and times, seconds, decimal digits, noise.
TEST_F(Dates, ReaderOfManyAgreesWithFileStamp) {
  testsupport::Rand r(2027);
  std::vector<uint32_t> values = {0,         1,         0xFFFF,      0x10000,     0x1FFFF,
                                  100000000, 100000001, 3999999999u, 4000000000u, 0xFFFFFFFF,
                                  19800101,  20991231,  991231,      10101};
  for (uint32_t v = 0; v <= 0xFFFF; v += 7) values.push_back(v);
  const auto nowSecs = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<uint32_t>(r.Next()));
    values.push_back(nowSecs - static_cast<uint32_t>(r.Below(400000000)));
    values.push_back(DosDate(r.Int(1980, 2107), r.Int(0, 15), r.Int(0, 31)) << 16 |
                     static_cast<uint32_t>(r.Below(0x10000)));
    values.push_back(
        static_cast<uint32_t>(r.Int(1975, 2105) * 10000 + r.Int(0, 13) * 100 + r.Int(0, 32)));
  }
  DateReader reader(now);
  for (uint32_t v : values) ASSERT_EQ(show(reader.Read(v)), show(FileStamp(v, now))) << v;
}

TEST_F(Dates, SecondsAtTheFutureLimit) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  uint32_t edge = static_cast<uint32_t>(s + 129600);
  EXPECT_EQ(FileStamp(edge, now), sys::Time{} + std::chrono::seconds(edge));
  EXPECT_EQ(FileStamp(edge + 1, now), std::nullopt);
}

TEST_F(Dates, CalendarChecks) {
  EXPECT_EQ(twoDigitYear(0), 2000);
  EXPECT_EQ(twoDigitYear(79), 2079);
  EXPECT_EQ(twoDigitYear(80), 1980);
  EXPECT_EQ(twoDigitYear(99), 1999);

  struct Case {
    int y, m, d;
    bool ok;
  } cases[] = {
      {2024, 4, 30, true},   {2024, 4, 31, false}, {2023, 2, 29, false}, {2000, 2, 29, true},
      {1979, 12, 31, false}, {1980, 1, 1, true},   {2099, 12, 31, true}, {2100, 1, 1, false},
      {2024, 0, 1, false},   {2024, 13, 1, false}, {2024, 1, 0, false},  {2024, 1, 32, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validYMD(c.y, c.m, c.d).has_value(), c.ok) << c.y << "-" << c.m << "-" << c.d;
  }

  // 31 February is none in every reading, whatever else the value holds.
  EXPECT_EQ(numericStamp(20250231), std::nullopt);
  EXPECT_EQ(numericStamp(250231), std::nullopt);
  EXPECT_EQ(packedYear(DosDate(2025, 2, 31), false), std::nullopt);
  EXPECT_EQ(numericStamp(19791231), std::nullopt);  // below both decimal ranges' dates
  EXPECT_EQ(packedYear(0x20000, false), std::nullopt);
}

TEST_F(Dates, MidnightSkippedByDaylightSaving) {
  // Where summer time starts at midnight the day has no 00:00; the date is
  // still real and must not be refused.
  setTZ("<-03>3<-02>,M11.1.0/0,M2.3.0/0");
  Stamp t = validYMD(2018, 11, 4);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(show(t), "2018-11-04 01:00:00");
}

TEST_F(Dates, CloserSaturates) {
  using std::chrono::hours;
  EXPECT_TRUE(closer(now, now - hours(1), now + hours(2)));
  EXPECT_FALSE(closer(now, now + hours(1), now - hours(1)));  // a tie is not closer
  // The distance to the earliest representable instant does not fit in 64
  // bits of nanoseconds; it must count as the largest distance, not wrap.
  EXPECT_TRUE(closer(now, sys::Time::max(), sys::Time::min()));
  EXPECT_FALSE(closer(now, sys::Time::min(), sys::Time::max()));
}

TEST_F(Dates, FormatDateInLocalTime) {
  EXPECT_EQ(FormatDate(0, now), "Never");
  EXPECT_EQ(FormatDate(0x5867, now), "03-07-24");
  EXPECT_EQ(FormatDate(991231, now), "12-31-99");
  EXPECT_EQ(FormatDate(1700000000, now), "11-14-23");
  setTZ("EET-2");  // 22:13 UTC is already the next day here
  EXPECT_EQ(FormatDate(1700000000, now), "11-15-23");
  EXPECT_EQ(FormatDate(DosDate(2099, 1, 1), now), "Never");
}
