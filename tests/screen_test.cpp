// Frame details that are easier to pin on one drawn frame than through a
// whole door: title centring and cutting, the info bars, the description cut.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/entries.h"
#include "support/scriptstream.h"
#include "support/vtscreen.h"
#include "ui/app.h"
#include "ui/screens.h"
#include "ui/visit.h"

namespace ui {
namespace {

struct Drawn {
  elebbs::LoadedArea ctx;
  testsupport::ScriptStream out;
  comm::Keyboard kbd;
  Visit visit;
  App app;
  Painter painter;
  testsupport::VtScreen screen;

  // timeLeft: the caller's minutes from door32.sys.
  explicit Drawn(int32_t timeLeft = 0)
      : visit({.area = &ctx}),
        app({.out = &out, .kbd = &kbd, .timeLeft = timeLeft, .clock = &out.ScriptClock()}) {}
  sys::Duration elapsed() { return out.ScriptClock().Now() - start; }
  sys::Time start = out.ScriptClock().Now();
  void add(const std::string& name, const std::string& desc = "", const std::string& area = "") {
    testsupport::Add(ctx.Entries, {.ShortName = name, .Description = desc, .AreaName = area});
  }
  // The browser's frame as the caller gets it.
  void draw() {
    Grid g;
    Frame(visit.browser, g);
    screen.Feed(painter.Frame(g));
  }
};

TEST(Screen, Titles) {
  struct Case {
    std::string group, area, listing;
    uint16_t num;
    std::string want;  // columns 2-31 of row 1
  } cases[] = {
      {"", "Games", "", 4,
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500 Games "
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"},
      {"", "", "", 12, std::string(10, '-') + " Area 12 " + std::string(11, '-')},
      {"DOS", "Utilities", "", 3, std::string(6, '-') + " DOS / Utilities " + std::string(7, '-')},
      {"A very long group name", "and an area", "", 3, " A very long group name / and "},
      {"", "", "New 7 days / Group (12)", 3, "-- New 7 days / Group (12) ---"},
  };
  for (auto& c : cases) {
    Drawn f;
    f.ctx.Group.Name = c.group;
    f.ctx.Area.Name = c.area;
    f.ctx.Area.AreaNum = c.num;
    if (!c.listing.empty()) f.visit.browser.ShowListing(c.listing, {}, {}, {});
    f.draw();
    std::string want;
    for (char ch : c.want) want += ch == '-' ? "\u2500" : std::string(1, ch);
    EXPECT_EQ(f.screen.Text(1, 2, 31), want) << c.area << "/" << c.listing;
  }
}

TEST(Screen, InfoBarsAndDescriptionCut) {
  Drawn f;
  std::string desc;
  for (int i = 1; i <= 17; ++i) desc += "desc line " + std::to_string(i) + "\n";
  // The area's name shows only in a listing.
  f.add("A.ZIP", desc, "Games");
  f.add("B.ZIP");
  f.draw();
  auto& s = f.screen;
  EXPECT_EQ(s.Text(17, 33, 77),
            std::string() +
                "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                "\u2500\u2500\u2500\u2500\u2500 Size / Date / DLs \u2500\u2500"
                "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500");
  std::string tagged = s.Text(20, 33, 77);
  EXPECT_EQ(tagged.find(" Tagged "), 18u * 3);  // 18 line characters of 3 bytes each first
  EXPECT_EQ(s.Text(16, 33, 44), "desc line 15");
  EXPECT_EQ(s.Text(17, 33, 33), "\u2500");  // lines 16 and 17 are not shown
  EXPECT_EQ(s.Text(19, 33, 62), "Date: Never   Last DL: Never  ");
  EXPECT_EQ(s.Text(22, 33, 46), "Total: 0 bytes");
  // Listing view with an area name: the first line names the area.
  f.visit.browser.ShowListing("Key x / All (2)", f.ctx.Entries, {}, {});
  f.draw();
  EXPECT_EQ(f.screen.Text(2, 33, 43), "Area: Games");
  EXPECT_EQ(f.screen.Text(16, 33, 44), "desc line 14");
}

TEST(Screen, CountersBeforeTheLegend) {
  struct Case {
    std::string counters;
    std::string_view legend;
  } cases[] = {
      {"21/45 P1/3 T:0", " N Days  K Key  W Wild  V View  SPACE Tag  TAB  ?  Q  "},
      {"65535/65535 P3121/3121 T:65535", " N Days K Key W Wild V View SPACE Tag TAB ? Q "},
      {"300000/300000 P14286/14286 T:300000", " N K W V SPACE TAB ? Q "},
  };
  for (const auto& c : cases) {
    std::string line = statusLine(c.counters);
    EXPECT_LE(line.size(), 79u) << c.counters;
    EXPECT_EQ(line, std::string(c.legend) + c.counters);
  }
  // The whole door's status row for an area of 65,535 files.
  Drawn f;
  for (int i = 0; i < 65535; ++i) testsupport::Add(f.ctx.Entries, {.ShortName = "X.ZIP"});
  for (int i = 0; i < 100; ++i) f.ctx.Entries[static_cast<size_t>(65535 - 1 - i)].Tagged = true;
  f.visit.browser.Select(65534);
  f.draw();
  std::string want = " N Days K Key W Wild V View SPACE Tag TAB ? Q 65535/65535 P3121/3121 T:100";
  EXPECT_EQ(f.screen.Row(24).substr(0, 79), want + std::string(79 - want.size(), ' '));
}

TEST(Screen, LongNamesAndCounters) {
  Drawn f;
  f.add("THIS-NAME-IS-LONGER-THAN-28-CHARS.ZIP");
  f.draw();
  EXPECT_EQ(f.screen.Text(2, 2, 31), "  THIS-NAME-IS-LONGER-THAN-28>");
  EXPECT_EQ(f.screen.At(32, 2).ch, " ");
  EXPECT_EQ(f.screen.Text(2, 32, 32), "\u2502");
  std::string status = f.screen.Row(24);
  EXPECT_EQ(status.substr(0, 79),
            " N Days  K Key  W Wild  V View  SPACE Tag  TAB  ?  Q  1/1 P1/1 T:0" +
                std::string(79 - 66, ' '));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

size_t count(const std::string& hay, std::string_view needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

constexpr std::string_view kClosing = "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n";

TEST(Loop, UnknownSequenceDoesNotRedraw) {
  Drawn f;
  f.add("A.ZIP");
  f.out.Then("\x1b[3~").Then("q");
  ASSERT_TRUE(Browse(f.app, f.visit));
  EXPECT_EQ(count(f.out.Written(), "\x1b[2J"), 1u);
  EXPECT_TRUE(f.out.Written().ends_with(kClosing));
}

TEST(Loop, IdleCallerIsLetGoAfterThirtyMinutes) {
  Drawn f;
  f.add("A.ZIP");
  f.add("B.ZIP");
  f.out.Then("\x1b[B", std::chrono::minutes(29)).Then("q", std::chrono::minutes(31));
  ASSERT_TRUE(Browse(f.app, f.visit));
  // The first frame, the one after Down, and the closing.
  ASSERT_EQ(f.out.Writes().size(), 3u);
  EXPECT_EQ(count(f.out.Written(), "\x1b[2J"), 1u);
  EXPECT_TRUE(f.out.Written().ends_with(kClosing));
  EXPECT_EQ(f.elapsed(), std::chrono::minutes(59));
}

// Frames after the first: what the caller's screen shows after each.
std::vector<std::string> countersAfterEachFrame(Drawn& f) {
  testsupport::VtScreen s;
  std::vector<std::string> out;
  const auto& w = f.out.Writes();
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    s.Feed(w[i]);
    if (i == 0) continue;
    std::string row = s.Row(24);
    size_t q = row.find("  Q  ");
    out.push_back(q == std::string::npos ? row : row.substr(q + 5, row.find(' ', q + 5) - q - 5));
  }
  return out;
}

TEST(Loop, FramesWaitForKeysAndForABusyLine) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    sys::Duration busyFor;  // the line reports a backlog until then
    std::vector<std::string> want;
  } cases[] = {
      {"an idle line gets every frame", {}, {"2/9", "3/9", "4/9"}},
      {"a busy line gets the latest once drained", milliseconds(450), {"4/9"}},
      {"a line that never drains still gets a frame", std::chrono::hours(1), {"4/9"}},
  };
  for (const auto& c : cases) {
    Drawn f;
    for (int i = 0; i < 9; ++i) f.add("F" + std::to_string(i) + ".ZIP");
    f.out.unsent = [&f, &c] { return f.elapsed() < c.busyFor ? 5000 : 0; };
    f.out.Then("\x1b[B", milliseconds(100))
        .Then("\x1b[B", milliseconds(100))
        .Then("\x1b[B", milliseconds(100))
        .Then("q", std::chrono::seconds(10));
    ASSERT_TRUE(Browse(f.app, f.visit)) << c.name;
    EXPECT_EQ(countersAfterEachFrame(f), c.want) << c.name;
  }
  // Keys that arrived together: acted on first, painted once.
  Drawn f;
  for (int i = 0; i < 9; ++i) f.add("F" + std::to_string(i) + ".ZIP");
  f.out.Then("\x1b[B\x1b[B\x1b[B\x1b[A", milliseconds(100)).Then("q", milliseconds(100));
  ASSERT_TRUE(Browse(f.app, f.visit));
  EXPECT_EQ(countersAfterEachFrame(f), std::vector<std::string>{"3/9"});
}

TEST(Loop, MessageGivesWayToTheNextKey) {
  // Thirty V presses on a file that is not on disk, a tenth of a second
  // apart: each shows its message and the next cuts it short.
  Drawn f;
  f.add("A.ZIP");
  for (int i = 0; i < 30; ++i) f.out.Then("v", std::chrono::milliseconds(100));
  f.out.Then("q", std::chrono::milliseconds(100));
  ASSERT_TRUE(Browse(f.app, f.visit));
  EXPECT_EQ(count(f.out.Written(), "File is offline"), 30u);
  EXPECT_EQ(f.elapsed(), std::chrono::milliseconds(3100));

  // Left alone, a message stays 1.2 s and the status line comes back.
  Drawn g;
  g.add("A.ZIP");
  g.out.Then("v").Then("q", std::chrono::seconds(5));
  ASSERT_TRUE(Browse(g.app, g.visit));
  bool waited = false;
  for (const auto& r : g.out.Reads()) {
    waited |= r.timedOut && r.limit == std::chrono::milliseconds(1200);
  }
  EXPECT_TRUE(waited);
  testsupport::VtScreen s;
  s.Feed(g.out.Written().substr(0, g.out.Written().size() - kClosing.size()));
  EXPECT_TRUE(s.Row(24).starts_with(" N Days")) << s.Row(24);
}

TEST(Loop, CallersTimeEndsTheDoor) {
  using std::chrono::minutes;
  struct Case {
    const char* name;
    int32_t timeLeft;
    bool warned;
    sys::Duration endsAt;  // script time when the door ends
  } cases[] = {
      {"three minutes", 3, true, minutes(3)},
      {"one minute: warned at once", 1, true, minutes(1)},
      {"no limit", 0, false, minutes(31)},  // the idle limit after the key at 1 min
      {"less than none", -5, false, minutes(31)},
      {"idle comes first", 45, false, minutes(31)},
      // More minutes than the clock can add to today: no limit, not none left.
      {"beyond the clock", 200'000'000, false, minutes(31)},
      {"the most a drop file holds", INT32_MAX, false, minutes(31)},
  };
  for (const auto& c : cases) {
    Drawn f(c.timeLeft);
    f.add("A.ZIP");
    f.add("B.ZIP");
    f.out.Then("\x1b[B", minutes(1)).Then("q", std::chrono::hours(2));
    ASSERT_TRUE(Browse(f.app, f.visit)) << c.name;
    EXPECT_EQ(f.out.Written().find("1 minute left") != std::string::npos, c.warned) << c.name;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(f.elapsed()),
              std::chrono::duration_cast<std::chrono::seconds>(c.endsAt))
        << c.name;
    EXPECT_TRUE(f.out.Written().ends_with(kClosing)) << c.name;
  }
}

// A write that reaches the caller only in part leaves the door unsure of
// the caller's screen: the next frame is whole.
TEST(Loop, AFailedWriteMakesTheNextFrameWhole) {
  struct CutStream : testsupport::ScriptStream {
    int calls = 0;
    base::Status Write(std::string_view data, size_t* written) override {
      if (++calls != 2) return ScriptStream::Write(data, written);
      (void)ScriptStream::Write(data.substr(0, data.size() / 2), written);
      return base::Fail("connection reset");
    }
  };
  // A screen that moves the bar and sends the frame at once on Down.
  struct moving final : public Screen {
    explicit moving(Visit& to) : v(to) {}
    void Draw(Grid& g) const override { Frame(v.browser, g); }
    Step Key(const comm::Key& k, Door& d) override {
      if (k.Kind != comm::KeyDown) return End();
      v.browser.Move(+1);
      d.PaintNow();
      return Stay();
    }
    Visit& v;
  };
  elebbs::LoadedArea ctx;
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"})
    testsupport::Add(ctx.Entries, {.ShortName = name});
  CutStream out;
  comm::Keyboard kbd;
  Visit visit({.area = &ctx});
  App app({.out = &out, .kbd = &kbd});
  out.Then("\x1b[B", std::chrono::milliseconds(100)).Then("q", std::chrono::milliseconds(100));
  (void)app.Run(std::make_unique<moving>(visit));
  // The first frame, the one cut short, the next sent whole, the closing.
  ASSERT_EQ(out.Writes().size(), 4u);
  EXPECT_EQ(count(out.Writes()[1], "\x1b[2J"), 0u);
  EXPECT_EQ(count(out.Writes()[2], "\x1b[2J"), 1u);
  testsupport::VtScreen s;
  s.Feed(out.Writes()[0] + out.Writes()[1] + out.Writes()[2]);
  EXPECT_TRUE(s.Row(24).find("2/3 P1/1") != std::string::npos) << s.Row(24);
}

TEST(Loop, CtrlLSendsTheWholeScreenAgain) {
  Drawn f;
  f.add("A.ZIP");
  f.out.Then("\x0c", std::chrono::milliseconds(100)).Then("q", std::chrono::milliseconds(100));
  ASSERT_TRUE(Browse(f.app, f.visit));
  ASSERT_EQ(f.out.Writes().size(), 3u);
  EXPECT_EQ(f.out.Writes()[1], f.out.Writes()[0]);
}

TEST(Loop, NoAreaIsAnError) {
  App app(AppSetup{});
  Visit visit({});
  auto s = Browse(app, visit);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "no file area loaded");
}

}  // namespace
}  // namespace ui
