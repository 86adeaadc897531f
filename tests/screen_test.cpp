// Frame details that are easier to pin on one drawn frame than through a
// whole door: title centring and cutting, the info bars, the description cut.
#include <gtest/gtest.h>

#include "support/scriptstream.h"
#include "support/vtscreen.h"
#include "ui/app.h"

namespace ui {
namespace {

struct Frame {
  elebbs::AreaContext ctx;
  testsupport::ScriptStream out;
  comm::Keyboard kbd{&out};
  App app;
  testsupport::VtScreen screen;

  Frame() {
    app.out = &out;
    app.kbd = &kbd;
    app.ctx = &ctx;
  }
  void add(const std::string& name, const std::string& desc = "", const std::string& area = "") {
    ctx.Entries.push_back({.ShortName = name, .Description = desc, .AreaName = area});
  }
  void draw() {
    ASSERT_TRUE(app.draw());
    screen.Feed(out.Written());
  }
};

TEST(Screen, Titles) {
  struct Case {
    std::string group, area, listing;
    uint16_t num;
    std::string want;  // columns 2-31 of row 1
  } cases[] = {
      {"", "Games", "", 4, "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500 Games "
                           "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"},
      {"", "", "", 12, std::string(10, '-') + " Area 12 " + std::string(11, '-')},
      {"DOS", "Utilities", "", 3, std::string(6, '-') + " DOS / Utilities " + std::string(7, '-')},
      {"A very long group name", "and an area", "", 3, " A very long group name / and "},
      {"", "", "New 7 days / Group (12)", 3, "-- New 7 days / Group (12) ---"},
  };
  for (auto& c : cases) {
    Frame f;
    f.ctx.Group.Name = c.group;
    f.ctx.Area.Name = c.area;
    f.ctx.Area.AreaNum = c.num;
    f.app.listing = c.listing;
    f.draw();
    std::string want;
    for (char ch : c.want) want += ch == '-' ? "\u2500" : std::string(1, ch);
    EXPECT_EQ(f.screen.Text(1, 2, 31), want) << c.area << "/" << c.listing;
  }
}

TEST(Screen, InfoBarsAndDescriptionCut) {
  Frame f;
  std::string desc;
  for (int i = 1; i <= 17; ++i) desc += "desc line " + std::to_string(i) + "\n";
  // The area's name shows only in a listing.
  f.add("A.ZIP", desc, "Games");
  f.add("B.ZIP");
  f.draw();
  auto& s = f.screen;
  EXPECT_EQ(s.Text(17, 33, 77), std::string() + "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                                    "\u2500\u2500\u2500\u2500\u2500 Size / Date / DLs \u2500\u2500"
                                    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500");
  std::string tagged = s.Text(20, 33, 77);
  EXPECT_EQ(tagged.find(" Tagged "), 18u * 3);  // 18 line characters of 3 bytes each first
  EXPECT_EQ(s.Text(16, 33, 44), "desc line 15");
  EXPECT_EQ(s.Text(17, 33, 33), "\u2500");  // lines 16 and 17 are not shown
  EXPECT_EQ(s.Text(19, 33, 62), "Date: Never   Last DL: Never  ");
  EXPECT_EQ(s.Text(22, 33, 46), "Total: 0 bytes");
  // Listing view with an area name: the first line names the area.
  f.app.listing = "Key x / All (2)";
  f.draw();
  EXPECT_EQ(f.screen.Text(2, 33, 43), "Area: Games");
  EXPECT_EQ(f.screen.Text(16, 33, 44), "desc line 14");
}

TEST(Screen, LongNamesAndCounters) {
  Frame f;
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
  Frame f;
  f.add("A.ZIP");
  f.out.Then("\x1b[3~").Then("q");
  ASSERT_TRUE(ui::Run(f.app));
  EXPECT_EQ(count(f.out.Written(), "\x1b[2J"), 1u);
  EXPECT_TRUE(f.out.Written().ends_with(kClosing));
}

TEST(Loop, IdleCallerIsLetGoAfterThirtyMinutes) {
  Frame f;
  f.add("A.ZIP");
  f.out.Then("\x1b[B", std::chrono::minutes(29)).Then("q", std::chrono::minutes(31));
  ASSERT_TRUE(ui::Run(f.app));
  EXPECT_EQ(count(f.out.Written(), "\x1b[2J"), 2u);  // the first frame and the one after Down
  EXPECT_TRUE(f.out.Written().ends_with(kClosing));
}

TEST(Loop, NoAreaIsAnError) {
  App app;
  auto s = ui::Run(app);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "no file area loaded");
}

}  // namespace
}  // namespace ui
