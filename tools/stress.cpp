// Fifty callers at once on one installation: `stress [doors] [keys]` builds
// a BBS with a node directory per door, starts every door as EleBBS would
// (its own door32.sys and inherited loopback socket), and plays each caller
// a scripted session of moves, page turns, searches and tag toggles. Every
// door must end with exit code 0 and leave exactly the tag list its own
// script makes. A caller is judged as a caller would judge it, by the
// screen the terminal emulator shows: the last key opens the tag screen,
// which must list exactly the files the script tagged, in order; a key taken
// wrongly anywhere in the session leaves another list there. Half the callers
// then quit with Q, half hang up (alternately by close and by reset).
// Prints the figures: session times, hang-up to exit, peak memory of a door.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "elebbs/taglist.h"
#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/random.h"
#include "support/vtscreen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFiles = 60;  // FILE00.ZIP .. FILE59.ZIP in area 3
constexpr const char* kDown = "\x1b[B";
constexpr const char* kHome = "\x1b[H";

std::string fileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
  return name;
}

// A caller's session: the bytes to send, block by block, the number of key
// events in them, and the tag list they leave.
struct Script {
  std::vector<std::string> blocks;
  int keys = 0;
  std::vector<std::string> tags;

  void add(std::string block) {
    // An escape sequence is one key.
    for (size_t i = 0; i < block.size(); ++i, ++keys) {
      if (block[i] != '\x1b') continue;
      while (i + 1 < block.size() && !std::isalpha(static_cast<unsigned char>(block[i + 1])) &&
             block[i + 1] != '~')
        ++i;
      ++i;
    }
    blocks.push_back(std::move(block));
  }

  void toggle(const std::string& name) {
    auto it = std::find(tags.begin(), tags.end(), name);
    if (it != tags.end()) {
      tags.erase(it);
    } else {
      tags.push_back(name);
    }
  }
};

// Only keys whose effect does not depend on timing: no lone ESC (leaving a
// listing is "q"), no prompt answer that the door refuses with a message.
Script makeScript(int door, int keys) {
  testsupport::Rand rng(static_cast<uint64_t>(door) * 7919u + 1);
  auto pick = [&](int n) { return rng.Int(0, n - 1); };
  Script s;
  while (s.keys < keys) {
    std::string b;
    switch (pick(6)) {
      case 0:
      case 1: {  // tag or untag file k of the area
        int k = pick(kFiles);
        b = kHome;
        for (int i = 0; i < k; ++i) b += kDown;
        b += " ";
        s.toggle(fileName(k));
        break;
      }
      case 2: {  // page about
        static const char* moves[] = {"\x1b[6~", "\x1b[5~", "\x1b[F", "\x1b[A", kDown, kHome};
        for (int i = 0; i < 8; ++i) b += moves[pick(6)];
        break;
      }
      case 3: {  // a wildcard search of the area, tagging its k-th hit
        int tens = 1 + pick(5);
        int k = pick(10);
        b = "w" + std::string("FILE") + std::to_string(tens) + "?.ZIP\ra" + kHome;
        for (int i = 0; i < k; ++i) b += kDown;
        b += " q";
        s.toggle(fileName(tens * 10 + k));
        break;
      }
      case 4: {  // a keyword search over all groups, looked at and left
        b = "k" + std::string("number ") + std::to_string(pick(kFiles)) + "\rl" + kDown + "q";
        break;
      }
      case 5: {  // help and peek, each closed by a key
        b = "?x\tx";
        break;
      }
    }
    s.add(std::move(b));
  }
  return s;
}

struct Outcome {
  int exitCode = -1;
  double sessionSec = 0;
  double hangupMs = -1;  // from the hang-up to the door's exit
  long peakKiB = 0;      // the door's resident high-water mark
  bool tagsRight = false;
  std::string detail;
};

std::vector<std::string> tagNames(const std::string& node) {
  std::vector<std::string> names;
  auto tags = elebbs::LoadTagList(node);
  if (!tags) return {"<unreadable>"};
  for (const auto& t : *tags) names.push_back(t.Name);
  return names;
}

long peakKiB(int pid);

// The caller's terminal: everything the door sent so far, shown by the
// emulator the whole-door tests read, and its answers (the size report)
// passed back between keys as a terminal would send them.
class Caller {
 public:
  explicit Caller(doorproc::Door& door) : door_(door) {}

  // Reads what came meanwhile, for up to wait.
  void Pump(std::chrono::milliseconds wait) {
    door_.WaitFor("\x01never\x02", wait);
    const std::string& got = door_.Received();
    if (fed_ < got.size()) {
      screen_.Feed(std::string_view(got).substr(fed_));
      fed_ = got.size();
    }
    if (std::string a = screen_.TakeAnswers(); !a.empty()) (void)door_.Send(a);
  }
  // Pumps until the screen satisfies shows, the door ends, or limit passes.
  template <class Pred>
  bool Until(Pred shows, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
      Pump(5ms);
      if (shows(screen_)) return true;
      if (Clock::now() > until || !door_.Running()) return false;
    }
  }
  const testsupport::VtScreen& Screen() const { return screen_; }

 private:
  doorproc::Door& door_;
  testsupport::VtScreen screen_;
  size_t fed_ = 0;
};

// The first word of a screen row inside the frame's left border.
std::string firstWord(const std::string& row) {
  size_t at = row.find_first_not_of(" \xe2\x94\x82\xe2\x95\x91", 0);  // blanks, │ and ║
  if (at == std::string::npos) return "";
  size_t end = row.find(' ', at);
  return row.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The tag screen (T) as the script's tags predict it: the summary names
// their count, and the rows list them in the order they were tagged, as
// many as one page shows. The script never opens it before its last key,
// so the screen shows it only once every key before has been taken.
bool showsTags(const testsupport::VtScreen& s, const std::vector<std::string>& tags) {
  if (!s.Row(1).contains(" Tagged files ")) return false;
  const std::string summary = firstWord(s.Row(s.Rows() - 2));
  if (tags.empty()) return s.Row(3).contains("No files tagged");
  if (summary != std::to_string(tags.size())) return false;
  const int page = s.Rows() - 6;  // list rows 3 .. rows-4
  for (int k = 0; k < page && k < static_cast<int>(tags.size()); ++k) {
    if (firstWord(s.Row(3 + k)) != tags[static_cast<size_t>(k)]) return false;
  }
  return true;
}

void runCaller(int i, const std::string& node, const Script& script, Outcome& out,
               std::atomic<int>& started, std::chrono::seconds limit) {
  doorproc::Options opt;
  opt.nodeDir = node;
  opt.drop.node = i + 1;
  auto d = doorproc::Door::Start(opt);
  started++;
  if (!d) {
    out.detail = d.error().Text();
    return;
  }
  doorproc::Door& door = **d;
  Caller caller(door);
  auto t0 = Clock::now();
  if (!caller.Until([](const testsupport::VtScreen& s) { return s.Contains("Description"); },
                    60s)) {
    out.detail = "no first frame: " + door.Stderr();
    return;
  }
  for (const std::string& b : script.blocks) {
    if (!door.Send(b)) break;
    caller.Pump(2ms);
  }
  (void)door.Send("t");
  if (!caller.Until([&](const testsupport::VtScreen& s) { return showsTags(s, script.tags); },
                    limit)) {
    std::string want;
    for (const std::string& t : script.tags) want += (want.empty() ? "" : ", ") + t;
    out.detail = "the tag screen never showed the scripted tags (" + want + "); last screen:\n" +
                 caller.Screen().Dump() + "\n" + door.Stderr();
    return;
  }
  out.sessionSec = std::chrono::duration<double>(Clock::now() - t0).count();
  out.peakKiB = peakKiB(door.Pid());
  if (i % 2 == 0) {
    (void)door.Send("qQ");  // back from the tag screen, then quit
    out.exitCode = door.Wait(30s);
  } else {
    auto h = Clock::now();
    door.HangUp(i % 4 == 3);
    out.exitCode = door.Wait(30s);
    out.hangupMs = std::chrono::duration<double, std::milli>(Clock::now() - h).count();
  }
  std::vector<std::string> got = tagNames(node);
  out.tagsRight = got == script.tags;
  if (!out.tagsRight) out.detail = "tag list differs (" + std::to_string(got.size()) + " tags)";
  if (out.exitCode != 0) out.detail += " stderr: " + door.Stderr();
}

// VmHWM of a running process, from /proc.
long peakKiB(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int doors = argc > 1 ? std::atoi(argv[1]) : 50;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 300;
  if (doors < 1 || keys < 1) {
    std::fprintf(stderr, "usage: stress [doors] [keys]\n");
    return 2;
  }

  testsupport::TempDir tmp;
  fixture::Install bbs(tmp.Join("bbs"));
  bbs.AddGroup({.num = 1, .name = "DOS"});
  bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  bbs.AddArea({.num = 4, .name = "Games", .group = 1});
  for (int i = 0; i < kFiles; ++i) {
    bbs.AddFile(3, {.name = fileName(i),
                    .size = static_cast<uint32_t>(1000 + i),
                    .description = "File number " + std::to_string(i) + "\nof the stress area"});
    bbs.AddFile(4, {.name = "GAME" + std::to_string(i) + ".ZIP",
                    .size = 5,
                    .description = "Game number " + std::to_string(i)});
  }
  if (base::Status s = bbs.Write(); !s) {
    std::fprintf(stderr, "stress: %s\n", s.error().Text().c_str());
    return 1;
  }
  std::vector<std::string> nodes;
  std::vector<Script> scripts;
  for (int i = 0; i < doors; ++i) {
    nodes.push_back(tmp.Join("bbs/node" + std::to_string(i + 1)));
    testsupport::UserFields u;
    u.name = doorproc::Door32{}.realName;
    u.handle = doorproc::Door32{}.alias;
    u.fileArea = 3;
    if (base::Status s =
            fixture::WriteBytes(nodes.back() + "/EXITINFO.BBS", testsupport::ExitInfo(u));
        !s) {
      std::fprintf(stderr, "stress: %s\n", s.error().Text().c_str());
      return 1;
    }
    scripts.push_back(makeScript(i, keys));
  }

  std::vector<Outcome> out(static_cast<size_t>(doors));
  std::atomic<int> started{0};
  auto t0 = Clock::now();
  std::vector<std::thread> callers;
  for (int i = 0; i < doors; ++i) {
    callers.emplace_back(runCaller, i, nodes[static_cast<size_t>(i)],
                         std::cref(scripts[static_cast<size_t>(i)]),
                         std::ref(out[static_cast<size_t>(i)]), std::ref(started), 120s);
  }
  for (auto& t : callers) t.join();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();

  int ok = 0;
  long keysSent = 0;
  std::vector<double> sessions, hangups, peaks;
  for (int i = 0; i < doors; ++i) {
    const Outcome& o = out[static_cast<size_t>(i)];
    keysSent += scripts[static_cast<size_t>(i)].keys + 1;
    if (o.exitCode == 0 && o.tagsRight) {
      ++ok;
    } else {
      std::printf("door %d: exit %d, %s\n", i + 1, o.exitCode, o.detail.c_str());
    }
    sessions.push_back(o.sessionSec);
    if (o.hangupMs >= 0) hangups.push_back(o.hangupMs);
    peaks.push_back(static_cast<double>(o.peakKiB));
  }

  std::printf("doors                 %d at once, %d keys each (%ld keys in all)\n", doors, keys,
              keysSent);
  std::printf("ended right           %d of %d (exit 0 and exactly the scripted tag list)\n", ok,
              doors);
  std::printf("wall time             %.2f s\n", wall);
  std::printf("session time          median %.2f s, p95 %.2f s, max %.2f s\n",
              percentile(sessions, 0.5), percentile(sessions, 0.95), percentile(sessions, 1));
  std::printf("hang-up to exit       median %.1f ms, max %.1f ms (%zu doors)\n",
              percentile(hangups, 0.5), percentile(hangups, 1), hangups.size());
  std::printf("peak memory of a door median %.0f KiB, max %.0f KiB\n", percentile(peaks, 0.5),
              percentile(peaks, 1));
  return ok == doors ? 0 : 1;
}
