// Placeholder until the file-area reader lands.
#include "elebbs/areas.h"

namespace elebbs {

FilesArea parseFilesArea(std::string_view) { return {}; }
Group parseGroup(std::string_view) { return {}; }
Result<FilesArea> readFilesRA(const std::string& sysPath, uint16_t) {
  return Fail("FILES.RA not found in " + sysPath);
}
Group readGroup(const std::string&, uint16_t) { return {}; }
Group LookupGroup(const std::string&, uint16_t, bool& found) {
  found = false;
  return {};
}
std::vector<FilesArea> ListFileAreas(const std::string&) { return {}; }

}  // namespace elebbs
