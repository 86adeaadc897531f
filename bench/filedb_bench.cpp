// Opening a large area: ReadEntries over a file database of many entries whose
// long names live only in the area's directory, so every entry needs a
// directory lookup. Compares the one-listing-per-read lookup with a fresh
// listing per entry (what a search per entry costs). Prints milliseconds;
// asserts nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "benchkit.h"
#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "elebbs/longname.h"
#include "support/fixture.h"

namespace {

// What one wildcard search of the area's directory gives for a short name.
std::string diskLongName(const std::string& dir, const std::string& shortName, uint32_t size) {
  return std::string(elebbs::DirLongNames(dir).Find(shortName, size));
}

template <typename F>
double medianMs(int runs, F f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = benchkit::Clock::now();
    f();
    ms.push_back(benchkit::Ms(benchkit::Clock::now() - t0));
  }
  return benchkit::Median(ms);
}

}  // namespace

int main() {
  for (int n : {1000, 5000, 20000}) {
    testsupport::TempDir tmp;
    fixture::Install in(tmp.Join("bbs"));
    in.AddArea({.num = 1, .name = "Big"});
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.ZIP", i);
      in.AddFile(1, {.name = name,
                     .size = static_cast<uint32_t>(1000 + i),
                     .description = "A file of the big area\nwith a second line",
                     .diskName = std::string(name) + " long name.zip"});
    }
    if (!in.Write()) return 1;

    const elebbs::Installation inst = elebbs::FindInstallation(in.sysDir, "", "");
    auto area = elebbs::FindArea(inst, 1);
    if (!area) return 1;
    size_t got = 0;
    double read = medianMs(5, [&] { got = elebbs::ReadEntries(inst, *area)->size(); });
    std::printf("ReadEntries %6d entries (%zu listed): median %8.1f ms\n", n, got, read);

    if (n <= 1000) {
      auto es = *elebbs::ReadEntries(inst, *area);
      double perEntry = medianMs(1, [&] {
        for (const auto& e : es) (void)diskLongName(area->FilePath, e.ShortName(), e.Hdr.Size);
      });
      std::printf("            listing per entry, same lookups:  %8.1f ms\n", perEntry);
    }
  }
  return 0;
}
