// The door's two heavy operations in one process, many times over, for
// working on their cost: reading a large area's entries (ReadEntries) and a
// keyword search over every area (ScanFiles with the keyword test, as the
// door runs it). Runs on the installations that `door_bench -keep DIR`
// writes; prints the fastest and the median run in milliseconds of CPU
// time. Asserts nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchkit.h"
#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "elebbs/search.h"

namespace {

double cpuMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

const char* only = nullptr;  // measure only what starts with this, when set

template <typename F>
void measure(const char* what, int runs, F f) {
  if (only != nullptr && std::string_view(what).substr(0, std::strlen(only)) != only) return;
  std::vector<double> ms;
  size_t n = 0;
  for (int i = 0; i < runs; ++i) {
    // CPU time rather than wall time: the machine is shared, and waiting
    // for a core says nothing about the code.
    double t0 = cpuMs();
    n = f();
    ms.push_back(cpuMs() - t0);
  }
  std::printf("%-34s %7zu entries  fastest %8.1f ms  median %8.1f ms\n", what, n,
              *std::min_element(ms.begin(), ms.end()), benchkit::Median(ms));
}

// The installation under dir, found as the door finds it from its node
// directory, and its area 1 opened.
struct Opened {
  elebbs::Installation in;
  elebbs::LoadedArea area;
};
bool openSite(const std::string& dir, Opened& out) {
  out.in = elebbs::FindInstallation(dir, dir + "/node1", "");
  auto loaded = elebbs::LoadArea(out.in, 1);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error().Text().c_str());
    return false;
  }
  out.area = std::move(*loaded);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: scan_bench DIR [WHAT] (DIR as written by door_bench -keep DIR)\n");
    return 2;
  }
  const std::string root = argv[1];
  // BENCH_RUNS sets the runs, e.g. 1 under valgrind.
  const char* runsSet = std::getenv("BENCH_RUNS");
  const int runs = runsSet != nullptr ? std::atoi(runsSet) : argc == 3 ? 40 : 9;
  if (argc == 3) only = argv[2];

  Opened big;
  if (!openSite(root + "/a", big)) return 1;
  measure("ReadEntries, 20,000-file area", runs, [&] {
    auto entries = elebbs::ReadEntries(big.in, big.area.Area);
    return entries ? entries->size() : 0;
  });

  Opened many;
  if (!openSite(root + "/m", many)) return 1;
  const std::string word = "telnet";
  const elebbs::Access caller;
  // The test is made per search, as the door makes it.
  measure("ScanFiles all, keyword", runs, [&] {
    return elebbs::ScanFiles(many.in, many.area, elebbs::ScopeAll, caller,
                             elebbs::KeywordTest(word))
        .size();
  });
  // The same search testing every entry but keeping none, making every
  // entry without a test, and reading alone: what keeping the matches
  // costs, what the test costs, and what making the entries costs.
  measure("ScanFiles all, test each, keep none", runs, [&] {
    const elebbs::MatchTest test = elebbs::KeywordTest(word);
    return elebbs::ScanFiles(many.in, many.area, elebbs::ScopeAll, caller,
                             [&test](const elebbs::FileEntry& e) {
                               (void)test(e);
                               return false;
                             })
        .size();
  });
  auto never = [](const elebbs::FileEntry&) { return false; };
  measure("ScanFiles all, making every entry", runs, [&] {
    return elebbs::ScanFiles(many.in, many.area, elebbs::ScopeAll, caller, never).size();
  });
  struct refuseAll final : elebbs::Prefilter {
    Verdict Judge(elebbs::EntryPeek&) override { return No; }
  } nothing;
  measure("ScanFiles all, reading only", runs, [&] {
    return elebbs::ScanFiles(many.in, many.area, elebbs::ScopeAll, caller, never, &nothing).size();
  });
  return 0;
}
