// The door's benchmarks, run by `make bench`: the real door started as the
// BBS starts it (door32.sys naming an inherited loopback socket) on
// generated installations, timed from the caller's end. Every time is set
// against a floor measured in the same run on the same data (the least the
// machine needs to read those files, or to carry a byte over loopback), so
// the ratios hold on a busy machine. Prints one table; exits 1 when a target
// is missed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_installs.h"
#include "benchkit.h"
#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "support/archives.h"
#include "support/doorproc.h"
#include "support/proc.h"
#include "support/random.h"
#include "ui/browser.h"

using namespace std::chrono_literals;
using benchkit::Clock;
using benchkit::Median;
using benchkit::Ms;

namespace {

std::string self;  // this program, run again as the floor's reader

constexpr int kBigArea = 20000;
constexpr int kAreas = 300;
constexpr int kPerArea = 1000;
constexpr int kOpenRuns = 11;
constexpr int kSearchRuns = 11;
constexpr int kKeys = 2000;
constexpr int kManualLines = 2000;
constexpr auto kIdle = 10s;

struct Row {
  std::string name;
  std::string figure;
  std::string floor;
  std::string ratio;
  std::string target;
  int pass;  // 1 pass, 0 fail, -1 reported only
};

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// A size in KiB, as MB once it passes ten thousand KiB.
std::string kibOrMB(double kib) {
  return kib < 10000 ? fmt("%.0f KiB", kib) : fmt("%.1f MB", kib * 1024 / 1e6);
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "door_bench: %s\n", what.c_str());
  std::exit(2);
}

// -read FILE...: a floor reader. Reads each file to its end through one
// buffer kept for all of them. cat allocates and releases a buffer per
// file, which on a virtual machine costs more than the reading when there
// are hundreds of files; with few files its smaller start-up wins. The
// floor is whichever of the two is faster in each round.
int readAll(int n, char** files) {
  static char buf[128 << 10];
  for (int i = 0; i < n; ++i) {
    int fd = ::open(files[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
  }
  return 0;
}

// -fair keep|reuse BYTES FILE...: the fair floor's reader. Reads each file
// whole, a text file (.txt) into memory of its own that is kept ("keep",
// as an opened area keeps its text) or into one buffer for all ("reuse",
// as a search reads area after area); passes once over every byte of the
// text files; then writes BYTES of fresh memory, the size of what the
// door's result holds. The least a door can do that reads, looks at every
// description and builds a result.
int fairRead(int n, char** argv) {
  if (n < 2) return 1;
  const bool keep = std::string_view(argv[0]) == "keep";
  const size_t result = static_cast<size_t>(std::strtoull(argv[1], nullptr, 10));
  std::vector<std::unique_ptr<char[]>> kept;
  std::unique_ptr<char[]> reused;
  size_t reusedSize = 0;
  static char head[128 << 10];
  size_t sink = 0;
  for (int i = 2; i < n; ++i) {
    const std::string_view name = argv[i];
    int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    if (!name.ends_with(".txt") && !name.ends_with(".TXT")) {
      while (::read(fd, head, sizeof head) > 0) {
      }
      ::close(fd);
      continue;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) return 1;
    const size_t size = static_cast<size_t>(st.st_size);
    char* buf = nullptr;
    if (keep) {
      kept.push_back(std::make_unique_for_overwrite<char[]>(size + 1));
      buf = kept.back().get();
    } else {
      if (reusedSize < size + 1) {
        reused = std::make_unique_for_overwrite<char[]>(size + 1);
        reusedSize = size + 1;
      }
      buf = reused.get();
    }
    size_t got = 0;
    for (ssize_t r; (r = ::read(fd, buf + got, size + 1 - got)) > 0;) got += static_cast<size_t>(r);
    ::close(fd);
    // One look at every byte, in rounds the compiler vectorises.
    size_t at = 0;
    for (; at + 64 <= got; at += 64) {
      size_t count = 0;
      for (size_t j = 0; j < 64; ++j) count += buf[at + j] == '\r';
      sink += count;
    }
    for (; at < got; ++at) sink += buf[at] == '\r';
  }
  auto out = std::make_unique_for_overwrite<char[]>(result + 1);
  std::memset(out.get(), static_cast<int>(sink & 0x7F), result + 1);
  volatile char touched = out[result / 2];
  (void)touched;
  return 0;
}

// The fair floor: fairRead over files, in milliseconds.
double fairFloor(const char* mode, size_t resultBytes, const std::vector<std::string>& files) {
  std::vector<std::string> own = {self, "-fair", mode, std::to_string(resultBytes)};
  own.insert(own.end(), files.begin(), files.end());
  double ms = benchkit::RunMs(own);
  if (ms < 0) die("the fair floor's reader failed");
  return ms;
}

// Bytes of the text files, and of a listed entry as the door keeps it.
size_t fileBytes(const std::vector<std::string>& files) {
  size_t n = 0;
  for (const std::string& f : files) {
    struct stat st;
    if ((f.ends_with(".txt") || f.ends_with(".TXT")) && ::stat(f.c_str(), &st) == 0)
      n += static_cast<size_t>(st.st_size);
  }
  return n;
}

// The faster of cat and readAll over the same files, in milliseconds.
double readFloor(const std::vector<std::string>& files) {
  std::vector<std::string> cat = {"cat"}, own = {self, "-read"};
  cat.insert(cat.end(), files.begin(), files.end());
  own.insert(own.end(), files.begin(), files.end());
  double a = benchkit::RunMs(cat), b = benchkit::RunMs(own);
  if (a < 0 || b < 0) die("the floor's readers failed");
  return std::min(a, b);
}

struct Site {
  fixture::Install in;
  std::string node;
};

constexpr int kPageRows = 21;

// Reads until the status line shows entry pos of the big area selected.
bool waitPosition(benchkit::FrameReader& fr, int pos) {
  std::string want = std::to_string(pos) + "/" + std::to_string(kBigArea) + " ";
  return fr.WaitScreen(10s, [&want](const testsupport::VtScreen& v) {
    return benchkit::FrameReader::Counters(v).starts_with(want);
  });
}

std::unique_ptr<doorproc::Door> startDoor(const Site& s) {
  doorproc::Options opt;
  opt.nodeDir = s.node;
  auto d = doorproc::Door::Start(opt);
  if (!d) die("start the door: " + d.error().Text());
  return std::move(*d);
}

void quit(doorproc::Door& d, std::string_view keys) {
  (void)d.Send(keys);
  if (d.Wait(10s) != 0) die("the door did not end cleanly: " + d.Stderr());
}

// 1. Process start to the first whole frame, against reading the area's two
// database files whole and listing its directory once.
std::vector<Row> openBigArea(const Site& s) {
  std::vector<double> door, floor, fair;
  const std::string dir = s.in.AreaDir(1);
  // The opened list: the text file kept whole (read by the fair reader
  // itself) and an entry for each file.
  const size_t listBytes = kBigArea * sizeof(elebbs::FileEntry);
  for (int run = 0; run <= kOpenRuns; ++run) {
    // The floor first: it leaves the files in the page cache for the door
    // as the door leaves them for the next round's floor.
    double cat = readFloor({s.in.HdrPath(1), s.in.TxtPath(1)});
    double ls = benchkit::RunMs({"ls", "-f", dir});
    if (ls < 0) die("ls failed");
    double fairMs = fairFloor("keep", listBytes, {s.in.HdrPath(1), s.in.TxtPath(1)});
    auto d = startDoor(s);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    double ms = Ms(fr.FrameEnd() - d->Forked());
    quit(*d, "Q");
    if (run == 0) continue;  // warms the caches
    door.push_back(ms);
    floor.push_back(cat + ls);
    fair.push_back(fairMs + ls);
  }
  double f = Median(door), fl = Median(floor), fa = Median(fair);
  return {{"1 open a 20,000-file area", fmt("%.1f ms", f), fmt("%.1f ms", fl), fmt("%.2f", f / fl),
           "<= 2", f / fl <= 2 ? 1 : 0},
          {"1 open, against the fair floor", fmt("%.1f ms", f), fmt("%.1f ms", fa),
           fmt("%.2f", f / fa), "<= 1.3", f / fa <= 1.3 ? 1 : 0}};
}

// 2. and 5. An All-groups keyword search: scope key to the whole listing
// frame, against reading every database file whole; then the memory the
// listing added to the door's peak, per listed entry, and the peak the door
// had before it.
std::vector<Row> searchEverything(const Site& s) {
  std::vector<std::string> all;
  for (int a = 1; a <= kAreas; ++a) {
    all.push_back(s.in.HdrPath(static_cast<uint16_t>(a)));
    all.push_back(s.in.TxtPath(static_cast<uint16_t>(a)));
  }
  const std::string title = std::string("Key ") + benchinstall::kKeyword + " / All (" +
                            std::to_string(kAreas * kPerArea / 10) + ")";
  std::vector<double> door, floor, fair, fixed, growth;
  // The listing: an entry and the texts of each file listed, as long as
  // the text file's bytes per file on average.
  const size_t listed = kAreas * kPerArea / 10;
  const size_t listBytes =
      listed * (sizeof(elebbs::FileEntry) + fileBytes(all) / (kAreas * kPerArea));
  for (int run = 0; run <= kSearchRuns; ++run) {
    auto d = startDoor(s);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    (void)d->Send("K");
    if (!fr.WaitText(0, "Keyword", 10s)) die("no keyword prompt");
    size_t mark = fr.Bytes();
    (void)d->Send(std::string(benchinstall::kKeyword) + "\r");
    if (!fr.WaitText(mark, "Scope:", 10s)) die("no scope prompt");
    // The floor while the door waits for the scope key, so that both find
    // the files as warm.
    double cat = readFloor(all);
    double fairMs = fairFloor("reuse", listBytes, all);
    mark = fr.Bytes();
    int64_t cpu0 = benchkit::CpuNs(d->Pid());
    const long hwm0 = benchkit::StatusKB(d->Pid(), "VmHWM");
    auto t0 = Clock::now();
    (void)d->Send("L");
    if (!fr.WaitFrame(mark, 300s)) die("no listing frame");
    double ms = Ms(fr.FrameEnd() - t0);
    if (std::getenv("BENCH_DEBUG"))
      std::fprintf(stderr,
                   "search: %.1f ms wall, %.1f ms cpu, peak memory %ld KiB before, %ld after\n", ms,
                   static_cast<double>(benchkit::CpuNs(d->Pid()) - cpu0) / 1e6, hwm0,
                   benchkit::StatusKB(d->Pid(), "VmHWM"));
    if (fr.Received().find(title, mark) == std::string::npos) die("the listing is not " + title);
    long hwm = benchkit::StatusKB(d->Pid(), "VmHWM");
    // Esc back to the area first, on its own: an Esc with a letter right
    // behind it is that letter pressed with Alt.
    mark = fr.Bytes();
    (void)d->Send("\x1b");
    if (!fr.WaitFrame(mark, 10s)) die("no area frame after Esc");
    quit(*d, "Q");
    if (run == 0) continue;
    door.push_back(ms);
    floor.push_back(cat);
    fair.push_back(fairMs);
    fixed.push_back(static_cast<double>(hwm0));
    growth.push_back(static_cast<double>(hwm - hwm0) * 1024 / (kAreas * kPerArea / 10));
  }
  double f = Median(door), fl = Median(floor), fa = Median(fair), grew = Median(growth),
         base = Median(fixed);
  // The peak before the search is the door's code, its libraries and the
  // opened area: a size the door has whatever it lists. What each listed
  // entry costs is what the search added on top of it.
  return {{"2 search 300 x 1,000 files", fmt("%.1f ms", f), fmt("%.1f ms", fl), fmt("%.2f", f / fl),
           "<= 2.5", f / fl <= 2.5 ? 1 : 0},
          {"2 search, against the fair floor", fmt("%.1f ms", f), fmt("%.1f ms", fa),
           fmt("%.2f", f / fa), "<= 1.3", f / fa <= 1.3 ? 1 : 0},
          {"5 memory a listed entry adds", fmt("%.0f B", grew), "", "", "<= 300 B",
           grew <= 300 ? 1 : 0},
          {"5 door's fixed size", kibOrMB(base), "", "", "report", -1}};
}

// 8. The area list: A to its whole first screen, on 300 areas of 1,000
// files, every header file read for its counts, against reading those
// header files whole. Each run is a new door, as the counts are read once
// per visit.
Row areaList(const Site& s) {
  std::vector<std::string> headers;
  for (int a = 1; a <= kAreas; ++a) headers.push_back(s.in.HdrPath(static_cast<uint16_t>(a)));
  const std::string counter = "1/" + std::to_string(kAreas) + " ";
  std::vector<double> door, floor;
  for (int run = 0; run <= kSearchRuns; ++run) {
    auto d = startDoor(s);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    double cat = readFloor(headers);
    auto t0 = Clock::now();
    (void)d->Send("A");
    bool shown = fr.WaitScreen(60s, [&counter](const testsupport::VtScreen& v) {
      return v.Row(2).find("Area  Name") != std::string::npos &&
             v.Row(22).find("File area number") != std::string::npos &&
             v.Row(24).find(counter) != std::string::npos && v.At(24, 79).bg == 7;
    });
    if (!shown) die("no area list");
    double ms = Ms(fr.FrameEnd() - t0);
    quit(*d, "QQ");
    if (run == 0) continue;
    door.push_back(ms);
    floor.push_back(cat);
  }
  double f = Median(door), fl = Median(floor);
  return {"8 area list, 300 x 1,000 files",
          fmt("%.1f ms", f),
          fmt("%.1f ms", fl),
          fmt("%.2f", f / fl),
          "<= 300 ms",
          f <= 300 ? 1 : 0};
}

// A loopback echo in a process of its own, as the door is: the floor of a
// key's round trip.
struct Echo {
  int fd = -1;
  std::unique_ptr<testsupport::Process> proc;
  Echo() {
    auto p = doorproc::LoopbackPair();
    if (!p) die("loopback: " + p.error().Text());
    int door = p->door, caller = p->caller;
    auto started = testsupport::Process::Fork(
        {.out = testsupport::kInherit, .err = testsupport::kInherit}, [door, caller] {
          // The caller's end stays with the parent alone, so closing it
          // there ends this loop.
          ::close(caller);
          char b[64];
          for (;;) {
            ssize_t n = ::recv(door, b, sizeof b, 0);
            if (n <= 0 || ::send(door, b, static_cast<size_t>(n), 0) != n) return 0;
          }
        });
    if (!started) die("echo: " + started.error().Text());
    proc = std::move(*started);
    ::close(door);
    fd = caller;
  }
  ~Echo() {
    ::close(fd);
    proc->Wait();
  }
  double RoundTripMs() {
    char b[8];
    auto t0 = Clock::now();
    if (::send(fd, "\x1b[B", 3, 0) != 3) die("echo send");
    size_t got = 0;
    while (got < 3) {
      ssize_t n = ::recv(fd, b + got, sizeof b - got, 0);
      if (n <= 0) die("echo recv");
      got += static_cast<size_t>(n);
    }
    return Ms(Clock::now() - t0);
  }
};

// 3. Down keys one at a time in the big area, each waiting for its
// frame, interleaved with echo round trips.
std::vector<Row> keyLatency(const Site& s) {
  auto d = startDoor(s);
  benchkit::FrameReader fr(d->CallerFd());
  if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
  Echo echo;
  std::vector<double> key, rtt;
  for (int i = 0; i < kKeys; ++i) {
    rtt.push_back(echo.RoundTripMs());
    auto t0 = Clock::now();
    (void)d->Send("\x1b[B");
    if (!waitPosition(fr, (i + 1) % kBigArea + 1)) die("no frame after Down");
    key.push_back(Ms(fr.FrameEnd() - t0));
  }
  quit(*d, "Q");
  double med = Median(key), p99 = benchkit::Percentile(key, 0.99), e = Median(rtt);
  return {{"3 key to frame, median", fmt("%.3f ms", med), fmt("%.3f ms echo", e),
           fmt("%.1f", med / e), "<= 1 ms", med <= 1 ? 1 : 0},
          {"3 key to frame, 99th percentile", fmt("%.3f ms", p99), "", "", "<= 5 ms",
           p99 <= 5 ? 1 : 0}};
}

// 6. Bytes on the wire per key, in the big area: a Down key that stays on
// its page, Space (a tag, or an untag, and its move), a page change.
std::vector<Row> wireBytes(const Site& s) {
  auto d = startDoor(s);
  benchkit::FrameReader fr(d->CallerFd());
  if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
  // One key and the frame that shows it; the bytes it cost.
  auto press = [&](std::string_view key, int pos, int tagged) {
    size_t mark = fr.Bytes();
    (void)d->Send(key);
    std::string want = std::to_string(pos) + "/" + std::to_string(kBigArea);
    std::string tail = " T:" + std::to_string(tagged);
    if (!fr.WaitScreen(10s, [&](const testsupport::VtScreen& v) {
          std::string c = benchkit::FrameReader::Counters(v);
          return c.starts_with(want + " ") && c.ends_with(tail);
        })) {
      die("no frame after " + std::string(key) + " at " + want);
    }
    if (std::getenv("BENCH_DEBUG")) {
      std::string esc;
      for (char c : fr.Received().substr(mark)) {
        if (c == 27)
          esc += "\\e";
        else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
          esc += "~";
        else
          esc += c;
      }
      std::fprintf(stderr, "%s\n", esc.c_str());
    }
    return static_cast<double>(fr.Bytes() - mark);
  };
  std::vector<double> down, toggle, page;
  int pos = 1;
  for (int p = 0; p < 10; ++p) {
    // Down within the page: 1 -> 20 of 21.
    for (int i = 0; i < kPageRows - 1; ++i) down.push_back(press("\x1b[B", ++pos, 0));
    // Space tags and moves on; Up and Space again untags in place.
    (void)press("\x1b[A", --pos, 0);
    toggle.push_back(press(" ", ++pos, 1));
    (void)press("\x1b[A", --pos, 1);
    toggle.push_back(press(" ", pos, 0));
    page.push_back(press("\x1b[6~", pos = (p + 1) * kPageRows + 1, 0));
  }
  quit(*d, "Q");
  auto mean = [](const std::vector<double>& v) {
    double t = 0;
    for (double x : v) t += x;
    return t / static_cast<double>(v.size());
  };
  double dn = mean(down), tg = mean(toggle), pg = mean(page);
  return {
      {"6 bytes per Down key in a page", fmt("%.0f B", dn), "", "", "<= 300 B", dn <= 300 ? 1 : 0},
      {"6 bytes per tag toggle", fmt("%.0f B", tg), "", "", "<= 400 B", tg <= 400 ? 1 : 0},
      {"6 bytes per page change", fmt("%.0f B", pg), "", "", "report", -1}};
}

// Reads the caller's end at 960 bytes a second, a 9,600-bit/s line, for
// as long as want (the clock) says.
struct SlowLine {
  explicit SlowLine(int f) : fd(f) {}
  int fd;
  testsupport::VtScreen screen;
  Clock::time_point last = Clock::now();
  double budget = 0;
  size_t got = 0;
  Clock::time_point lastByte{};
  // Reads what the line carries in the next few milliseconds.
  void Step() {
    std::this_thread::sleep_for(2ms);
    auto now = Clock::now();
    budget = std::min(budget + 960.0 * Ms(now - last) / 1000, 96.0);
    last = now;
    size_t n = static_cast<size_t>(budget);
    if (n == 0) return;
    char b[128];
    ssize_t r = ::recv(fd, b, std::min(n, sizeof b), MSG_DONTWAIT);
    if (r <= 0) return;
    budget -= static_cast<double>(r);
    got += static_cast<size_t>(r);
    lastByte = now;
    screen.Feed(std::string_view(b, static_cast<size_t>(r)));
  }
};

// Whether the caller's screen is want's: every cell, colours included,
// and the cursor, where want shows it.
bool sameScreen(const testsupport::VtScreen& a, const testsupport::VtScreen& want) {
  if (!testsupport::FirstDifference(a, want).empty()) return false;
  if (a.CursorVisible() != want.CursorVisible()) return false;
  return !want.CursorVisible() ||
         (a.CursorRow() == want.CursorRow() && a.CursorCol() == want.CursorCol());
}

// 7. A caller on a 9,600-bit/s line holds a key: presses 50 ms apart, on
// the screen the keys open leads to (the browser, a prompt, the pager),
// once the caller sees it. The time from the last press until the screen
// shows the final state (want) and nothing more changes it.
struct Held {
  std::string name;
  std::string open;  // keys to the screen, sent once the first frame is shown
  std::function<bool(const testsupport::VtScreen&)> opened;
  std::string key;
  int presses;
};

Row heldKeyOnSlowLine(const Site& s, const Held& h, const testsupport::VtScreen& want) {
  doorproc::Options opt;
  opt.nodeDir = s.node;
  opt.callerRcvBuf = 1;  // the system's smallest
  auto started = doorproc::Door::Start(opt);
  if (!started) die("start the door: " + started.error().Text());
  auto& d = *started;
  SlowLine line(d->CallerFd());
  // The first frame, and the screen the keys open, cross the line first.
  auto until = Clock::now() + 60s;
  while (!benchkit::FrameReader::StatusShown(line.screen) && Clock::now() < until) line.Step();
  if (!benchkit::FrameReader::StatusShown(line.screen)) die("no first frame over the slow line");
  if (!h.open.empty()) {
    (void)d->Send(h.open);
    while (!h.opened(line.screen) && Clock::now() < until) line.Step();
    if (!h.opened(line.screen)) die(h.name + ": the screen never opened over the slow line");
  }
  auto t0 = Clock::now();
  Clock::time_point lastKey{}, settled{};
  int sent = 0;
  bool right = false;
  until = t0 + 120s;
  while (Clock::now() < until) {
    auto now = Clock::now();
    if (sent < h.presses && now >= t0 + sent * 50ms) {
      (void)d->Send(h.key);
      lastKey = now;
      ++sent;
    }
    size_t before = line.got;
    line.Step();
    if (sent == h.presses && line.got != before) {
      bool same = sameScreen(line.screen, want);
      if (same && !right) settled = line.lastByte;
      right = same;
    }
    // Done once the screen is right and the line has been quiet a while.
    if (sent == h.presses && right && Clock::now() - line.lastByte > 1500ms) break;
  }
  quit(*d, "\x1b\x1bQ");
  if (!right) {
    if (std::getenv("BENCH_DEBUG")) {
      std::fprintf(stderr, "%s: %s\n", h.name.c_str(),
                   testsupport::FirstDifference(line.screen, want).c_str());
    }
    return {h.name, "never", "", "", "<= 2 s", 0};
  }
  double secs = std::max(Ms(settled - lastKey) / 1000, 0.0);
  return {h.name,   fmt("%.2f s", secs), fmt("%.0f B sent", static_cast<double>(line.got)), "",
          "<= 2 s", secs <= 2 ? 1 : 0};
}

// The final screen of a held key, from a door on a fast line: the keys
// that open the screen, then every press, then settled; with Ctrl-L for
// the browser, so its last frame is whole.
std::unique_ptr<testsupport::VtScreen> finalScreen(
    const Site& s, const Held& h, const std::function<bool(const testsupport::VtScreen&)>& done,
    bool redraw) {
  auto d = startDoor(s);
  benchkit::FrameReader fr(d->CallerFd());
  if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
  if (!h.open.empty()) {
    (void)d->Send(h.open);
    if (!fr.WaitScreen(10s, h.opened)) die(h.name + ": the screen never opened");
  }
  std::string keys;
  for (int i = 0; i < h.presses; ++i) keys += h.key;
  (void)d->Send(keys);
  if (!fr.WaitScreen(10s, done)) die(h.name + ": no final screen on the fast line");
  auto want = std::make_unique<testsupport::VtScreen>();
  if (redraw) {
    size_t mark = fr.Bytes();
    (void)d->Send("\x0c");
    // Ctrl-L asks the terminal's size again before the whole frame.
    if (!fr.WaitText(mark, "\x1b[2J", 10s) || !fr.WaitFrame(mark, 10s)) {
      die("no whole frame after Ctrl-L");
    }
    // The whole frame from its start: the cursor hidden, the screen erased.
    size_t at = fr.Received().rfind("\x1b[?25l\x1b[0m\x1b[2J");
    if (at == std::string::npos || at < mark) die("Ctrl-L sent no whole frame");
    want->Feed(std::string_view(fr.Received()).substr(at));
  } else {
    // Whatever is still on its way, then the screen as it all leaves it.
    (void)fr.WaitText(fr.Bytes(), "\x01never\x02", 300ms);
    want->Feed(fr.Received());
  }
  quit(*d, "\x1b\x1bQ");
  return want;
}

std::vector<Row> slowLine(const Site& big, const Site& docs) {
  using testsupport::VtScreen;
  std::vector<Row> rows;
  // The browser: Down 20 times.
  {
    Held h{"7 9,600 bit/s: last key to final", "", nullptr, "\x1b[B", 20};
    auto want = finalScreen(
        big, h,
        [](const VtScreen& v) { return benchkit::FrameReader::Counters(v).starts_with("21/"); },
        true);
    rows.push_back(heldKeyOnSlowLine(big, h, *want));
  }
  // The keyword prompt: a letter held, 40 times.
  {
    const std::string typed = "Keyword (name/desc): " + std::string(40, 'x');
    Held h{"7 ... at a prompt", "K",
           [](const VtScreen& v) { return v.Row(24).starts_with("Keyword (name/desc): "); }, "x",
           40};
    auto want = finalScreen(
        big, h, [&](const VtScreen& v) { return v.Row(24).starts_with(typed + " "); }, false);
    rows.push_back(heldKeyOnSlowLine(big, h, *want));
  }
  // The pager: PgDn held, 20 times, in a long text.
  {
    Held h{"7 ... in the pager", "V",
           [](const VtScreen& v) { return v.Row(24).starts_with(" Pg 1/"); }, "\x1b[6~", 20};
    auto want = finalScreen(
        docs, h, [](const VtScreen& v) { return v.Row(24).starts_with(" Pg 21/"); }, false);
    rows.push_back(heldKeyOnSlowLine(docs, h, *want));
  }
  return rows;
}

// 4. CPU time of a door waiting for a key.
Row idleCost(const Site& s) {
  auto d = startDoor(s);
  benchkit::FrameReader fr(d->CallerFd());
  if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
  std::this_thread::sleep_for(200ms);
  int64_t before = benchkit::CpuNs(d->Pid());
  long wakeBefore = benchkit::StatusKB(d->Pid(), "voluntary_ctxt_switches");
  std::this_thread::sleep_for(kIdle);
  int64_t after = benchkit::CpuNs(d->Pid());
  long wakeAfter = benchkit::StatusKB(d->Pid(), "voluntary_ctxt_switches");
  quit(*d, "Q");
  if (before < 0 || after < 0) die("no /proc/<pid>/schedstat");
  double ms = static_cast<double>(after - before) / 1e6;
  return {"4 idle CPU over 10 s",
          fmt("%.3f ms", ms),
          fmt("%.0f wake-ups", static_cast<double>(wakeAfter - wakeBefore)),
          "",
          "< 10 ms",
          ms < 10 ? 1 : 0};
}

// 8. O over an area at the listing's bound, read from its file database as
// the door reads it: every order in turn, from the one before it as the
// caller steps through them; the slowest step's median.
Row sortLargest(const std::string& root) {
  constexpr int kEntries = 65535;
  testsupport::Rand rnd(8);
  fixture::Install in(root + "/o");
  in.AddArea({.num = 1, .name = "Sorted"});
  for (int i = 0; i < kEntries; ++i) {
    char name[16], longName[48];
    std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    // Names alike for their first letters, as an area's files often are,
    // and some alike in everything but case.
    std::snprintf(longName, sizeof longName, "%s Utility %05u Pack.zip",
                  rnd.Below(2) ? "Disk" : "DISK", static_cast<unsigned>(rnd.Below(40000)));
    in.AddFile(1, {.name = name,
                   .size = static_cast<uint32_t>(rnd.Below(5'000'000)),
                   .uploadDate = static_cast<uint32_t>(1'500'000'000 + rnd.Below(200'000'000)),
                   .timesDL = static_cast<uint16_t>(rnd.Below(50)),
                   .description = "A file",
                   .longName = longName});
  }
  if (base::Status st = in.Write(); !st) die(st.error().Text());
  const elebbs::Installation inst = elebbs::FindInstallation(in.sysDir, in.sysDir, "");
  auto loaded = elebbs::LoadArea(inst, 1);
  if (!loaded) die("read the sorted area: " + loaded.error().Text());
  if (loaded->Entries.size() != kEntries) die("the sorted area is short");
  ui::Browser b(&inst, &*loaded);
  const sys::Time now = sys::Now();
  double worst = 0;
  std::string which;
  for (int step = 0; step < 5; ++step) {
    std::vector<double> ms;
    const ui::Order from = b.Order();
    for (int run = 0; run < 11; ++run) {
      b.Arrange(from, now);
      auto t0 = Clock::now();
      b.NextOrder(now);
      ms.push_back(Ms(Clock::now() - t0));
    }
    if (benchkit::Median(ms) > worst) {
      worst = benchkit::Median(ms);
      which = std::string(ui::OrderLabel(b.Order()));
      if (which.empty()) which = "as stored";
    }
  }
  return {"8 O over 65,535 files", fmt("%.1f ms", worst), which, "", "<= 50 ms",
          worst <= 50 ? 1 : 0};
}

// 9. Looks at uploads made to hold the door. Time from Esc to the browser
// while the built-in viewer is a second deep in a bzip2 bomb (3.9 GB of
// zeros in 24 KB); then the door's peak memory while it pages 4 MB of
// short lines, from a viewer command and from the built-in viewer.
std::vector<Row> looks(const std::string& root) {
  Site site{fixture::Install(root + "/v"), ""};
  fixture::Install& in = site.in;
  in.AddArea({.num = 1, .name = "Uploads"});
  std::string lines;
  for (int n = 0; lines.size() < (size_t{4} << 20) - (64 << 10); ++n) {
    lines += std::to_string(n % 10) + "\n";
  }
  const std::string bomb = testsupport::Bzip2Bomb(480);
  if (bomb.empty()) die("no bzip2 bomb");
  for (const auto& [name, bytes] :
       {std::pair<std::string, const std::string*>{"BOMB.TBZ", &bomb}, {"LINES.TXT", &lines}}) {
    in.AddFile(1, {.name = name,
                   .size = static_cast<uint32_t>(bytes->size()),
                   .description = "An upload",
                   .onDisk = false});
  }
  if (base::Status st = in.Write(); !st) die(st.error().Text());
  if (base::Status st = benchinstall::WriteNode(in, site.node); !st) die(st.error().Text());
  const std::string& node = site.node;
  if (!fixture::WriteBytes(in.AreaDir(1) + "/BOMB.TBZ", bomb) ||
      !fixture::WriteBytes(in.AreaDir(1) + "/LINES.TXT", lines)) {
    die("write the uploads");
  }
  std::vector<Row> rows;

  // The bomb is the first file; the listing is stored order.
  std::vector<double> esc;
  for (int run = 0; run < 5; ++run) {
    (void)fixture::WriteBytes(node + "/brovex.ini", "");
    auto d = startDoor(site);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    size_t mark = fr.Bytes();
    (void)d->Send("V");
    if (!fr.WaitText(mark, "Esc cancels", 10s)) die("no look at the bomb");
    std::this_thread::sleep_for(1s);
    mark = fr.Bytes();
    auto t0 = Clock::now();
    (void)d->Send("\x1b");
    if (!fr.WaitText(mark, "View cancelled", 10s)) die("Esc did not stop the look");
    esc.push_back(Ms(Clock::now() - t0));
    quit(*d, "Q");
  }
  const double e = Median(esc);
  rows.push_back(
      {"9 Esc during a bzip2 bomb", fmt("%.1f ms", e), "", "", "<= 1000 ms", e <= 1000 ? 1 : 0});

  for (const char* ini : {"viewer = cat @\n", ""}) {
    (void)fixture::WriteBytes(node + "/brovex.ini", ini);
    auto d = startDoor(site);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    size_t mark = fr.Bytes();
    (void)d->Send("\x1b[BV");
    if (!fr.WaitText(mark, " Pg 1/", 60s)) die("no pager: " + d->Stderr());
    const long hwm = benchkit::StatusKB(d->Pid(), "VmHWM");
    quit(*d, "QQ");
    rows.push_back({std::string("9 pager peak, 4 MB lines ") + (*ini ? "cat" : "built-in"),
                    kibOrMB(static_cast<double>(hwm)), "", "", "< 50 MB", hwm < 50 * 1024 ? 1 : 0});
  }
  return rows;
}

}  // namespace

// 10. The caller found by name in a USERS.BBS of 40,000 records (no
// EXITINFO.BBS, door32.sys gives user record 0; the caller's record is the
// last): process start to the first frame, less the same door's time when
// EXITINFO.BBS names the caller, which is what the search adds. The floor
// is reading the user file whole.
Row usersByName(const std::string& root) {
  constexpr int kUsers = 40000;
  fixture::Install in(root + "/u");
  in.AddArea({.num = 1, .name = "Files"});
  for (int i = 0; i < 50; ++i) {
    in.AddFile(1, {.name = "F" + std::to_string(i) + ".ZIP", .size = 1000});
  }
  if (base::Status st = in.Write(); !st) die(st.error().Text());
  const doorproc::Door32 caller;
  testsupport::UserFields u{.name = caller.realName, .handle = caller.alias, .fileArea = 1};
  u.lastDate = "12-01-26";
  const std::string withExit = in.sysDir + "/node1", byName = in.sysDir + "/node2";
  if (base::Status st = fixture::WriteBytes(withExit + "/EXITINFO.BBS", testsupport::ExitInfo(u));
      !st) {
    die(st.error().Text());
  }
  if (base::Status st = fixture::MakeDirs(byName); !st) die(st.error().Text());
  std::vector<testsupport::UserFields> users;
  users.reserve(kUsers);
  for (int i = 0; i < kUsers - 1; ++i) {
    users.push_back({.name = "Caller " + std::to_string(i), .fileArea = 1});
  }
  users.push_back(u);
  const std::string usersPath = in.sysDir + "/msgbase/users.bbs";
  if (base::Status st = fixture::WriteBytes(usersPath, testsupport::UsersBBS(users)); !st) {
    die(st.error().Text());
  }
  std::vector<double> viaExit, viaName, floor;
  for (int run = 0; run <= kOpenRuns; ++run) {
    const double cat = readFloor({usersPath});
    for (bool named : {false, true}) {
      doorproc::Options opt;
      opt.nodeDir = named ? byName : withExit;
      opt.drop.userRec = named ? 0 : 1;
      opt.drop.node = named ? 2 : 1;
      auto d = doorproc::Door::Start(opt);
      if (!d) die("start the door: " + d.error().Text());
      benchkit::FrameReader fr((*d)->CallerFd());
      if (!fr.WaitFrame(0, 60s)) die("no first frame: " + (*d)->Stderr());
      const double ms = Ms(fr.FrameEnd() - (*d)->Forked());
      quit(**d, "Q");
      if (run > 0) (named ? viaName : viaExit).push_back(ms);
    }
    if (run > 0) floor.push_back(cat);
  }
  const double added = Median(viaName) - Median(viaExit), fl = Median(floor);
  return {"10 caller by name, 40,000 users",
          fmt("%.1f ms", added),
          fmt("%.1f ms", fl),
          fmt("%.2f", added / fl),
          "< 200 ms",
          added < 200 ? 1 : 0};
}

// 11. What every start costs before the door does anything of its own:
// `brovex -h`, and process start to the first frame of an area of 20
// files, against starting /bin/true. What the door links is loaded at
// each of them, for every caller, whether or not the caller ever views a
// file; reported, with no target.
std::vector<Row> startUp(const std::string& root) {
  constexpr int kRuns = 41;
  Site s{fixture::Install(root + "/s"), ""};
  s.in.AddArea({.num = 1, .name = "Files"});
  for (int i = 0; i < 20; ++i) {
    s.in.AddFile(1, {.name = "F" + std::to_string(i) + ".ZIP", .size = 1000});
  }
  if (base::Status st = s.in.Write(); !st) die(st.error().Text());
  if (base::Status st = benchinstall::WriteNode(s.in, s.node); !st) die(st.error().Text());
  std::vector<double> help, frame, floor;
  for (int run = 0; run <= kRuns; ++run) {
    const double t = benchkit::RunMs({"/bin/true"});
    const double h = benchkit::RunMs({BROVEX_EXE, "-h"});
    if (t < 0 || h < 0) die("/bin/true or brovex -h failed");
    auto d = startDoor(s);
    benchkit::FrameReader fr(d->CallerFd());
    if (!fr.WaitFrame(0, 60s)) die("no first frame: " + d->Stderr());
    const double ms = Ms(fr.FrameEnd() - d->Forked());
    quit(*d, "Q");
    if (run == 0) continue;
    floor.push_back(t);
    help.push_back(h);
    frame.push_back(ms);
  }
  const double fl = Median(floor), h = Median(help), f = Median(frame);
  return {
      {"11 start: brovex -h", fmt("%.2f ms", h), fmt("%.2f ms", fl), fmt("%.2f", h / fl), "-", -1},
      {"11 start: first frame, 20 files", fmt("%.2f ms", f), fmt("%.2f ms", fl),
       fmt("%.2f", f / fl), "-", -1}};
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "-read") return readAll(argc - 2, argv + 2);
  if (argc >= 2 && std::string_view(argv[1]) == "-fair") return fairRead(argc - 2, argv + 2);
  char exe[4096];
  ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len <= 0) die("where am I: /proc/self/exe");
  self.assign(exe, static_cast<size_t>(len));
  // -keep DIR: write the installations into DIR and stop, for profiling
  // the door on them by hand.
  std::string keep = argc == 3 && std::string_view(argv[1]) == "-keep" ? argv[2] : "";
  std::printf("brovex benchmarks: %u x %s, load average %s at start\n",
              std::thread::hardware_concurrency(), benchkit::CpuModel().c_str(),
              benchkit::LoadAverage().c_str());
  std::fflush(stdout);
  testsupport::TempDir tmp;
  const std::string root = keep.empty() ? tmp.path() : keep;
  // BENCH_ONLY=open|search|keys|idle|wire|slow|arealist|sort|look|users|startup runs that
  // scenario alone, for work on one of them; only the installations it needs are written.
  const char* only = keep.empty() ? std::getenv("BENCH_ONLY") : nullptr;
  auto want = [&](std::string_view name) { return only == nullptr || name == only; };
  Site big{fixture::Install(root + "/a"), ""};
  Site many{fixture::Install(root + "/m"), ""};
  Site docs{fixture::Install(root + "/d"), ""};
  auto t0 = Clock::now();
  if (want("open") || want("keys") || want("idle") || want("wire") || want("slow")) {
    if (base::Status st = benchinstall::BigArea(big.in, kBigArea); !st) die(st.error().Text());
    if (base::Status st = benchinstall::WriteNode(big.in, big.node); !st) die(st.error().Text());
  }
  if (want("search") || want("arealist")) {
    if (base::Status st = benchinstall::ManyAreas(many.in, kAreas, kPerArea); !st)
      die(st.error().Text());
    if (base::Status st = benchinstall::WriteNode(many.in, many.node); !st) die(st.error().Text());
  }
  if (want("slow")) {
    if (base::Status st = benchinstall::WriteNode(docs.in, docs.node); !st) die(st.error().Text());
    if (base::Status st = benchinstall::Manual(docs.in, docs.node, kManualLines); !st) {
      die(st.error().Text());
    }
  }
  std::printf("installations written in %.1f s\n", Ms(Clock::now() - t0) / 1000);
  if (!keep.empty()) return 0;
  std::fflush(stdout);

  std::vector<Row> rows;
  if (want("open")) {
    for (Row& r : openBigArea(big)) rows.push_back(std::move(r));
  }
  if (want("search")) {
    for (Row& r : searchEverything(many)) rows.push_back(std::move(r));
  }
  if (want("keys")) {
    for (Row& r : keyLatency(big)) rows.push_back(std::move(r));
  }
  if (want("idle")) rows.push_back(idleCost(big));
  if (want("wire")) {
    for (Row& r : wireBytes(big)) rows.push_back(std::move(r));
  }
  if (want("slow")) {
    for (Row& r : slowLine(big, docs)) rows.push_back(std::move(r));
  }
  if (want("arealist")) rows.push_back(areaList(many));
  if (want("sort")) rows.push_back(sortLargest(root));
  if (want("look")) {
    for (Row& r : looks(root)) rows.push_back(std::move(r));
  }
  if (want("users")) rows.push_back(usersByName(root));
  if (want("startup")) {
    for (Row& r : startUp(root)) rows.push_back(std::move(r));
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });

  std::printf("\n| %-32s | %-12s | %-16s | %-6s | %-10s | %-6s |\n", "scenario", "figure", "floor",
              "ratio", "target", "result");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(34, '-').c_str(), std::string(14, '-').c_str(),
              std::string(18, '-').c_str(), std::string(8, '-').c_str(),
              std::string(12, '-').c_str(), std::string(8, '-').c_str());
  bool ok = true;
  for (const Row& r : rows) {
    const char* res = r.pass == 1 ? "pass" : r.pass == 0 ? "FAIL" : "-";
    ok = ok && r.pass != 0;
    std::printf("| %-32s | %-12s | %-16s | %-6s | %-10s | %-6s |\n", r.name.c_str(),
                r.figure.c_str(), r.floor.c_str(), r.ratio.c_str(), r.target.c_str(), res);
  }
  std::printf("\nload average %s at the end\n", benchkit::LoadAverage().c_str());
  return ok ? 0 : 1;
}
