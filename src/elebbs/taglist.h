// The node's tag list, "taglist.ra": 50-byte records in the BBS's own layout
// for files tagged for download. The BBS reads it back when the door ends.
//
//   0   13  Name       Pascal string, capacity 12
//   13  16  Password   Pascal string, capacity 15
//   29   1  Attrib     the file's header attribute byte
//   30   2  AreaNum
//   32   2  RecordNum  header record in the area's database, from 1; 0 unknown
//   34   4  Size
//   38   4  FileDate   in the file database's date encoding
//   42   4  Cost
//   46   1  CDROM      non-zero is true
//   47   1  FoundFirst non-zero is true; kept as loaded
//   48   2  XferTime   kept as loaded
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "elebbs/filedb.h"

namespace elebbs {

struct TagRecord {
  std::string Name;
  std::array<char, 13> NameRaw{};  // the name field as stored, kept byte for byte
  std::string Lfn;                 // in memory only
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

// The tagged file is offline: the header's bit 5 copied at tagging.
inline bool TagOffline(const TagRecord& t) { return (t.Attrib & 0x20) != 0; }

constexpr size_t kTagRecordSize = 50;
constexpr size_t kMaxTags = 100;

std::string TagListPath(const std::string& nodePath);
// A missing file is an empty list; records with an empty name are dropped.
base::Result<std::vector<TagRecord>> LoadTagList(const std::string& nodePath);
// Replaces the file whole; on failure the old file stays as it was.
base::Status SaveTagList(const std::string& nodePath, const std::vector<TagRecord>& tags);
// Removes what a door of this node that was killed outright in the last
// instant of a save can have left: its temporary list, named
// "taglist.ra.tmp" and a process number. A node runs one door at a time,
// so at start none of them is anyone's.
void RemoveStaleTagTemporaries(const std::string& nodePath);
// Untags the entry when a tag matches it, else tags it (unless the list is
// full or the file is not available).
std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry& e,
                                 const FilesArea& area);
// ToggleTag that also gives the record it added or removed (none when the
// list stayed as it was): only entries that record matches can have changed
// their tagged state.
std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry& e,
                                 const FilesArea& area, std::optional<TagRecord>& changed);
bool IsTagged(const std::vector<TagRecord>& tags, const FileEntry& e, uint16_t area);

TagRecord TagFromHdr(const FilesHdr& h, uint16_t area, uint8_t areaAttr, const std::string& lfn);
// rec holds at least kTagRecordSize bytes.
TagRecord parseTag(std::string_view rec);
std::string encodeTag(const TagRecord& t);
bool tagMatches(const TagRecord& t, const FileEntry& e, uint16_t area);
bool nameMatches(const TagRecord& t, const FileEntry& e);
std::string tagName(const TagRecord& t);
std::string tagFileName(const FileEntry& e);
// NULs stripped from both ends, then white space, then upper-cased.
std::string normalizeName(std::string_view s);

}  // namespace elebbs
