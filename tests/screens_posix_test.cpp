// The door's screens at the terminal's size and over a busy line, through
// the key loop's own code on a scripted caller, read back through a
// terminal emulator: larger screens give the list and the description more
// rows and the names more columns; the prompts, the pager and messages
// wait for a busy line as the browser does and then draw the latest state
// once. (libvterm is built on POSIX only.)
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/entries.h"
#include "support/screenrun.h"
#include "support/scriptstream.h"
#include "support/vtscreen.h"
#include "ui/app.h"
#include "ui/screen.h"
#include "ui/screens.h"
#include "ui/visit.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using testsupport::VtScreen;

struct Door {
  elebbs::LoadedArea ctx;
  testsupport::ScriptStream out;
  comm::Keyboard kbd;
  const int height, width;
  Visit visit;
  App app;
  sys::Time start = out.ScriptClock().Now();

  // A terminal of rows by cols, its size known from the start.
  explicit Door(int rows = 24, int cols = 80)
      : height(rows),
        width(cols),
        visit({.area = &ctx}),
        app({.out = &out, .kbd = &kbd, .rows = rows, .cols = cols, .clock = &out.ScriptClock()}) {}
  // The browser's first frame, and the door closed.
  void firstFrame() { ASSERT_TRUE(Browse(app, visit)); }
  sys::Duration elapsed() { return out.ScriptClock().Now() - start; }
  // The line reports a backlog until busyFor has passed.
  void busy(sys::Duration busyFor) {
    out.unsent = [this, busyFor] { return elapsed() < busyFor ? size_t{5000} : size_t{0}; };
  }
  void add(const std::string& name, const std::string& desc = "") {
    testsupport::Add(ctx.Entries, {.ShortName = name, .Description = desc});
  }
  // The caller's screen after everything written before the door closed.
  std::unique_ptr<VtScreen> shown() {
    auto s = std::make_unique<VtScreen>(height, width);
    for (size_t i = 0; i + 1 < out.Writes().size(); ++i) s->Feed(out.Writes()[i]);
    return s;
  }
};

TEST(Screens, MoreRowsShowMoreFilesAndDescription) {
  Door d(50, 80);
  std::string desc;
  for (int i = 1; i <= 60; ++i) desc += "line " + std::to_string(i) + "\n";
  for (int i = 1; i <= 100; ++i) d.add("F" + std::to_string(i) + ".ZIP", i == 1 ? desc : "");
  d.firstFrame();
  auto shown = d.shown();
  const VtScreen& s = *shown;
  // 47 files a page, in rows 2 to 48; 41 description lines.
  EXPECT_EQ(s.Text(48, 2, 10), "  F47.ZIP");
  EXPECT_EQ(s.Text(42, 33, 39), "line 41");
  EXPECT_EQ(s.Text(43, 33, 77).find(" Size / Date / DLs "), 13u * 3);
  EXPECT_EQ(s.Text(49, 1, 1), "\u2514");
  EXPECT_TRUE(s.Row(50).find("1/100 P1/3 T:0") != std::string::npos) << s.Row(50);
  EXPECT_EQ(s.Text(50, 80, 80), " ");
  // Paging goes by the page shown.
  d.visit.browser.Page(+1);
  EXPECT_EQ(d.visit.browser.Sel(), 47);
}

// More columns give a long name up to half the screen, and the description
// the rest.
TEST(Screens, MoreColumnsGiveLongNamesUpToHalfTheScreen) {
  Door d(24, 132);
  const std::string name =
      "A.rather.long.name.of.seventy.five.characters.that.fits.on.wide.screens.zip";
  d.add(name, "Described");
  d.firstFrame();
  auto shown = d.shown();
  const VtScreen& s = *shown;
  EXPECT_EQ(s.Text(2, 4, 67), name.substr(0, 63) + ">");
  // The separator and the description move right; the right border stays
  // at the screen's edge.
  EXPECT_EQ(s.At(2, 68).ch, "\u2502");
  EXPECT_EQ(s.Text(2, 69, 77), "Described");
  EXPECT_EQ(s.At(2, 130).ch, "\u2502");
  EXPECT_EQ(s.At(1, 130).ch, "\u2510");
  EXPECT_EQ(s.At(24, 131).bg, 7);
  EXPECT_EQ(s.At(24, 132).bg, -1);
}

// A caller types while the line still carries earlier output: the prompt
// is drawn once, with everything typed, when the line has drained.
TEST(Screens, APromptWaitsForABusyLine) {
  Door d;
  d.busy(450ms);
  d.out.Then("a", 100ms).Then("b", 100ms).Then("c", 100ms).Then("\r", 1s);
  auto got = testsupport::RunScreen(d.app, NewQuestion("Keyword (name/desc): "));
  ASSERT_TRUE(got && got->ok);
  EXPECT_EQ(got->text, "abc");
  // The question as it opened, then one frame with everything typed, then
  // the door's closing.
  ASSERT_EQ(d.out.Writes().size(), 3u);
  auto shown = d.shown();
  const VtScreen& s = *shown;
  EXPECT_EQ(s.Text(24, 1, 24), "Keyword (name/desc): abc");
  EXPECT_EQ(s.CursorCol(), 25);
  EXPECT_TRUE(s.CursorVisible());
}

// A line that never drains still gets the prompt, after the longest hold.
TEST(Screens, ALineThatNeverDrainsStillGetsThePrompt) {
  Door d;
  d.busy(std::chrono::hours(1));
  d.out.Then("x", 3s).Then("\r", 3s);
  ASSERT_TRUE(testsupport::RunScreen(d.app, NewQuestion("Keyword (name/desc): ")));
  ASSERT_EQ(d.out.Writes().size(), 3u);
  EXPECT_TRUE(d.shown()->Row(24).starts_with("Keyword (name/desc): x "));
}

// PgDn held in the pager over a busy line: one page, the last.
TEST(Screens, ThePagerWaitsForABusyLine) {
  Door d;
  d.busy(450ms);
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  d.out.Then("\x1b[6~", 100ms).Then("\x1b[6~", 100ms).Then("\x1b[6~", 100ms).Then("q", 1s);
  ASSERT_TRUE(testsupport::RunScreen(d.app, NewPager("BIG.TXT", text, nullptr)));
  // The first page as it opened, the last one, the closing.
  ASSERT_EQ(d.out.Writes().size(), 3u);
  auto shown = d.shown();
  const VtScreen& s = *shown;
  EXPECT_EQ(s.Text(2, 1, 7), "line 67");
  EXPECT_TRUE(s.Row(24).starts_with(" Pg 4/5 ")) << s.Row(24);
}

// A message waits for the line too, and then stays its 1.2 s from when it
// was sent.
TEST(Screens, AMessageWaitsForABusyLineAndStaysItsTime) {
  // The browser's screen, a message raised on a key, and when each frame
  // reached the caller.
  struct flashing final : public Screen {
    flashing(Visit& to, std::vector<sys::Time>& when) : v(to), at(when) {}
    void Draw(Grid& g) const override { Frame(v.browser, g); }
    Step Key(const comm::Key& k, ui::Door& d) override {
      if (k.Kind != comm::KeyChar || k.Ch != 'f') return End();
      d.Flash("Tag list is full");
      return Stay();
    }
    void Shown(ui::Door& d) override { at.push_back(d.Now()); }
    Visit& v;
    std::vector<sys::Time>& at;
  };
  Door d;
  d.add("A.ZIP");
  std::vector<sys::Time> at;
  d.busy(450ms);
  d.out.Then("f").Then("q", 10s);
  ASSERT_TRUE(d.app.Run(std::make_unique<flashing>(d.visit, at)));
  // The browser, the message once the line drained, the browser's own row
  // back, the closing.
  ASSERT_EQ(d.out.Writes().size(), 4u);
  VtScreen s(24, 80);
  s.Feed(d.out.Writes()[0] + d.out.Writes()[1]);
  EXPECT_TRUE(s.Row(24).starts_with("Tag list is full ")) << s.Row(24);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GE(at[1] - d.start, 450ms);
  EXPECT_LT(at[1] - d.start, 450ms + 50ms);
  EXPECT_GE(at[2] - at[1], 1200ms);
  EXPECT_LT(at[2] - at[1], 1200ms + 50ms);
}

}  // namespace
}  // namespace ui
