// CONFIG.RA and CONFIG.ELE are harvested for path strings byte by byte, and
// the harvest is scored against the disk and searched for the message base.
// The first file of the input is a configuration file; the second lists
// names to put on the (in-memory) disk, one per line, so the scoring meets
// directories, header files and user files.
#include <string>

#include "base/text.h"
#include "elebbs/install.h"
#include "elebbs/session.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);

  fuzzing::MemFS fs;
  fs.Put("/bbs/config.ra", parts[0]);
  for (const std::string& line : base::SplitLines(parts[1]).lines) {
    if (line.empty()) continue;
    if (line.back() == '/') {
      fs.Mkdir(line);
    } else {
      fs.Put(line, "x");
    }
  }
  const elebbs::Installation in = elebbs::FindInstallation("\\bbs", "", "");
  // The configuration file is there whatever the names add, so the
  // explicit directory wins over the environment and the working directory.
  FUZZ_CHECK(in.Sys.found && in.SysPath() == "\\bbs");
  FUZZ_CHECK(!in.FileBase.empty() && in.FileBase.back() == '\\');
  const std::string& from = in.FileBaseFrom;
  FUZZ_CHECK(from == "default" || from == "config.ra" || from == "CONFIG.RA" ||
             from == "config.ele" || from == "CONFIG.ELE");
  // A data file named is one the disk holds.
  FUZZ_CHECK(in.FilesRA.empty() || fs.Get(in.FilesRA) != nullptr);
  FUZZ_CHECK(in.FGroupsRA.empty() || fs.Get(in.FGroupsRA) != nullptr);
  // The message base: the first string of CONFIG.RA naming a directory
  // that holds USERS.BBS, where the names put one on the disk.
  elebbs::Session s = elebbs::ResolveSession("\\node", in, "", "", 0);
  FUZZ_CHECK(!s.MsgBasePath.empty() && s.MsgBasePath.back() == '\\');
  return 0;
}
