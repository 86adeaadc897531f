// The console stream on a real pseudo-terminal: the stream runs in a child
// process whose standard input and output are the terminal, the test sits
// at the master side as the sysop's terminal window would.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "comm/consoletext.h"
#include "comm/handoff.h"
#include "comm/link.h"
#include "support/proc.h"
#include "support/tempdir.h"

using namespace std::chrono_literals;

namespace {

struct PtyChild {
  testsupport::Terminal term;
  std::unique_ptr<testsupport::Process> proc;
  std::string seen;

  // Reads what the child shows until text appears; false after timeout.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (seen.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      struct pollfd p = {term.master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      ssize_t n = ::read(term.master, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  void type(std::string_view b) const {
    ASSERT_EQ(::write(term.master, b.data(), b.size()), static_cast<ssize_t>(b.size()));
  }
  int exitCode() { return proc->Wait(30s); }
  ~PtyChild() {
    proc.reset();
    if (term.master >= 0) ::close(term.master);
  }
};

// Runs body in a child whose terminal is a new pseudo-terminal, in the
// given locale; body's result is the child's exit code.
void runOnPty(PtyChild& c, const char* lang, const std::function<int()>& body) {
  auto t = testsupport::OpenTerminal(0, 0);
  ASSERT_TRUE(t) << t.error().Text();
  c.term = *t;
  auto p = testsupport::Process::Fork({.env = {"LC_ALL", "LC_CTYPE", std::string("LANG=") + lang},
                                       .err = testsupport::kInherit,
                                       .terminal = c.term.slave},
                                      body);
  ASSERT_TRUE(p) << p.error().Text();
  c.proc = std::move(*p);
}

std::string hex(std::string_view s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Reads until n bytes have come; empty on an error.
std::string readN(comm::Stream& s, size_t n) {
  std::string got;
  while (got.size() < n) {
    char b[16];
    auto r = s.Read(b, sizeof b);
    if (!r) return "";
    got.append(b, *r);
  }
  return got;
}

TEST(Console, RawWhileOpenDeadlinesAndModeRestored) {
  PtyChild c;
  runOnPty(c, "C", [] {
    struct termios before, during, after;
    ::tcgetattr(0, &before);
    auto s = comm::LocalStdio();
    ::tcgetattr(0, &during);
    // Keys as a telnet client sends them: no echo, no line editing, Ctrl-C
    // a byte rather than a signal.
    if (during.c_lflag & (ECHO | ICANON | ISIG)) return 10;
    // With nothing typed, a deadline ends the wait.
    (void)s->SetReadDeadline(sys::Now() + 50ms);
    char b[8];
    auto r = s->Read(b, sizeof b);
    if (r || !base::Is(r.error(), base::ErrDeadline())) return 11;
    (void)s->SetReadDeadline(sys::Time{});
    (void)s->Write("ready\r\n");
    std::string got = readN(*s, 3);
    (void)s->Write("got:" + hex(got) + "\n");
    (void)s->Close();
    ::tcgetattr(0, &after);
    if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag ||
        after.c_oflag != before.c_oflag) {
      return 12;
    }
    return 0;
  });
  ASSERT_TRUE(c.waitFor("ready\r\n")) << c.seen;
  c.type("\x03x\r");
  // The door's own line end goes out as it is: no output processing.
  ASSERT_TRUE(c.waitFor("got:03780d\n")) << c.seen;
  EXPECT_EQ(c.seen.find("got:03780d\r\n"), std::string::npos);
  EXPECT_EQ(c.exitCode(), 0);
}

TEST(Console, CharacterSetFollowsTheLocale) {
  struct {
    const char* lang;
    std::string shown;                   // for the door's CP437 "╔═╗é"
    std::vector<std::string> typed;      // the keys é and ╔, as the terminal sends them
  } cases[] = {
      {"C", "\xC9\xCD\xBB\x82", {"\x82\xC9"}},
      {"C.UTF-8", "\u2554\u2550\u2557\u00E9", {"\xC3", "\xA9\xE2\x95", "\x94"}},
  };
  for (const auto& tc : cases) {
    PtyChild c;
    runOnPty(c, tc.lang, [] {
      auto s = comm::LocalStdio();
      (void)s->Write("\xC9\xCD\xBB\x82|");
      std::string got = readN(*s, 2);
      (void)s->Write("got:" + hex(got) + "|");
      (void)s->Close();
      return 0;
    });
    ASSERT_TRUE(c.waitFor(tc.shown + "|")) << tc.lang << ": " << hex(c.seen);
    for (const auto& piece : tc.typed) {
      c.type(piece);
      std::this_thread::sleep_for(20ms);
    }
    // Either way the door gets CP437 é (0x82) and ╔ (0xC9).
    EXPECT_TRUE(c.waitFor("got:82c9|")) << tc.lang << ": " << c.seen;
    EXPECT_EQ(c.exitCode(), 0) << tc.lang;
  }
}

TEST(Console, ChildOnTheLocalConsoleGetsTheSysopsMode) {
  testsupport::TempDir tmp;
  std::string out = tmp.path() + "/stty";
  PtyChild c;
  runOnPty(c, "C", [&] {
    auto s = comm::LocalStdio();
    // What a viewer started from the console finds on its terminal.
    auto st = comm::RunInheritedConsole("stty -a > stty", tmp.path(), 0);
    if (!st) return 20;
    struct termios t;
    ::tcgetattr(0, &t);
    if (t.c_lflag & (ECHO | ICANON | ISIG)) return 21;  // raw again for the door
    (void)s->Close();
    return 0;
  });
  EXPECT_EQ(c.exitCode(), 0);
  std::ifstream f(out);
  std::set<std::string> modes{std::istream_iterator<std::string>(f),
                              std::istream_iterator<std::string>()};
  for (const char* m : {"echo", "icanon", "isig"}) EXPECT_TRUE(modes.count(m)) << m;
}

TEST(Console, WriteToAClosedPipeFailsWithoutKillingTheDoor) {
  // A BBS that runs a local node through pipes closes them when the caller
  // leaves; the door must see a failed write, not die of SIGPIPE.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  auto child = testsupport::Process::Fork({.out = p[1], .err = testsupport::kInherit}, [] {
    auto stream = comm::LocalStdio();
    return stream->Write("frame") ? 0 : 3;
  });
  ::close(p[1]);
  ASSERT_TRUE(child) << child.error().Text();
  int code = (*child)->Wait(30s);
  ASSERT_EQ((*child)->Signal(), 0);
  EXPECT_EQ(code, 3);
}

TEST(ConsoleText, UTF8InputToCP437) {
  struct {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> want;  // the output after each piece
  } cases[] = {
      {"ascii and controls", {"a\x1b[A\r"}, {"a\x1b[A\r"}},
      {"two-byte letter", {"\xC3\xA9"}, {"\x82"}},
      {"split two-byte", {"\xC3", "\xA9"}, {"", "\x82"}},
      {"split three-byte", {"\xE2", "\x95", "\x94x"}, {"", "", "\xC9x"}},
      {"letter CP437 lacks", {"\xE2\x82\xAC"}, {"?"}},
      {"four-byte", {"\xF0\x9F\x98", "\x80"}, {"", "?"}},
      {"stray bytes", {"\x80\xFF"}, {"??"}},
      {"cut-off letter then ascii", {"\xC3", "A"}, {"", "?A"}},
  };
  for (const auto& tc : cases) {
    comm::UTF8Input in;
    for (size_t i = 0; i < tc.pieces.size(); ++i) {
      std::string out;
      in.Feed(tc.pieces[i], out);
      EXPECT_EQ(hex(out), hex(tc.want[i])) << tc.name << ", piece " << i;
    }
    EXPECT_FALSE(in.Pending()) << tc.name;
  }
}

TEST(ConsoleText, PartialWriteCountAndLocaleNames) {
  // "a╔b" is 1 + 3 + 1 bytes of UTF-8.
  size_t want[] = {0, 1, 1, 1, 2, 3};
  for (size_t n = 0; n < 6; ++n) EXPECT_EQ(comm::cp437PrefixFor("a\xC9" "b", n), want[n]) << n;
  for (const char* yes : {"C.UTF-8", "en_US.utf8", "de_DE.UTF-8@euro"}) {
    EXPECT_TRUE(comm::localeIsUTF8(yes)) << yes;
  }
  for (const char* no : {"C", "POSIX", "en_US.ISO-8859-1", ""}) {
    EXPECT_FALSE(comm::localeIsUTF8(no)) << no;
  }
}

}  // namespace
