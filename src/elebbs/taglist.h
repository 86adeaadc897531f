// The node's tag list, "taglist.ra": 50-byte records in the BBS's own layout
// for files tagged for download. The BBS reads it back when the door ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "elebbs/filedb.h"

namespace elebbs {

struct TagRecord {
  std::string Name;
  std::array<char, 13> NameRaw{};
  std::string Lfn;  // in memory only
  std::string Password;
  uint8_t Attrib = 0;
  uint16_t AreaNum = 0;
  uint16_t RecordNum = 0;
  uint32_t Size = 0;
  uint32_t FileDate = 0;
  uint32_t Cost = 0;
  bool CDROM = false;
  bool FoundFirst = false;
  uint16_t XferTime = 0;
};

constexpr size_t kTagRecordSize = 50;
constexpr size_t kMaxTags = 100;

std::string TagListPath(const std::string& nodePath);
Result<std::vector<TagRecord>> LoadTagList(const std::string& nodePath);
Status SaveTagList(const std::string& nodePath, const std::vector<TagRecord>& tags);
std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry& e,
                                 const FilesArea& area);
bool IsTagged(const std::vector<TagRecord>& tags, const FileEntry& e, uint16_t area);

}  // namespace elebbs
