// The search prompts as a line editor, over a scripted caller: the keys a
// caller's terminal sends in, the text the prompt returns and where the
// terminal's cursor is left out. Then the keys of issue 29 in the browser's
// loop: F1 is the help, Alt with a key is the key.
#include <gtest/gtest.h>

#include <string>

#include "support/entries.h"
#include "support/screenrun.h"
#include "support/scriptstream.h"
#include "support/tempdir.h"
#include "support/vtscreen.h"
#include "ui/app.h"
#include "ui/screens.h"
#include "ui/visit.h"

namespace ui {
namespace {

constexpr std::string_view kQuestion = "Keyword (name/desc): ";  // 21 columns
constexpr int kTextColumn = 22;

struct Prompted {
  testsupport::ScriptStream out;
  comm::Keyboard kbd;
  App app;
  testsupport::VtScreen screen;

  explicit Prompted(comm::Telnet telnet = comm::Telnet::Yes)
      : kbd(telnet), app({.out = &out, .kbd = &kbd, .clock = &out.ScriptClock()}) {}
  std::optional<Outcome> ask() {
    return testsupport::RunScreen(app, NewQuestion(std::string(kQuestion)));
  }
  // What the caller saw before the door closed the screen.
  std::string seen() const {
    std::string s;
    for (size_t i = 0; i + 1 < out.Writes().size(); ++i) s += out.Writes()[i];
    return s;
  }
};

struct Case {
  const char* name;
  std::string keys;  // Enter follows
  std::string want;  // UTF-8
  int cursor;        // the insertion point before Enter, from 0
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"typed", "abc", "abc", 3},
      {"nothing", "", "", 0},
      {"left then insert", "abc\x1b[D\x1b[DX", "aXbc", 2},
      {"left in SS3 form", "abc\x1bODX", "abXc", 3},
      {"right moves back", "abc\x1b[D\x1b[D\x1b[CX", "abXc", 3},
      {"left stops at the start", "ab\x1b[D\x1b[D\x1b[DX", "Xab", 1},
      {"right stops at the end", "ab\x1b[C\x1b[CX", "abX", 3},
      {"home: ansi-bbs, sco", "abc\x1b[HX", "Xabc", 1},
      {"home: vt220", "abc\x1b[1~X", "Xabc", 1},
      {"home: xterm ss3", "abc\x1bOHX", "Xabc", 1},
      {"home: rxvt", "abc\x1b[7~X", "Xabc", 1},
      {"end: ansi-bbs", "abc\x1b[H\x1b[KZ", "abcZ", 4},
      {"end: sco", "abc\x1b[H\x1b[FZ", "abcZ", 4},
      {"end: vt220", "abc\x1b[H\x1b[4~Z", "abcZ", 4},
      {"end: xterm ss3", "abc\x1b[H\x1bOFZ", "abcZ", 4},
      {"end: rxvt", "abc\x1b[H\x1b[8~Z", "abcZ", 4},
      {"delete under the cursor", "abc\x1b[H\x1b[3~", "bc", 0},
      {"delete in the middle", "abcd\x1b[D\x1b[D\x1b[3~", "abd", 2},
      {"delete at the end does nothing", "abc\x1b[3~", "abc", 3},
      {"backspace before the cursor", "abc\x1b[D\x7f", "ac", 1},
      {"backspace as ctrl-h", "abc\x1b[D\x08", "ac", 1},
      {"backspace at the start does nothing", "abc\x1b[H\x7f", "abc", 0},
      {"a CP437 letter is one character", "a\202b\x1b[D\x1b[D\x7f", "\u00e9b", 0},
      {"delete takes a whole letter", "a\202b\x1b[H\x1b[C\x1b[3~", "ab", 1},
      {"space inserts", "ab\x1b[D ", "a b", 2},
      {"spaces at the ends are trimmed", "  ab  ", "ab", 6},
      {"48 characters at most", repeat("x", 50), repeat("x", 48), 48},
      {"a full line takes no insertion", repeat("x", 48) + "\x1b[Hy", repeat("x", 48), 0},
      {"room after a deletion", repeat("x", 48) + "\x1b[H\x1b[3~y", "y" + repeat("x", 47), 1},
      {"alt with a letter types it", "a\033b", "ab", 2},
      {"up, down, paging, insert, function keys do nothing",
       "a\x1b[A\x1b[B\x1b[5~\x1b[U\x1b[2~\x1bOP\x1b[[Bb\x0c\t", "ab", 2},
      {"controls are refused", std::string("a\001\032\000b", 5), "ab", 2},
      {"255 is refused on telnet (255 255 is the byte)", "a\377\377b", "ab", 2},
  };
  return c;
}

TEST(Prompt, EditsLikeALineEditor) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    Prompted p;
    if (!c.keys.empty()) p.out.Then(c.keys);
    p.out.Then("\r", std::chrono::milliseconds(300));
    auto got = p.ask();
    ASSERT_TRUE(got && got->ok);
    EXPECT_EQ(got->text, c.want);
    // The last row drawn before Enter: the question, the text, and the
    // terminal's own cursor at the insertion point, no drawn one.
    p.screen.Feed(p.seen());
    EXPECT_TRUE(p.screen.CursorVisible());
    EXPECT_EQ(p.screen.CursorRow(), 24);
    EXPECT_EQ(p.screen.CursorCol(), kTextColumn + c.cursor);
    EXPECT_EQ(p.screen.Row(24).find('_'), std::string::npos) << p.screen.Row(24);
    EXPECT_EQ(p.screen.Text(24, 1, 21), kQuestion);
    EXPECT_EQ(p.screen.At(24, 1).bg, 7);
  }
}

// Each key redraws the row with the cursor moved: the text as it stands
// after every key, read back through the terminal.
TEST(Prompt, ShowsTheInsertionPointAfterEveryKey) {
  Prompted p;
  p.out.Then("a", std::chrono::milliseconds(100))
      .Then("b", std::chrono::milliseconds(100))
      .Then("\x1b[D", std::chrono::milliseconds(100))
      .Then("X", std::chrono::milliseconds(100))
      .Then("\x1b[H", std::chrono::milliseconds(100))
      .Then("\x1b[3~", std::chrono::milliseconds(100))
      .Then("\x1b[K", std::chrono::milliseconds(100))
      .Then("\r", std::chrono::milliseconds(100));
  ASSERT_TRUE(p.ask());
  struct {
    std::string text;
    int cursor;
  } want[] = {{"", 0},    {"a", 1},   {"ab", 2}, {"ab", 1},
              {"aXb", 2}, {"aXb", 0}, {"Xb", 0}, {"Xb", 2}};
  // Then the door's closing.
  ASSERT_EQ(p.out.Writes().size(), std::size(want) + 1);
  for (size_t i = 0; i < std::size(want); ++i) {
    p.screen.Feed(p.out.Writes()[i]);
    EXPECT_EQ(p.screen.Text(24, kTextColumn, kTextColumn + 3),
              want[i].text + std::string(4 - want[i].text.size(), ' '))
        << "write " << i;
    EXPECT_EQ(p.screen.CursorCol(), kTextColumn + want[i].cursor) << "write " << i;
    EXPECT_TRUE(p.screen.CursorVisible()) << "write " << i;
  }
}

TEST(Prompt, EscCancels) {
  Prompted p;
  p.out.Then("abc\x1b[D").Then("\x1b", std::chrono::milliseconds(100));
  auto got = p.ask();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
}

// The caller on standard input and output: 255 is a byte, refused as the
// controls are, and the keys around it are kept.
TEST(Prompt, Byte255OffTelnetIsRefusedAndLosesNoKey) {
  for (std::string keys : {std::string("x\xffy\r"), std::string("xy\xff\r")}) {
    Prompted p(comm::Telnet::No);
    p.out.Then(keys);
    auto got = p.ask();
    ASSERT_TRUE(got && got->ok);
    EXPECT_EQ(got->text, "xy");
  }
}

TEST(Prompt, ScopeShowsTheCursorAfterTheQuestion) {
  Prompted p;
  p.out.Then("g", std::chrono::milliseconds(100));
  auto got = testsupport::RunScreen(p.app, NewScopeQuestion());
  ASSERT_TRUE(got && got->ok);
  EXPECT_EQ(got->value, elebbs::ScopeGroup);
  p.screen.Feed(p.seen());
  const std::string scope = "Scope: A=Area  G=Group  L=All groups  ESC=Cancel";
  EXPECT_EQ(p.screen.Text(24, 1, static_cast<int>(scope.size())), scope);
  EXPECT_EQ(p.screen.CursorRow(), 24);
  EXPECT_EQ(p.screen.CursorCol(), static_cast<int>(scope.size()) + 2);
  EXPECT_TRUE(p.screen.CursorVisible());
}

// The browser's loop over the new keys.
struct Looped {
  testsupport::TempDir node;  // where a tag is saved
  elebbs::LoadedArea ctx;
  testsupport::ScriptStream out;
  comm::Keyboard kbd;
  Visit visit;
  App app;

  Looped()
      : visit({.area = &ctx, .nodePath = node.path()}),
        app({.out = &out, .kbd = &kbd, .clock = &out.ScriptClock()}) {
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"})
      testsupport::Add(ctx.Entries, {.ShortName = name});
  }
  size_t helps() const {
    size_t n = 0;
    for (const auto& w : out.Writes()) n += w.find(" Help ") != std::string::npos ? 1 : 0;
    return n;
  }
};

TEST(KeyLoop, F1OpensTheHelpInEveryTerminalsForm) {
  for (std::string f1 : {"\x1bOP", "\x1b[11~", "\x1b[M", "\x1b[[A", "\x1b[1;5P"}) {
    SCOPED_TRACE(testing::PrintToString(f1));
    Looped l;
    // F1, a key to close the help, then Q.
    l.out.Then(f1, std::chrono::milliseconds(100))
        .Then("x", std::chrono::milliseconds(100))
        .Then("q", std::chrono::milliseconds(100));
    ASSERT_TRUE(Browse(l.app, l.visit));
    EXPECT_EQ(l.helps(), 1u);
    EXPECT_EQ(l.visit.browser.Sel(), 0);  // the Linux console's F1 is no Up
  }
}

TEST(KeyLoop, OtherFunctionKeysAndInsertDoNothing) {
  Looped l;
  l.out
      .Then("\x1b[12~\x1bOQ\x1b[[B\x1b[N\x1b[15~\x1b[24~\x1b[2~\x1b[@\x1b[3~",
            std::chrono::milliseconds(100))
      .Then("q", std::chrono::milliseconds(100));
  ASSERT_TRUE(Browse(l.app, l.visit));
  EXPECT_EQ(l.helps(), 0u);
  EXPECT_EQ(l.visit.browser.Sel(), 0);
  // Only the first frame and the closing were sent.
  EXPECT_EQ(l.out.Writes().size(), 2u);
}

TEST(KeyLoop, AltWithAKeyIsTheKey) {
  // Alt+J is no command; Alt+Space tags and moves on; Alt+Q quits.
  Looped l;
  l.out.Then("\x1bj", std::chrono::milliseconds(100))
      .Then("\x1b ", std::chrono::milliseconds(100))
      .Then("\x1bQ", std::chrono::milliseconds(100))
      .Then("\x1b[B", std::chrono::milliseconds(100));
  ASSERT_TRUE(Browse(l.app, l.visit));
  EXPECT_TRUE(l.ctx.Entries[0].Tagged);
  EXPECT_EQ(l.visit.browser.Sel(), 1);
  // The Down after Alt+Q was never read: the door had ended.
  EXPECT_TRUE(l.out.Written().ends_with("\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n"));
}

}  // namespace
}  // namespace ui
