/*
 * Turns plain spec structs into the byte images of BBS data files and lays them out on disk as an
 * installation. Each record encoder starts from a zero-filled string of fixed size and puts fields
 * at absolute offsets, so bytes without a field stay zero. Install only collects specs until Write
 * encodes them; the path helpers read its public settings at the time of the call, so callers and
 * Write agree on locations. Failures travel up as a Status, and the first one ends Write with the
 * earlier files left in place.
 */
#include "support/fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "elebbs/codec.h"
#include "base/cp437.h"

namespace fixture {

namespace fs = std::filesystem;
using elebbs::putPascal;
using elebbs::putU16;
using elebbs::putU32;

base::Status MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return base::Fail("mkdir " + path + ": " + ec.message());
  return {};
}

static base::Status makeParent(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return {};
  return MakeDirs(parent.string());
}

base::Status WriteBytes(const std::string& path, std::string_view bytes) {
  if (auto s = makeParent(path); !s) return s;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return base::Fail("create " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so the check below also catches a write that fails only at this
  // point.
  f.close();
  if (!f) return base::Fail("write " + path);
  return {};
}

base::Status WriteSized(const std::string& path, uint64_t size) {
  // Truncating first drops the content of an earlier file, which resizing alone would keep.
  if (auto s = WriteBytes(path, ""); !s) return s;
  std::error_code ec;
  fs::resize_file(path, size, ec);
  if (ec) return base::Fail("resize " + path + ": " + ec.message());
  return {};
}

// The width given to putPascal counts the length byte: the name fills 4 to 44 and attrib follows
// at 45. Bytes not set here, such as 120 to 127, stay zero.
std::string EncodeFilesArea(const AreaSpec& a) {
  std::string r(kAreaRecSize, '\0');
  putU16(r, 0, a.num);
  putPascal(r, 4, 41, a.name);
  r[45] = static_cast<char>(a.attrib);
  putPascal(r, 46, 41, a.filePath);
  putU16(r, 87, a.killDaysDL);
  putU16(r, 89, a.killDaysFD);
  putPascal(r, 91, 16, a.password);
  putU16(r, 107, a.moveArea);
  r[109] = static_cast<char>(a.age);
  r[110] = static_cast<char>(a.convertExt);
  putU16(r, 111, a.group);
  r[113] = static_cast<char>(a.attrib2);
  putU16(r, 114, a.defCost);
  putU16(r, 116, a.uploadArea);
  putU16(r, 118, a.uploadSecurity);
  putU16(r, 128, a.security);
  putU32(r, 130, a.flags);
  putU32(r, 134, a.notFlags);
  putU16(r, 138, a.listSecurity);
  putU32(r, 140, a.listFlags);
  putU32(r, 144, a.listNotFlags);
  for (size_t k = 0; k < 3; ++k) putU16(r, 148 + 2 * k, a.altGroup[k]);
  r[154] = static_cast<char>(a.device);
  return r;
}

std::string EncodeGroup(const GroupSpec& g) {
  std::string r(kGroupRecSize, '\0');
  putU16(r, 0, g.num);
  putPascal(r, 2, 41, g.name);
  putU16(r, 43, g.security);
  return r;
}

std::string EncodeFilesHdr(const FileSpec& f, int32_t descPtr, int32_t lfnPtr) {
  std::string r(kHdrRecSize, '\0');
  putPascal(r, 0, 13, f.name);
  putU32(r, 13, f.size);
  putU32(r, 17, f.crc32);
  putPascal(r, 21, 36, f.uploader);
  putU32(r, 57, f.uploadDate);
  putU32(r, 61, f.fileDate);
  putU32(r, 65, f.lastDL);
  putU16(r, 69, f.timesDL);
  r[71] = static_cast<char>(f.attrib);
  putPascal(r, 72, 16, f.password);
  for (size_t k = 0; k < 5; ++k) putPascal(r, 88 + 16 * k, 16, f.keywords[k]);
  putU16(r, 168, f.cost);
  putU32(r, 170, static_cast<uint32_t>(descPtr));
  putU32(r, 174, static_cast<uint32_t>(lfnPtr));
  return r;
}

// Texts are appended in file order, and each header record takes the offset where its text starts.
// With the description "a\nb" first, the text holds a, CR, LF, b, NUL from offset 0, and a long
// name after it gets offset 5.
FDBBytes EncodeFDB(const std::deque<FileSpec>& files) {
  FDBBytes out;
  for (const FileSpec& f : files) {
    int32_t descPtr = -1;
    if (!f.description.empty()) {
      descPtr = static_cast<int32_t>(out.txt.size());
      for (char c : base::stringToCP437(f.description)) {
        if (c == '\n') out.txt += '\r';
        out.txt += c;
      }
      out.txt += '\0';
    }
    int32_t lfnPtr = 0;
    if (!f.longName.empty()) {
      // Offset 0 means "no long name", so a name never starts the file.
      if (out.txt.empty()) out.txt += '\0';
      lfnPtr = static_cast<int32_t>(out.txt.size());
      out.txt += base::stringToCP437(f.longName);
      out.txt += '\0';
    }
    // An override replaces only the stored offset; the text itself is still appended, so later
    // files keep their real offsets.
    out.hdr += EncodeFilesHdr(f, f.descPtr.value_or(descPtr), f.lfnPtr.value_or(lfnPtr));
  }
  return out;
}

std::string EncodeConfigRA(const std::vector<std::string>& paths) {
  constexpr size_t kField = 61;
  // Sixteen paths end at 2 + 61 * 16 = 978 and still fit 1024 bytes; a seventeenth makes the file
  // 1039 bytes long.
  std::string r(std::max<size_t>(1024, 2 + kField * paths.size()), '\0');
  putU16(r, 0, 0x0250);
  for (size_t k = 0; k < paths.size(); ++k) putPascal(r, 2 + kField * k, kField, paths[k]);
  return r;
}

// sysDir is declared first and so initialised first; the other two read the member, not the
// moved-from argument. They are copies, so changing sysDir later does not move them.
Install::Install(std::string sys)
    : sysDir(std::move(sys)), dataDir(sysDir), fileBase(sysDir + "/filebase") {}

AreaSpec& Install::AddArea(AreaSpec a) { return areas.emplace_back(std::move(a)); }
GroupSpec& Install::AddGroup(GroupSpec g) { return groups.emplace_back(std::move(g)); }
FileSpec& Install::AddFile(uint16_t area, FileSpec f) {
  return files[area].emplace_back(std::move(f));
}
// Remembers how many areas came before, so that Write can put the record between them: after two
// AddArea calls it gets position 2.
void Install::AddRawAreaRecord(std::string rec) { raw_.emplace_back(areas.size(), std::move(rec)); }

// The first area with this number and a path of its own decides; a number that matches none gets
// the default directory.
std::string Install::AreaDir(uint16_t area) const {
  for (const AreaSpec& a : areas) {
    if (a.num == area && !a.filePath.empty()) return a.filePath;
  }
  return sysDir + "/files/a" + std::to_string(area) + "/";
}

std::string Install::HdrPath(uint16_t area) const {
  std::string n = std::to_string(area);
  if (layout == Layout::Flat)
    return fileBase + (upperCaseFdb ? "/FDB" + n + ".HDR" : "/fdb" + n + ".hdr");
  return fileBase + (upperCaseFdb ? "/HDR/FDB" + n + ".HDR" : "/hdr/fdb" + n + ".hdr");
}

std::string Install::TxtPath(uint16_t area) const {
  std::string n = std::to_string(area);
  if (layout == Layout::Flat)
    return fileBase + (upperCaseFdb ? "/FDB" + n + ".TXT" : "/fdb" + n + ".txt");
  return fileBase + (upperCaseFdb ? "/TXT/FDB" + n + ".TXT" : "/txt/fdb" + n + ".txt");
}

base::Status Install::Write() {
  auto name = [&](const char* lower, const char* upper) {
    return std::string(upperCaseData ? upper : lower);
  };
  if (auto s = MakeDirs(sysDir); !s) return s;
  if (writeConfig) {
    if (auto s =
            WriteBytes(sysDir + "/" + name("config.ra", "CONFIG.RA"), EncodeConfigRA(configPaths));
        !s)
      return s;
  }
  if (!configEle.empty()) {
    std::string text;
    for (const std::string& l : configEle) text += base::stringToCP437(l) + "\r\n";
    if (auto s = WriteBytes(sysDir + "/" + name("config.ele", "CONFIG.ELE"), text); !s) return s;
  }

  std::string filesRA;
  size_t rawNext = 0;
  // Runs one step past the last area so that raw records added after it are written too. raw_ is
  // scanned once, front to back, which relies on its positions never decreasing.
  for (size_t i = 0; i <= areas.size(); ++i) {
    while (rawNext < raw_.size() && raw_[rawNext].first == i) filesRA += raw_[rawNext++].second;
    if (i == areas.size()) break;
    // A copy, so that filling in the default path leaves the caller's spec unchanged.
    AreaSpec a = areas[i];
    if (a.filePath.empty() && a.num != 0) a.filePath = AreaDir(a.num);
    // The limit is on the CP437 bytes stored, not on the UTF-8 length; the 41-byte field keeps one
    // byte for the length.
    if (base::stringToCP437(a.filePath).size() > 40)
      return base::Fail("area " + std::to_string(a.num) + " path longer than 40 bytes: " + a.filePath);
    filesRA += EncodeFilesArea(a);
  }
  if (auto s = WriteBytes(dataDir + "/" + name("files.ra", "FILES.RA"), filesRA); !s) return s;

  if (writeGroups || !groups.empty()) {
    std::string fgroups;
    for (const GroupSpec& g : groups) fgroups += EncodeGroup(g);
    if (auto s = WriteBytes(dataDir + "/" + name("fgroups.ra", "FGROUPS.RA"), fgroups); !s)
      return s;
  }

  for (const AreaSpec& a : areas) {
    if (a.num == 0) continue;
    if (auto s = MakeDirs(AreaDir(a.num)); !s) return s;
  }
  // Goes by the files map, not by areas: an area with no entry in the map gets no database files,
  // and files under a number without an area record are still written.
  for (const auto& [area, list] : files) {
    FDBBytes db = EncodeFDB(list);
    if (auto s = WriteBytes(HdrPath(area), db.hdr); !s) return s;
    if (auto s = WriteBytes(TxtPath(area), db.txt); !s) return s;
    std::string dir = AreaDir(area);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (const FileSpec& f : list) {
      if (!f.onDisk || f.name.empty()) continue;
      std::string disk = !f.diskName.empty()   ? f.diskName
                         : !f.longName.empty() ? f.longName
                                               : f.name;
      if (auto s = WriteSized(dir + disk, f.diskSize.value_or(f.size)); !s) return s;
    }
  }
  return {};
}

elebbs::Installation InstallAt(const std::string& sysDir) {
  return elebbs::FindInstallation(sysDir, "", "");
}

}  // namespace fixture
