// screenshots: real frames of the door for the README. It starts build/brovex
// on the demo installation the way the BBS does (a loopback socket named in
// door32.sys), plays a caller's keys, reads the screen back through the
// terminal emulator the whole-door tests use, and writes each frame as an
// ANSI file of 24 rows by 80 columns that a CP437 renderer (ansilove) turns
// into a picture.
//
//   screenshots <demo-dir> <out-dir> [viewer command line]
//
// The demo is made by mkdemo; the caller is Jane Caller of its USERS.BBS.
// The viewer command line, when given, goes into the node's brovex.ini so
// that V has something to page.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/vtscreen.h"

namespace {

using namespace std::chrono_literals;

class Session {
 public:
  explicit Session(std::unique_ptr<doorproc::Door> d) : door_(std::move(d)) {}

  // Feeds what the door sends until it has been quiet for a while.
  void Settle(std::chrono::milliseconds quiet = 300ms) {
    for (int i = 0; i < 100; ++i) {
      size_t before = door_->Received().size();
      door_->WaitFor("\x01\x02never\x03", quiet);
      feed();
      if (door_->Received().size() == before) return;
    }
  }
  bool WaitText(const std::string& utf8, std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      feed();
      if (screen_.Contains(utf8)) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      door_->WaitFor("\x01\x02never\x03", 20ms);
    }
  }
  void Keys(std::string_view keys) {
    for (char k : keys) {
      (void)door_->Send(std::string_view(&k, 1));
      Settle(120ms);
    }
  }
  void Send(std::string_view bytes) {
    (void)door_->Send(bytes);
    Settle();
  }
  const testsupport::VtScreen& Screen() const { return screen_; }
  doorproc::Door& Door() { return *door_; }

 private:
  void feed() {
    const std::string& all = door_->Received();
    if (all.size() > fed_) {
      screen_.Feed(std::string_view(all).substr(fed_));
      fed_ = all.size();
    }
  }
  std::unique_ptr<doorproc::Door> door_;
  testsupport::VtScreen screen_;
  size_t fed_ = 0;
};

// The screen as ANSI art: each row placed with a cursor move, colours as
// SGR with bold for the bright foregrounds, characters in CP437.
std::string ansiFrame(const testsupport::VtScreen& s) {
  std::string out = "\x1b[0m\x1b[2J";
  for (int r = 1; r <= 24; ++r) {
    out += "\x1b[" + std::to_string(r) + ";1H";
    std::string last;
    for (int c = 1; c <= 80; ++c) {
      testsupport::Cell cell = s.At(r, c);
      int fg = cell.fg < 0 ? 7 : cell.fg;
      int bg = cell.bg < 0 ? 0 : cell.bg;
      bool bright = cell.bold || fg >= 8;
      // A bright background as iCE art writes it: blink, which ansilove
      // draws as the bright background with -i.
      std::string sgr = std::string("\x1b[0;") + (bright ? "1;" : "") + (bg >= 8 ? "5;" : "") +
                        std::to_string(30 + fg % 8) + ";" + std::to_string(40 + bg % 8) + "m";
      if (sgr != last) out += sgr;
      last = sgr;
      out += base::stringToCP437(cell.ch);
    }
  }
  return out + "\x1b[0m";
}

bool save(const testsupport::VtScreen& s, const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name + ".ans";
  if (auto st = fixture::WriteBytes(path, ansiFrame(s)); !st) {
    std::fprintf(stderr, "screenshots: %s\n", st.error().Text().c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: screenshots <demo-dir> <out-dir> [viewer command line]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::string demo = fs::absolute(argv[1]).lexically_normal().string();
  std::string outDir = argv[2];
  std::string node = demo + "/node1";
  if (argc == 4) {
    if (auto s = fixture::WriteBytes(node + "/brovex.ini", std::string(argv[3]) + "\n"); !s) {
      std::fprintf(stderr, "screenshots: %s\n", s.error().Text().c_str());
      return 1;
    }
  }
  // A fresh tag list, so the tags on the picture are the ones tagged here.
  std::error_code ec;
  fs::remove(node + "/taglist.ra", ec);

  doorproc::Options opt;
  opt.nodeDir = node;
  opt.args = {"-sys=" + demo + "/bbs"};
  opt.drop.userRec = 2;
  opt.drop.realName = "Jane Caller";
  opt.drop.alias = "Jane";
  opt.drop.security = 50;
  opt.drop.bbsid = "EleBBS Demo";
  auto started = doorproc::Door::Start(opt);
  if (!started) {
    std::fprintf(stderr, "screenshots: %s\n", started.error().Text().c_str());
    return 1;
  }
  Session s(std::move(*started));
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "screenshots: no %s; door said: %s\nscreen:\n%s\n", what,
                 s.Door().Stderr().c_str(), s.Screen().Dump().c_str());
    return 1;
  };
  if (!s.WaitText("Description")) return fail("first frame");
  s.Settle();

  // The browser: a few files down, two of them tagged.
  s.Send("\x1b[B\x1b[B\x1b[B");
  s.Keys(" ");
  s.Send("\x1b[B\x1b[B");
  s.Keys(" ");
  s.Send("\x1b[A");
  if (!save(s.Screen(), outDir, "browser")) return 1;

  // A keyword search over all groups.
  s.Keys("K");
  s.Keys("bbs\r");
  s.Keys("L");
  if (!s.WaitText("Key bbs / All")) return fail("search listing");
  s.Send("\x1b[B\x1b[B");
  if (!save(s.Screen(), outDir, "search")) return 1;
  s.Send("\x1b");
  s.Settle(400ms);

  // The help screen.
  s.Keys("?");
  s.Settle();
  if (!save(s.Screen(), outDir, "help")) return 1;
  s.Keys(" ");
  s.Settle();

  // The viewer's output in the pager.
  s.Keys("V");
  if (!s.WaitText("VIEW:")) return fail("pager");
  s.Settle();
  if (!save(s.Screen(), outDir, "pager")) return 1;
  s.Keys("q");
  s.Settle();
  s.Keys("q");
  int code = s.Door().Wait(5s);
  if (code != 0) {
    std::fprintf(stderr, "screenshots: door ended with %d: %s\n", code, s.Door().Stderr().c_str());
    return 1;
  }

  // Art and a picture, drawn by the built-in viewer: a call with no viewer
  // command, the files found by a wildcard search over all groups.
  if (auto st = fixture::WriteBytes(node + "/brovex.ini", ""); !st) {
    std::fprintf(stderr, "screenshots: %s\n", st.error().Text().c_str());
    return 1;
  }
  auto again = doorproc::Door::Start(opt);
  if (!again) {
    std::fprintf(stderr, "screenshots: %s\n", again.error().Text().c_str());
    return 1;
  }
  Session b(std::move(*again));
  if (!b.WaitText("Description")) return fail("first frame of the second call");
  b.Settle();
  const struct {
    const char* file;
    const char* shot;
    const char* shown;
  } drawn[] = {{"welcome.ans", "art", "Welcome by Jane"}, {"sunset.bmp", "picture", "BMP picture"}};
  for (const auto& d : drawn) {
    b.Keys("W");
    b.Keys(std::string(d.file) + "\r");
    b.Keys("L");
    b.Keys("V");
    if (!b.WaitText(d.shown)) {
      std::fprintf(stderr, "screenshots: no %s:\n%s\n", d.shot, b.Screen().Dump().c_str());
      return 1;
    }
    b.Settle();
    if (!save(b.Screen(), outDir, d.shot)) return 1;
    b.Keys("q");
    b.Send("\x1b");
    b.Settle(400ms);
  }
  b.Keys("q");
  if (int c = b.Door().Wait(5s); c != 0) {
    std::fprintf(stderr, "screenshots: door ended with %d: %s\n", c, b.Door().Stderr().c_str());
    return 1;
  }
  return 0;
}
