// A builder for real EleBBS installations on disk, for tests and the demo.
//
// Every record is encoded byte by byte at the offsets the BBS uses (never by
// dumping a struct), so a reader that gets an offset wrong fails here the way
// it would on a sysop's machine. Two levels:
//
//   - Encoders (EncodeFilesArea, EncodeGroup, EncodeFilesHdr, EncodeFDB,
//     EncodeConfigRA) return the raw bytes of one record or file, for tests
//     that need odd or damaged files.
//   - Install lays out a whole installation: CONFIG.RA, FILES.RA,
//     FGROUPS.RA, the file database fdbN.hdr/fdbN.txt (standard or flat
//     layout) and each area's directory with its files.
//
//   testsupport::TempDir tmp;
//   fixture::Install in(tmp.Join("bbs"));
//   in.AddGroup({.num = 1, .name = "Utilities"});
//   in.AddArea({.num = 3, .name = "DOS tools", .group = 1});
//   in.AddFile(3, {.name = "PKZ204G.EXE", .size = 202574,
//                  .description = "PKZIP 2.04g\nThe archiver"});
//   ASSERT_TRUE(in.Write());
//
// Paths given to Install are native (POSIX) paths; they go into the records
// as they are, which the door accepts because it treats "/" as a separator.
// Writers for other BBS files (users, drop files, tag lists) live in their
// own files beside this one and use WriteBytes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elebbs/install.h"
#include "base/error.h"
#include "support/tempdir.h"

namespace fixture {

// Writes bytes to path, creating the parent directories.
base::Status WriteBytes(const std::string& path, std::string_view bytes);
// Creates path (and its parents) as a file of the given size; the content
// is a hole, so large sizes cost no disk.
base::Status WriteSized(const std::string& path, uint64_t size);
base::Status MakeDirs(const std::string& path);

// One FILES.RA record. Text is UTF-8 and is stored in CP437.
struct AreaSpec {
  uint16_t num = 0;
  std::string name{};
  uint8_t attrib = 0;
  // The area's directory. Empty: Install makes <sysDir>/files/a<num>/.
  std::string filePath{};
  uint16_t killDaysDL = 0;
  uint16_t killDaysFD = 0;
  std::string password{};
  uint16_t moveArea = 0;
  uint8_t age = 0;
  uint8_t convertExt = 0;
  uint16_t group = 0;
  uint8_t attrib2 = 0;
  uint16_t defCost = 0;
  uint16_t uploadArea = 0;
  uint16_t uploadSecurity = 0;
  uint16_t security = 0;
  uint32_t flags = 0;     // 130..133
  uint32_t notFlags = 0;  // 134..137
  uint16_t listSecurity = 0;
  uint32_t listFlags = 0;  // 140..143, right after ListSecurity
  uint32_t listNotFlags = 0;
  std::array<uint16_t, 3> altGroup{};
  uint8_t device = 0;
};
constexpr size_t kAreaRecSize = 168;
std::string EncodeFilesArea(const AreaSpec& a);

// One FGROUPS.RA record.
struct GroupSpec {
  uint16_t num = 0;
  std::string name{};
  uint16_t security = 0;
};
constexpr size_t kGroupRecSize = 153;
std::string EncodeGroup(const GroupSpec& g);

// One file of an area: its header record, its texts and its file on disk.
struct FileSpec {
  // The header's name as stored (8.3). Empty writes a comment record.
  std::string name{};
  uint32_t size = 0;
  uint32_t crc32 = 0;
  std::string uploader{};
  uint32_t uploadDate = 0;
  uint32_t fileDate = 0;
  uint32_t lastDL = 0;
  uint16_t timesDL = 0;
  uint8_t attrib = 0;  // 0x01 deleted, 0x02 unlisted, 0x08 not available, 0x20 missing
  std::string password{};
  std::array<std::string, 5> keywords{};
  uint16_t cost = 0;
  // LF-separated lines, stored zero-terminated with CR LF line ends. Empty
  // stores nothing and a description offset of -1.
  std::string description{};
  // Stored zero-terminated in the text file; empty stores an offset of 0.
  std::string longName{};
  // Offsets to write instead of the real ones (to point outside the file).
  std::optional<int32_t> descPtr{};
  std::optional<int32_t> lfnPtr{};
  // The file in the area's directory: created unless onDisk is false, under
  // diskName (default: longName, else name) with diskSize bytes (default:
  // size).
  bool onDisk = true;
  std::string diskName{};
  std::optional<uint64_t> diskSize{};
};
constexpr size_t kHdrRecSize = 194;

// The header record alone; the text offsets are passed in.
std::string EncodeFilesHdr(const FileSpec& f, int32_t descPtr, int32_t lfnPtr);

// A whole file database: header bytes and text bytes.
struct FDBBytes {
  std::string hdr{};
  std::string txt{};
};
FDBBytes EncodeFDB(const std::deque<FileSpec>& files);

// A CONFIG.RA: a version word, then each path as a 61-byte Pascal string
// (capacity 60, the BBS's path fields), then zero fill to 1024 bytes.
std::string EncodeConfigRA(const std::vector<std::string>& paths);

enum class Layout {
  Standard,  // <fileBase>/hdr/fdbN.hdr and <fileBase>/txt/fdbN.txt
  Flat,      // <fileBase>/fdbN.hdr beside <fileBase>/fdbN.txt
};

class Install {
 public:
  explicit Install(std::string sysDir);

  std::string sysDir{};    // CONFIG.RA goes here
  std::string dataDir{};   // FILES.RA and FGROUPS.RA; default sysDir
  std::string fileBase{};  // the file database; default <sysDir>/filebase
  Layout layout = Layout::Standard;
  bool upperCaseData = false;  // CONFIG.RA, FILES.RA, FGROUPS.RA
  bool upperCaseFdb = false;   // HDR/FDBn.HDR, TXT/FDBn.TXT
  bool writeConfig = true;
  std::vector<std::string> configPaths;  // path strings stored in CONFIG.RA
  std::vector<std::string> configEle;    // lines of CONFIG.ELE; none: no file
  bool writeGroups = true;               // FGROUPS.RA even when no group was added

  // Each returns the stored record, which may be changed until Write.
  AreaSpec& AddArea(AreaSpec a);
  GroupSpec& AddGroup(GroupSpec g);
  FileSpec& AddFile(uint16_t area, FileSpec f);
  // An area record that does not come from AddArea (an empty slot, a damaged
  // record): written in FILES.RA at its place in the order of the calls.
  void AddRawAreaRecord(std::string rec);

  // The directory of the area's files as written in FILES.RA.
  std::string AreaDir(uint16_t area) const;
  // Where the area's header and text files go.
  std::string HdrPath(uint16_t area) const;
  std::string TxtPath(uint16_t area) const;

  base::Status Write();

  // Deques, so the references handed out by the Add calls stay valid.
  std::deque<AreaSpec> areas;
  std::deque<GroupSpec> groups;
  std::map<uint16_t, std::deque<FileSpec>> files;

 private:
  std::vector<std::pair<size_t, std::string>> raw_;  // position in areas, bytes
};

// The installation the door finds with sysDir as its system directory.
elebbs::Installation InstallAt(const std::string& sysDir);

}  // namespace fixture
