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
#include "support/scriptstream.h"
#include "support/vtscreen.h"
#include "ui/app.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using testsupport::VtScreen;

struct Door {
  elebbs::LoadedArea ctx;
  testsupport::ScriptStream out;
  comm::Keyboard kbd{&out};
  const int height, width;
  App app;
  sys::Time start = out.ScriptClock().Now();

  // A terminal of rows by cols, its size known from the start.
  explicit Door(int rows = 24, int cols = 80)
      : height(rows),
        width(cols),
        app({.out = &out,
             .kbd = &kbd,
             .area = &ctx,
             .rows = rows,
             .cols = cols,
             .clock = &out.ScriptClock()}) {}
  sys::Duration elapsed() { return out.ScriptClock().Now() - start; }
  // The line reports a backlog until busyFor has passed.
  void busy(sys::Duration busyFor) {
    out.unsent = [this, busyFor] { return elapsed() < busyFor ? size_t{5000} : size_t{0}; };
  }
  void add(const std::string& name, const std::string& desc = "") {
    testsupport::Add(ctx.Entries, {.ShortName = name, .Description = desc});
  }
  // The caller's screen after everything written.
  std::unique_ptr<VtScreen> shown() {
    auto s = std::make_unique<VtScreen>(height, width);
    s->Feed(out.Written());
    return s;
  }
};

TEST(Screens, MoreRowsShowMoreFilesAndDescription) {
  Door d(50, 80);
  std::string desc;
  for (int i = 1; i <= 60; ++i) desc += "line " + std::to_string(i) + "\n";
  for (int i = 1; i <= 100; ++i) d.add("F" + std::to_string(i) + ".ZIP", i == 1 ? desc : "");
  ASSERT_TRUE(d.app.draw());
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
  d.app.browser.Page(+1);
  EXPECT_EQ(d.app.browser.sel, 47);
}

TEST(Screens, MoreColumnsShowLongNamesWhole) {
  Door d(24, 132);
  const std::string name =
      "A.rather.long.name.of.seventy.five.characters.that.fits.on.wide.screens.zip";
  d.add(name, "Described");
  ASSERT_TRUE(d.app.draw());
  auto shown = d.shown();
  const VtScreen& s = *shown;
  EXPECT_EQ(s.Text(2, 4, 3 + static_cast<int>(name.size())), name);
  // The separator, the description and the right border move right.
  EXPECT_EQ(s.At(2, 84).ch, "\u2502");
  EXPECT_EQ(s.Text(2, 85, 93), "Described");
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
  auto got = d.app.prompt("Keyword (name/desc): ");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "abc");
  ASSERT_EQ(d.out.Writes().size(), 1u);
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
  ASSERT_TRUE(d.app.prompt("Keyword (name/desc): "));
  ASSERT_EQ(d.out.Writes().size(), 2u);
  EXPECT_TRUE(d.shown()->Row(24).starts_with("Keyword (name/desc): x "));
}

// PgDn held in the pager over a busy line: one page, the last.
TEST(Screens, ThePagerWaitsForABusyLine) {
  Door d;
  d.busy(450ms);
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  d.out.Then("\x1b[6~", 100ms).Then("\x1b[6~", 100ms).Then("\x1b[6~", 100ms).Then("q", 1s);
  d.app.pager("BIG.TXT", text, nullptr);
  ASSERT_EQ(d.out.Writes().size(), 1u);
  auto shown = d.shown();
  const VtScreen& s = *shown;
  EXPECT_EQ(s.Text(2, 1, 7), "line 67");
  EXPECT_TRUE(s.Row(24).starts_with(" Pg 4/5 ")) << s.Row(24);
}

// A message waits for the line too, and then stays its 1.2 s from when it
// was sent.
TEST(Screens, AMessageWaitsForABusyLineAndStaysItsTime) {
  Door d;
  d.add("A.ZIP");
  ASSERT_TRUE(d.app.draw());
  d.busy(450ms);
  d.out.Then("q", 10s);
  d.app.flash("Tag list is full");
  ASSERT_EQ(d.out.Writes().size(), 2u);
  EXPECT_TRUE(d.shown()->Row(24).starts_with("Tag list is full "));
  EXPECT_GE(d.elapsed(), 450ms + 1200ms);
  EXPECT_LT(d.elapsed(), 450ms + 1200ms + 50ms);
}

}  // namespace
}  // namespace ui
