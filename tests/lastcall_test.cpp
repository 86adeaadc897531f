// The caller's last call and what is new since, in a pinned zone: the
// record's date text, the day rule, the marks on top of it, and where the
// last call is read from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "elebbs/newfiles.h"
#include "elebbs/session.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"
#include "sys/localtime.h"

namespace {

using namespace elebbs;

constexpr const char* kCET = "CET-1CEST,M3.5.0,M10.5.0/3";

class LastCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", kCET, 1);
    tzset();
  }
};

sys::Time at(int y, int mo, int d, int h = 0, int mi = 0) {
  return sys::FromLocal({y, mo, d, h, mi, 0});
}

std::string show(const std::optional<sys::Time>& t) {
  if (!t) return "none";
  sys::CivilTime c = sys::Local(*t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute);
  return buf;
}

TEST_F(LastCallTest, RecordDates) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"12-05-26", "2026-12-05 00:00"},
      {"01-01-00", "2000-01-01 00:00"},  // the two-digit year's turn of the century
      {"12-31-99", "1999-12-31 00:00"},
      {"12-31-79", "2079-12-31 00:00"},  // below 80 is this century
      {"01-01-80", "1980-01-01 00:00"},  // 80 and up the last one
      {"02-29-24", "2024-02-29 00:00"},
      {"12/05/26", "2026-12-05 00:00"},
      {" 12-05-26", "2026-12-05 00:00"},  // space-padded by some tools
      {"", "none"},
      {"12-05-2", "none"},  // short
      {"12-05", "none"},
      {"12-05-2026", "none"},
      {"ab-cd-ef", "none"},  // garbled
      {"12 05 26", "none"},
      {"13-01-26", "none"},
      {"02-29-25", "none"},  // no such day
      {"00-10-26", "none"},
      {"\x01\x02\x03-\xff-26", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(ParseLastCall(c.text)), c.want) << '"' << c.text << '"';
  }
}

TEST_F(LastCallTest, TheDayRuleAndTheMarks) {
  const sys::Time now = at(2026, 12, 15, 12);
  NewFiles news(MakeLastCall("12-05-26", "EXITINFO.BBS"), {}, now);
  news.Seen(3, at(2026, 12, 10, 14, 30));
  struct Case {
    const char* name;
    uint16_t area;
    std::optional<sys::Time> upload;
    bool isNew;
  } cases[] = {
      {"the evening before the last call", 4, at(2026, 12, 4, 23, 59), false},
      {"the first minute of the day of the last call", 4, at(2026, 12, 5), true},
      {"later the day of the last call", 4, at(2026, 12, 5, 18), true},
      {"no date", 4, std::nullopt, false},
      {"before the mark, same day", 3, at(2026, 12, 10, 9), false},
      {"at the mark", 3, at(2026, 12, 10, 14, 30), false},
      {"after the mark, same day", 3, at(2026, 12, 10, 14, 31), true},
      {"a mark of another area counts nothing here", 4, at(2026, 12, 10, 9), true},
      {"the marked area before the last call stays old", 3, at(2026, 12, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(news.IsNew(c.area, c.upload), c.isNew) << c.name;
  EXPECT_EQ(news.Title(), "New since 12-05-26");

  // A mark never moves back, and only moves are saved.
  news.Seen(3, at(2026, 12, 9));
  EXPECT_TRUE(news.IsNew(3, at(2026, 12, 10, 14, 31)));
  EXPECT_EQ(news.Moved().size(), 1u);
  EXPECT_EQ(news.Moved().at(3), UnixSeconds(at(2026, 12, 10, 14, 30)));

  // Marks from disk count from the start of the visit, and are not saved
  // again unless they move.
  NewFiles again(MakeLastCall("12-05-26", "USERS.BBS"), news.Current(), now);
  EXPECT_FALSE(again.IsNew(3, at(2026, 12, 10, 14, 30)));
  EXPECT_TRUE(again.Moved().empty());
}

TEST_F(LastCallTest, NoKnownLastCallIsTheLastSevenDays) {
  const sys::Time now = at(2026, 3, 3, 9);
  for (const char* text : {"", "12-05", "garbled!"}) {
    NewFiles news(MakeLastCall(text, "EXITINFO.BBS"), {}, now);
    EXPECT_EQ(show(news.Since()), "2026-02-25 00:00") << text;
    EXPECT_EQ(news.Title(), "New 7 days (no last call)");
  }
}

// EXITINFO.BBS's copy of the record first; USERS.BBS where that copy has
// no date.
TEST_F(LastCallTest, WhereTheLastCallComesFrom) {
  struct Case {
    const char* exitInfo;
    const char* users;
    const char* want;
    const char* source;
  } cases[] = {
      {"12-05-26", "11-01-26", "12-05-26", "EXITINFO.BBS"},
      {"", "11-01-26", "11-01-26", "USERS.BBS"},
      {"xx-yy-zz", "11-01-26", "11-01-26", "USERS.BBS"},
      {"", "", "", "EXITINFO.BBS"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir t;
    testsupport::UserFields u{.name = "Jane Caller", .handle = "Jane", .fileArea = 3};
    u.lastDate = c.users;
    t.Write("bbs/users.bbs", testsupport::UsersBBS({u}));
    u.lastDate = c.exitInfo;
    t.Write("bbs/node1/exitinfo.bbs", testsupport::ExitInfo(u));
    Session s = ResolveSession(t.Join("bbs/node1"), fixture::InstallAt(t.Join("bbs")),
                               "Jane Caller", "Jane", 1);
    EXPECT_EQ(s.LastDate, c.want) << c.exitInfo << " / " << c.users;
    EXPECT_EQ(s.LastDateSrc, c.source) << c.exitInfo << " / " << c.users;
  }
}

// No mark passes the time of the visit: not one read from disk (a wrong
// clock, a damaged file), not one an upload dated ahead would set. Such a
// mark is brought back to the visit and saved so, and nothing overflows.
TEST_F(LastCallTest, MarksNeverPassTheVisit) {
  const sys::Time now = at(2026, 12, 15, 12);
  const int64_t visit = UnixSeconds(now);
  const int64_t y2100 = UnixSeconds(at(2100, 1, 1));
  NewFiles news(MakeLastCall("12-05-26", "EXITINFO.BBS"),
                {{3, INT64_MAX}, {4, y2100}, {5, visit - 60}}, now);
  EXPECT_EQ(news.Current(), (Marks{{3, visit}, {4, visit}, {5, visit - 60}}));
  EXPECT_EQ(news.Moved(), (Marks{{3, visit}, {4, visit}}));
  for (uint16_t area : {uint16_t{3}, uint16_t{4}}) {
    EXPECT_EQ(news.Threshold(area), visit + 1) << area;
    EXPECT_FALSE(news.IsNew(area, now)) << area;
    // Uploaded after the visit began: new next time.
    EXPECT_TRUE(news.IsNew(area, now + std::chrono::minutes(5))) << area;
  }
  // An upload dated tomorrow moves the mark to the visit, not to tomorrow:
  // a file uploaded after the visit and dated today is still new.
  news.Seen(5, at(2026, 12, 16, 9));
  EXPECT_EQ(news.Current().at(5), visit);
  EXPECT_TRUE(news.IsNew(5, at(2026, 12, 15, 18)));
  // Without a visit (a NewFiles of nothing) the largest mark is no
  // overflow either.
  NewFiles none;
  none.Seen(3, INT64_MAX);
  EXPECT_EQ(none.Threshold(3), INT64_MAX);
  EXPECT_FALSE(none.IsNew(3, now));
}

// How far what a listing showed moves the marks. The listing: area 3 with
// five files (two of one time, as files dated by the day alone are), then
// area 4 with three.
TEST_F(LastCallTest, OnlyWhatWasShownFromTheOldestMovesAMark) {
  const int64_t b = UnixSeconds(at(2026, 12, 10));
  const std::vector<uint16_t> areas{3, 3, 3, 3, 3, 4, 4, 4};
  const std::vector<int64_t> uploads{b + 100, b + 200, b + 300, b + 300,
                                     b + 400, b + 110, b + 120, b + 130};
  const int64_t none = -1;
  struct Case {
    const char* what;
    std::vector<std::vector<size_t>> frames;  // stored positions, frame by frame
    std::optional<uint16_t> cut;
    int64_t mark3, mark4;
  } cases[] = {
      {"nothing sent", {}, std::nullopt, none, none},
      {"the first page", {{0, 1}}, std::nullopt, b + 200, none},
      {"a page ending inside one time stops a second short",
       {{0, 1, 2}},
       std::nullopt,
       b + 299,
       none},
      {"the last page alone (End)", {{4, 5, 6, 7}}, std::nullopt, none, b + 130},
      {"first and last pages, the middle skipped",
       {{0, 1}, {4, 5, 6, 7}},
       std::nullopt,
       b + 200,
       b + 130},
      {"every page, in any order", {{5, 6, 7, 4}, {3, 2}, {1, 0}}, std::nullopt, b + 400, b + 130},
      {"a cut area's mark stays", {{0, 1, 2, 3, 4, 5, 6, 7}}, 4, b + 400, none},
      {"positions past the listing", {{8, 99}}, std::nullopt, none, none},
  };
  for (const Case& c : cases) {
    NewFiles news(MakeLastCall("12-05-26", "EXITINFO.BBS"), {}, at(2026, 12, 15, 12));
    ShownListing shown(areas, uploads, c.cut);
    for (const auto& frame : c.frames) shown.Shown(frame, news);
    auto mark = [&](uint16_t area) {
      auto it = news.Current().find(area);
      return it == news.Current().end() ? none : it->second;
    };
    EXPECT_EQ(mark(3), c.mark3) << c.what;
    EXPECT_EQ(mark(4), c.mark4) << c.what;
  }
}

}  // namespace
