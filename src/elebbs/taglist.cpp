// Placeholder until the tag list lands.
#include "elebbs/taglist.h"

namespace elebbs {

std::string TagListPath(const std::string&) { return "taglist.ra"; }
Result<std::vector<TagRecord>> LoadTagList(const std::string&) {
  return std::vector<TagRecord>{};
}
Status SaveTagList(const std::string&, const std::vector<TagRecord>&) { return {}; }
std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry&,
                                 const FilesArea&) {
  return tags;
}
bool IsTagged(const std::vector<TagRecord>&, const FileEntry&, uint16_t) { return false; }

}  // namespace elebbs
