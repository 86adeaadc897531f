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
#include "elebbs/install.h"

namespace elebbs {

// Four sets of eight flags, A to D: flag n (1-8) of a set is bit n-1 of
// its byte. A caller's flags and an area's requirements alike.
using FlagSets = std::array<uint8_t, 4>;

struct FilesArea {
  uint16_t AreaNum = 0;  // 0 marks an empty slot
  std::string Name;
  uint8_t Attrib = 0;  // 0x20: kept out of listings and multi-area searches; 0x08: CD-ROM
  std::string FilePath;
  uint16_t KillDaysDL = 0;
  uint16_t KillDaysFD = 0;
  std::string Password;
  uint16_t MoveArea = 0;
  uint8_t Age = 0;  // the minimum age to list the area; 0: none
  uint8_t ConvertExt = 0;
  uint16_t Group = 0;
  uint8_t Attrib2 = 0;
  uint16_t DefCost = 0;
  uint16_t UploadArea = 0;
  uint16_t UploadSecurity = 0;
  uint16_t Security = 0;      // to download (tag) from the area
  FlagSets Flags{};           // ... with every one of these flags
  FlagSets NotFlags{};        // ... and none of these
  uint16_t ListSecurity = 0;  // to see the area at all
  FlagSets ListFlags{};
  FlagSets ListNotFlags{};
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
// The area numbered area in FILES.RA, with the fallbacks that still open
// an area for a door started with a stale number.
base::Result<FilesArea> FindArea(const Installation& in, uint16_t area);
// The group numbered group in FGROUPS.RA; found: it has a non-zero number
// or a non-empty name there.
Group FindGroup(const Installation& in, uint16_t group, bool& found);
// Attrib bit 5: the door keeps the area out of its lists and multi-area
// searches.
constexpr uint8_t kAreaHidden = 0x20;
// Attrib bit 0: the sysop put the area in the host's new-files scan.
inline bool InNewFilesScan(const FilesArea& a) { return (a.Attrib & 0x01) != 0; }
// The areas searches may visit: numbered, named, not hidden, each number
// once (the first record of it), in file order.
std::vector<FilesArea> ListFileAreas(const Installation& in);
// The same with the hidden areas kept, for the sysop's self-check.
std::vector<FilesArea> AllFileAreas(const Installation& in);

}  // namespace elebbs
