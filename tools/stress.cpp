// Fifty callers at once on one installation: `stress [doors] [keys]` builds
// a BBS with a node directory per door, starts every door as EleBBS would
// (its own door32.sys and inherited loopback socket), and plays each caller
// a scripted session of moves, page turns, searches and tag toggles. Every
// door must end with exit code 0 and leave exactly the tag list its own
// script makes. Half the callers quit with Q, half hang up (alternately by
// close and by reset) once their last key is on screen. Prints the figures:
// session times, hang-up to exit, peak memory of a door.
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
  int helps = 0;  // help screens opened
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
        s.helps++;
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

void runCaller(int i, const std::string& node, const Script& script, Outcome& out,
               std::atomic<int>& started) {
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
  auto t0 = Clock::now();
  if (!door.WaitFor("Description", 60s)) {
    out.detail = "no first frame: " + door.Stderr();
    return;
  }
  for (const std::string& b : script.blocks) {
    if (!door.Send(b)) break;
    door.WaitFor("\x01never\x02", 2ms);  // read what came meanwhile
  }
  // The help screen, opened last, shows that every key before it was taken.
  (void)door.Send("?");
  const std::string_view mark = " Press any key to return";
  auto helps = [&] {
    int n = 0;
    for (size_t at = door.Received().find(mark); at != std::string::npos;
         at = door.Received().find(mark, at + 1))
      ++n;
    return n;
  };
  const auto until = Clock::now() + 120s;
  while (helps() <= script.helps) {
    if (Clock::now() > until || !door.Running()) {
      out.detail = "last key not reached: " + door.Stderr();
      return;
    }
    door.WaitFor("\x01never\x02", 20ms);
  }
  out.sessionSec = std::chrono::duration<double>(Clock::now() - t0).count();
  out.peakKiB = peakKiB(door.Pid());
  if (i % 2 == 0) {
    (void)door.Send("xQ");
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
    if (base::Status s = fixture::WriteBytes(nodes.back() + "/EXITINFO.BBS", testsupport::ExitInfo(u));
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
                         std::ref(out[static_cast<size_t>(i)]), std::ref(started));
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
