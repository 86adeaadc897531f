// CONFIG.RA and CONFIG.ELE are harvested for path strings byte by byte, and
// the harvest is scored against the disk and searched for the message base.
// The first file of the input is a configuration file; the second lists
// names to put on the (in-memory) disk, one per line, so the scoring meets
// directories, header files and user files.
#include <set>

#include "base/text.h"
#include "elebbs/paths.h"
#include "elebbs/session.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);
  std::string_view config = parts[0];

  std::set<std::string> seen;
  for (const std::string& p : elebbs::extractPaths(config)) {
    FUZZ_CHECK(elebbs::looksLikePath(p));
    FUZZ_CHECK(text::TrimSpace(p).size() == p.size());
    FUZZ_CHECK(seen.insert(text::ToLower(p)).second);
  }

  fuzzing::MemFS fs;
  fs.Put("/bbs/config.ra", config);
  for (const std::string& line : text::SplitLines(parts[1]).lines) {
    if (line.empty()) continue;
    if (line.back() == '/') {
      fs.Mkdir(line);
    } else {
      fs.Put(line, "x");
    }
  }
  auto [fileBase, sys] = elebbs::ResolvePaths("\\bbs");
  FUZZ_CHECK(!fileBase.empty() && fileBase.back() == '\\');
  FUZZ_CHECK(sys == "\\bbs\\");
  elebbs::findRAFile("\\bbs", {"files.ra", "FILES.RA"});
  // The message base: the first string of CONFIG.RA naming a directory
  // that holds USERS.BBS, where the names put one on the disk.
  elebbs::Session s = elebbs::ResolveSession("\\node", "\\bbs", "", "", 0);
  FUZZ_CHECK(!s.MsgBasePath.empty() && s.MsgBasePath.back() == '\\');
  return 0;
}
