// FILES.RA (one 168-byte record per file area) and FGROUPS.RA (one 153-byte
// record per group of areas): finding an area by number with the fallbacks
// that still open an area for a door started with a stale number, finding a
// group, and listing the areas a search may visit. The door only reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace elebbs {

struct FilesArea {
  uint16_t AreaNum = 0;  // 0 marks an empty slot
  std::string Name;
  uint8_t Attrib = 0;  // 0x20: kept out of listings and multi-area searches; 0x08: CD-ROM
  std::string FilePath;
  uint16_t KillDaysDL = 0;
  uint16_t KillDaysFD = 0;
  std::string Password;
  uint16_t MoveArea = 0;
  uint8_t Age = 0;
  uint8_t ConvertExt = 0;
  uint16_t Group = 0;
  uint8_t Attrib2 = 0;
  uint16_t DefCost = 0;
  uint16_t UploadArea = 0;
  uint16_t UploadSecurity = 0;
  uint16_t Security = 0;
  uint16_t ListSecurity = 0;
  std::array<uint16_t, 3> AltGroup{};
  uint8_t Device = 0;
};

struct Group {
  uint16_t AreaNum = 0;  // the group's number; 0 means no group
  std::string Name;
  uint16_t Security = 0;
};

constexpr size_t kFilesAreaSize = 168;
constexpr size_t kGroupSize = 153;

FilesArea parseFilesArea(std::string_view rec);
Group parseGroup(std::string_view rec);
Result<FilesArea> readFilesRA(const std::string& sysPath, uint16_t area);
Group readGroup(const std::string& sysPath, uint16_t group);
// found: the group has a non-zero number or a non-empty name.
Group LookupGroup(const std::string& sysPath, uint16_t group, bool& found);
std::vector<FilesArea> ListFileAreas(const std::string& sysPath);

}  // namespace elebbs
