// The host's access rules: who sees an area, who may download from it, and
// the caller's age from the birth date the user record holds.
#include "elebbs/access.h"

#include <gtest/gtest.h>

namespace elebbs {
namespace {

FlagSets sets(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Access caller(int32_t security, uint32_t flags = 0, int age = -1, bool unrestricted = false) {
  Access a(security);
  a.Flags = sets(flags);
  a.Age = age;
  a.Unrestricted = unrestricted;
  return a;
}

TEST(Access, AreasByCaller) {
  // One area of each kind; the list side and the download side are set
  // alike so one table covers both.
  struct AreaKind {
    const char* what;
    uint16_t security;
    uint32_t flags, notFlags;
    uint8_t age;
  } kinds[] = {
      {"open", 0, 0, 0, 0},                      // 0
      {"level 50", 50, 0, 0, 0},                 // 1
      {"flag A1", 0, 0x01, 0, 0},                // 2
      {"flags A1 and D8", 0, 0x80000001, 0, 0},  // 3
      {"not flag B3", 0, 0, 0x0400, 0},          // 4
      {"adults", 0, 0, 0, 18},                   // 5
  };
  struct Caller {
    const char* what;
    Access a;
    const char* lists;  // one character per area kind: + listed, - not
  } callers[] = {
      {"level 10, no flags, age 30", caller(10, 0, 30), "+---++"},
      {"level 0, no record", caller(0), "+---+-"},
      {"level -5: the lowest level, as 0", caller(-5), "+---+-"},
      {"level 50, A1 B3, age unknown", caller(50, 0x0401), "+++---"},
      {"level 99, A1 D8, age 17", caller(99, 0x80000001, 17), "+++++-"},
      {"level 99, age 18", caller(99, 0, 18), "++--++"},
      {"the sysop without a drop file", caller(-5, 0, -1, true), "++++++"},
  };
  for (const Caller& c : callers) {
    std::string lists, downloads;
    for (const AreaKind& k : kinds) {
      FilesArea a;
      a.Name = k.what;
      a.ListSecurity = a.Security = k.security;
      a.ListFlags = a.Flags = sets(k.flags);
      a.ListNotFlags = a.NotFlags = sets(k.notFlags);
      a.Age = k.age;
      lists += MayList(a, c.a) ? '+' : '-';
      // The minimum age is a listing rule only.
      a.Age = 0;
      downloads += MayDownload(a, c.a) ? '+' : '-';
    }
    std::string want = c.lists;
    EXPECT_EQ(lists, want) << c.what;
    want[5] = want[0];
    EXPECT_EQ(downloads, want) << c.what;
  }
}

TEST(Access, ListAndDownloadAreApart) {
  FilesArea a;
  a.ListSecurity = 10;
  a.Security = 100;
  a.NotFlags = sets(0x01);
  Access c(50);
  EXPECT_TRUE(MayList(a, c));
  EXPECT_FALSE(MayDownload(a, c));
  c.Security = 100;
  EXPECT_TRUE(MayDownload(a, c));
  c.Flags = sets(0x01);
  EXPECT_FALSE(MayDownload(a, c));
}

TEST(Access, AgeOn) {
  struct Case {
    const char* born;
    int want;  // on 2026-06-15
  } cases[] = {
      {"06-15-08", 18},    // the birthday itself
      {"06-16-08", 17},    // one day short
      {"01-01-70", 56},    // 1970
      {"12-31-99", 26},    // 1999
      {"02-29-04", 22},    // a leap day
      {"06-15-26", 0},     // born today
      {"07-01-26", 99},    // later this year: 1926, a hundred years short of a birth yet
      {" 03/04/85 ", 41},  // slashes, spaces around
      {"03.04.85", 41},    // dots
      {"", -1},            // none
      {"13-01-80", -1},    // no month 13
      {"02-30-80", -1},    // no 30 February
      {"02-29-05", -1},    // no 29 February in 2005
      {"00-10-80", -1},    // no month 0
      {"1-1-1980", -1},    // not the record's form
      {"01-01-8x", -1},    // not digits
      {"01+01-80", -1},    // not a separator
  };
  for (const Case& c : cases) EXPECT_EQ(AgeOn(c.born, 2026, 6, 15), c.want) << c.born;
}

}  // namespace
}  // namespace elebbs
