// The door's two heavy operations in one process, many times over, for
// working on their cost: loading a large area (readFDB) and a keyword
// search over every area (ScanFiles with its prefilter). Runs on the
// installations that `door_bench -keep DIR` writes; prints the fastest and
// the median run in milliseconds of CPU time. Asserts nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchkit.h"
#include "elebbs/filedb.h"
#include "elebbs/paths.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: scan_bench DIR [WHAT] (DIR as written by door_bench -keep DIR)\n");
    return 2;
  }
  const std::string root = argv[1];
  const int runs = argc == 3 ? 40 : 9;
  if (argc == 3) only = argv[2];

  auto big = elebbs::LoadArea(root + "/a", root + "/a/node1", 1);
  if (!big) {
    std::fprintf(stderr, "%s\n", big.error().Text().c_str());
    return 1;
  }
  measure("readFDB, 20,000-file area", runs, [&] { return elebbs::readFDB(**big)->size(); });

  auto many = elebbs::LoadArea(root + "/m", root + "/m/node1", 1);
  if (!many) {
    std::fprintf(stderr, "%s\n", many.error().Text().c_str());
    return 1;
  }
  const std::string word = "telnet";
  auto match = [&](const elebbs::FileEntry& e) { return elebbs::MatchKeyword(e, word); };
  measure("ScanFiles all, keyword, prefilter", runs, [&] {
    return elebbs::ScanFiles(many->get(), elebbs::ScopeAll, elebbs::Access(0), match,
                             elebbs::KeywordPrefilter(word).get())
        .size();
  });
  // The same search judging every entry but keeping none, and reading
  // alone: what the matches cost, and what the look at every entry costs.
  auto never = [](const elebbs::FileEntry&) { return false; };
  struct judgeOnly final : elebbs::Prefilter {
    std::unique_ptr<elebbs::Prefilter> inner;
    void StartArea(const elebbs::AreaPeek& a) override { inner->StartArea(a); }
    Verdict Judge(elebbs::EntryPeek& p) override {
      (void)inner->Judge(p);
      return No;
    }
  } looks;
  looks.inner = elebbs::KeywordPrefilter(word);
  measure("ScanFiles all, keyword, keep none", runs, [&] {
    return elebbs::ScanFiles(many->get(), elebbs::ScopeAll, elebbs::Access(0), never, &looks)
        .size();
  });
  struct refuseAll final : elebbs::Prefilter {
    Verdict Judge(elebbs::EntryPeek&) override { return No; }
  } nothing;
  measure("ScanFiles all, reading only", runs, [&] {
    return elebbs::ScanFiles(many->get(), elebbs::ScopeAll, elebbs::Access(0), never, &nothing)
        .size();
  });
  measure("ScanFiles all, keyword, no prefilter", 3, [&] {
    return elebbs::ScanFiles(many->get(), elebbs::ScopeAll, elebbs::Access(0), match).size();
  });
  return 0;
}
