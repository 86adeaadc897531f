// Measuring kit for the door benchmarks: wall-clock timing, outside
// programs run as the floors' yardsticks, medians and percentiles, the
// door's own figures from /proc, and a reader that knows when the door has
// sent a whole frame.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <vector>

#include "support/proc.h"
#include "support/vtscreen.h"

namespace benchkit {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which a share p (0..1) of the samples lie (nearest rank).
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}
inline double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

// Runs argv[0] (found on PATH) with its output thrown away and returns the
// milliseconds from fork to its end, or a negative value when it failed.
inline double RunMs(const std::vector<std::string>& argv) {
  testsupport::Command c{.exe = argv.at(0), .out = testsupport::kNull,
                         .err = testsupport::kInherit};
  c.args.assign(argv.begin() + 1, argv.end());
  auto p = testsupport::Process::Start(c);
  if (!p) return -1;
  int code = (*p)->Wait();
  double ms = Ms(Clock::now() - (*p)->Started());
  return code == 0 ? ms : -1;
}

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS"), -1 when unknown.
inline long StatusKB(int pid, std::string_view field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// CPU time the process has run, in nanoseconds (scheduler accounting, finer
// than the clock ticks of /proc/<pid>/stat), -1 when unknown.
inline int64_t CpuNs(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t ns = -1;
  if (!(f >> ns)) return -1;
  return ns;
}

// Everything the door sends on the caller's end, with the moments at which
// each whole frame arrived. The door sends only what changed, so a frame is
// recognised on the caller's screen, read through a terminal emulator: the
// browser's status line, with its counters, is back on the bottom row.
class FrameReader {
 public:
  explicit FrameReader(int fd) : fd_(fd) {}

  // Reads until bytes have arrived after mark (a byte count from Bytes())
  // and the screen shows a whole browser frame; false on timeout or when
  // the door hung up.
  bool WaitFrame(size_t mark, std::chrono::milliseconds timeout) {
    return WaitScreen(timeout, [this, mark](const testsupport::VtScreen& s) {
      return buf_.size() > mark && StatusShown(s);
    });
  }
  // Reads until pred holds for the screen.
  template <typename Pred>
  bool WaitScreen(std::chrono::milliseconds timeout, Pred pred) {
    auto end = Clock::now() + timeout;
    for (;;) {
      if (pred(screen_)) {
        frameEnd_ = lastRead_;
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()) + 1)) return false;
    }
  }
  // Reads until text has arrived after mark.
  bool WaitText(size_t mark, std::string_view text, std::chrono::milliseconds timeout) {
    auto end = Clock::now() + timeout;
    for (;;) {
      if (buf_.find(text, mark) != std::string::npos) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()) + 1)) return false;
    }
  }
  size_t Bytes() const { return buf_.size(); }
  // When the byte that completed the last frame found arrived.
  Clock::time_point FrameEnd() const { return frameEnd_; }
  const std::string& Received() const { return buf_; }
  const testsupport::VtScreen& Screen() const { return screen_; }

  // The bottom row is the status line (black on white, with the counters),
  // not a prompt or a message.
  static bool StatusShown(const testsupport::VtScreen& s) {
    std::string row = s.Row(24);
    return s.At(24, 1).bg == 7 && row.find(" T:") != std::string::npos &&
           row.find(" P") != std::string::npos;
  }
  // The counters of the status line ("21/20000 P1/953 T:0"), or "".
  static std::string Counters(const testsupport::VtScreen& s) {
    if (!StatusShown(s)) return "";
    std::string row = s.Row(24);
    size_t t = row.find(" T:");
    size_t start = row.rfind(' ', row.rfind(" P", t) - 1);
    size_t end = row.find(' ', t + 1);
    return row.substr(start + 1, (end == std::string::npos ? row.size() : end) - start - 1);
  }

 private:
  bool readSome(int timeoutMs) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;  // the caller re-checks the clock
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    lastRead_ = Clock::now();
    buf_.append(chunk, static_cast<size_t>(n));
    screen_.Feed(std::string_view(chunk, static_cast<size_t>(n)));
    return true;
  }

  int fd_;
  std::string buf_;
  testsupport::VtScreen screen_;
  Clock::time_point lastRead_{};
  Clock::time_point frameEnd_{};
};

// The machine, for the table's heading.
inline std::string CpuModel() {
  std::ifstream f("/proc/cpuinfo");
  std::string line;
  while (std::getline(f, line)) {
    if (line.starts_with("model name")) {
      size_t c = line.find(':');
      return c == std::string::npos ? line : line.substr(c + 2);
    }
  }
  return "unknown CPU";
}

inline std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace benchkit
