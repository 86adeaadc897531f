// The file database of an area: a header file of 194-byte records (hdr\fdbN.hdr)
// and a text file of descriptions and long names addressed by offsets in the
// headers (txt\fdbN.txt). LoadArea builds the AreaContext that start-up, the
// browser and the searches work on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "elebbs/areas.h"

namespace elebbs {

struct FilesHdr {
  std::string Name;
  std::array<char, 13> NameRaw{};
  uint32_t Size = 0;
  uint32_t CRC32 = 0;
  std::string Uploader;
  uint32_t UploadDate = 0;
  uint32_t FileDate = 0;
  uint32_t LastDL = 0;
  uint16_t TimesDL = 0;
  uint8_t Attrib = 0;
  std::string Password;
  std::array<std::string, 5> Keywords;
  uint16_t Cost = 0;
  int32_t LongDescPtr = 0;
  int32_t LfnPtr = 0;
  uint16_t RecordNum = 0;  // position in the header file from 1; not stored

  bool Comment() const { return NameRaw[0] == 0; }
  bool Deleted() const { return (Attrib & 0x01) != 0; }
  bool Unlisted() const { return (Attrib & 0x02) != 0; }
  bool NotAvail() const { return (Attrib & 0x08) != 0; }
  bool Missing() const { return (Attrib & 0x20) != 0; }
};

constexpr size_t kFilesHdrSize = 194;

struct FileEntry {
  FilesHdr Hdr;
  std::string ShortName;
  std::string DisplayName;
  std::string FullPath;
  std::string Description;  // LF-separated lines
  bool Tagged = false;
  uint16_t AreaNum = 0;
  std::string AreaName;
  uint8_t AreaAttr = 0;
};

struct AreaContext {
  std::string SysPath;
  std::string NodePath;
  std::string FileBasePath;
  FilesArea Area;
  elebbs::Group Group;
  std::vector<FileEntry> Entries;
};

Result<std::unique_ptr<AreaContext>> LoadArea(const std::string& sysPath,
                                              const std::string& nodePath, uint16_t area);
// Where readFDB reads ctx.Area's database: the standard layout under
// ctx.FileBasePath, else the fallbacks, whose directory then becomes
// ctx.FileBasePath. Without a hit, the standard paths (which do not exist).
struct FDBFiles {
  std::string hdr, txt;
};
FDBFiles locateFDB(AreaContext& ctx);
Result<std::vector<FileEntry>> readFDB(AreaContext& ctx);
std::string fdbPath(std::string_view dir, std::string_view kind, uint16_t area);
FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum);
std::string resolveDisplayName(const std::string& dir, const FilesHdr& h, std::string_view text);
std::string readTxtName(std::string_view bytes);
std::string diskLongName(const std::string& dir, const std::string& shortName, uint32_t size);
uint16_t entryArea(const FileEntry& e, uint16_t current);

}  // namespace elebbs
