// How much of each outside file the door reads. The BBS's files are read
// whole, but a damaged or hostile one (garbage in FILES.RA, a sparse text
// file of gigabytes, a drop file linked to a device) must not take the
// door's memory or time with it. Every bound sits far above what a real
// installation writes; past it the rest of the file is not read.
#pragma once

#include <cstddef>

namespace elebbs::limits {

// brovex.ini and DOOR.SYS: a few lines of text each.
constexpr size_t kTextFile = size_t{1} << 20;
// CONFIG.RA is a few KiB and CONFIG.ELE not much more; each path string
// found in them is probed on disk, so both the bytes and the number of
// candidates are bounded.
constexpr size_t kConfigFile = size_t{256} << 10;
constexpr size_t kPathCandidates = 4096;
// FILES.RA and FGROUPS.RA: area and group numbers are 16-bit.
constexpr size_t kAreaRecords = 65536;
// USERS.BBS (some 66,000 callers) and EXITINFO.BBS.
constexpr size_t kUserFile = size_t{64} << 20;
// A file database: header record numbers are 16-bit; the text file holds
// descriptions and long names addressed by 32-bit offsets.
constexpr size_t kHdrRecords = 65535;
constexpr size_t kTxtFile = size_t{64} << 20;
// One description, and all descriptions of one database read together, in
// CP437 bytes; a long name (a file system allows 255 characters).
constexpr size_t kDescription = size_t{16} << 10;
constexpr size_t kDescriptionBudget = size_t{64} << 20;
constexpr size_t kLongName = 1024;
// taglist.ra: the door tags at most 100 files; the BBS may have left more.
constexpr size_t kTagList = size_t{1} << 20;

}  // namespace elebbs::limits
