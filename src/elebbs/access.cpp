#include "elebbs/access.h"

#include "base/text.h"

namespace elebbs {

bool FlagsAllow(const FlagSets& have, const FlagSets& need, const FlagSets& forbid) {
  for (size_t i = 0; i < have.size(); ++i) {
    if ((have[i] & need[i]) != need[i]) return false;
    if ((have[i] & forbid[i]) != 0) return false;
  }
  return true;
}

namespace {

// A drop file's level below 0 is the lowest level there is, not one below
// every area's.
int32_t level(const Access& caller) { return caller.Security < 0 ? 0 : caller.Security; }

}  // namespace

bool MayList(const FilesArea& a, const Access& caller) {
  if (caller.Unrestricted) return true;
  if (level(caller) < static_cast<int32_t>(a.ListSecurity)) return false;
  if (!FlagsAllow(caller.Flags, a.ListFlags, a.ListNotFlags)) return false;
  // An unknown age meets no minimum.
  return a.Age == 0 || caller.Age >= a.Age;
}

bool MayDownload(const FilesArea& a, const Access& caller) {
  if (caller.Unrestricted) return true;
  return level(caller) >= static_cast<int32_t>(a.Security) &&
         FlagsAllow(caller.Flags, a.Flags, a.NotFlags);
}

namespace {

bool twoDigits(std::string_view s, int& out) {
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
  out = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

int AgeOn(std::string_view birthDate, int year, int month, int day) {
  std::string_view s = base::TrimSpace(birthDate);
  if (s.size() != 8) return -1;
  auto sep = [](char c) { return c == '-' || c == '/' || c == '.'; };
  if (!sep(s[2]) || !sep(s[5])) return -1;
  int m = 0, d = 0, yy = 0;
  if (!twoDigits(s.substr(0, 2), m) || !twoDigits(s.substr(3, 2), d) ||
      !twoDigits(s.substr(6, 2), yy)) {
    return -1;
  }
  if (m < 1 || m > 12) return -1;
  // Two digits name the latest year that puts the birthday on or before
  // today: "12-20-26" on 2026-12-15 is 1926, not five days ahead.
  int y = year - year % 100 + yy;
  if (y > year || (y == year && (m > month || (m == month && d > day)))) y -= 100;
  if (d < 1 || d > daysIn(y, m)) return -1;
  int age = year - y;
  if (month < m || (month == m && day < d)) --age;
  return age;
}

}  // namespace elebbs
