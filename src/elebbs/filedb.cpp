// Placeholder until the file database reader lands.
#include "elebbs/filedb.h"

namespace elebbs {

Result<std::unique_ptr<AreaContext>> LoadArea(const std::string& sysPath, const std::string&,
                                              uint16_t area) {
  auto a = readFilesRA(sysPath, area);
  if (!a) return Fail(a.error());
  return Fail("file database reader not built yet");
}
Result<std::vector<FileEntry>> readFDB(AreaContext&) { return Fail("not built yet"); }
std::string fdbPath(std::string_view, std::string_view, uint16_t) { return {}; }
FilesHdr parseFilesHdr(std::string_view, uint16_t) { return {}; }
std::string resolveDisplayName(const std::string&, const FilesHdr& h, std::string_view) {
  return h.Name;
}
std::string readTxtName(std::string_view) { return {}; }
std::string diskLongName(const std::string&, const std::string&, uint32_t) { return {}; }
uint16_t entryArea(const FileEntry& e, uint16_t current) {
  return e.AreaNum != 0 ? e.AreaNum : current;
}

}  // namespace elebbs
