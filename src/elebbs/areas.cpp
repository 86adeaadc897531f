/*
 * Turns FILES.RA and FGROUPS.RA into structs and looks areas and groups up in them. The lookups
 * and listings share no state: each asks sys::ReadFileHead for up to limits::kAreaRecords records
 * anew, and eachRecord cuts the bytes into fixed-size records for a lambda that parses them and
 * says whether to go on. Only FindArea reports a file that cannot be read as an error; the group
 * lookup and the listings then come back empty.
 */
#include "elebbs/areas.h"

#include <optional>
#include <unordered_set>

#include "elebbs/codec.h"
#include "elebbs/limits.h"
#include "sys/fs.h"

namespace elebbs {

// FILES.RA record. Bytes 2..3, 120..127 and 155..167 are not read.
namespace filesra {
// Offsets count from the start of the record, and a text's offset is that of its length byte: Name
// at 4 with 40 characters fills 4 to 44, so Attrib follows at 45.
constexpr size_t AreaNum = 0, Name = 4, Attrib = 45, FilePath = 46, KillDaysDL = 87,
                 KillDaysFD = 89, Password = 91, MoveArea = 107, Age = 109, ConvertExt = 110,
                 Group = 111, Attrib2 = 113, DefCost = 114, UploadArea = 116, UploadSecurity = 118,
                 Security = 128, Flags = 130, NotFlags = 134, ListSecurity = 138, ListFlags = 140,
                 ListNotFlags = 144, AltGroup = 148, Device = 154;
}  // namespace filesra

// FGROUPS.RA record; bytes 45..152 are not read.
namespace fgroups {
constexpr size_t AreaNum = 0, Name = 2, Security = 43;
}  // namespace fgroups

FilesArea parseFilesArea(std::string_view rec) {
  namespace o = filesra;
  FilesArea a;
  // A short record gives a default area, numbered 0. The reads below do not check their offsets,
  // so this test must come first.
  if (rec.size() < kFilesAreaSize) return a;
  // One byte more than the capacity, for the length byte.
  auto text = [&](size_t off, size_t cap) { return pascalString(rec.substr(off, cap + 1)); };
  auto byte = [&](size_t off) { return static_cast<uint8_t>(rec[off]); };
  a.AreaNum = u16(rec, o::AreaNum);
  a.Name = text(o::Name, 40);
  a.Attrib = byte(o::Attrib);
  a.FilePath = text(o::FilePath, 40);
  a.KillDaysDL = u16(rec, o::KillDaysDL);
  a.KillDaysFD = u16(rec, o::KillDaysFD);
  a.Password = text(o::Password, 15);
  a.MoveArea = u16(rec, o::MoveArea);
  a.Age = byte(o::Age);
  a.ConvertExt = byte(o::ConvertExt);
  a.Group = u16(rec, o::Group);
  a.Attrib2 = byte(o::Attrib2);
  a.DefCost = u16(rec, o::DefCost);
  a.UploadArea = u16(rec, o::UploadArea);
  a.UploadSecurity = u16(rec, o::UploadSecurity);
  auto flags = [&](size_t off) {
    FlagSets f;
    for (size_t k = 0; k < f.size(); ++k) f[k] = byte(off + k);
    return f;
  };
  a.Security = u16(rec, o::Security);
  a.Flags = flags(o::Flags);
  a.NotFlags = flags(o::NotFlags);
  a.ListSecurity = u16(rec, o::ListSecurity);
  a.ListFlags = flags(o::ListFlags);
  a.ListNotFlags = flags(o::ListNotFlags);
  // Three 16-bit numbers at 148, 150 and 152, ending right before Device at 154.
  for (size_t k = 0; k < 3; ++k) a.AltGroup[k] = u16(rec, o::AltGroup + 2 * k);
  a.Device = byte(o::Device);
  return a;
}

Group parseGroup(std::string_view rec) {
  Group g;
  if (rec.size() < kGroupSize) return g;
  g.AreaNum = u16(rec, fgroups::AreaNum);
  g.Name = pascalString(rec.substr(fgroups::Name, 41));
  g.Security = u16(rec, fgroups::Security);
  return g;
}

namespace {

// Calls f on every whole record of data; a partial record at the end is
// ignored. f returns false to stop.
template <typename F>
void eachRecord(std::string_view data, size_t size, F f) {
  // With 400 bytes and a size of 168, records 0 and 1 are passed on and the last 64 bytes are not.
  for (size_t i = 0; (i + 1) * size <= data.size(); ++i) {
    if (!f(i, data.substr(i * size, size))) return;
  }
}

}  // namespace

// An exact number wins, then the record at that position, then the first named one with a number.
// With areas numbered 10, 20 and 30, asking for 2 gives area 20 and asking for 9 gives area 10.
base::Result<FilesArea> FindArea(const Installation& in, uint16_t area) {
  if (in.FilesRA.empty()) return base::Fail("FILES.RA not found in " + sys::Native(in.SysPath()));
  auto data = sys::ReadFileHead(in.FilesRA, limits::kAreaRecords * kFilesAreaSize);
  if (!data) return base::Fail(data.error());

  // A door started without an area number opens the first area.
  uint16_t n = area == 0 ? 1 : area;
  FilesArea fallback;
  std::optional<FilesArea> hit;
  eachRecord(*data, kFilesAreaSize, [&](size_t i, std::string_view rec) {
    FilesArea r = parseFilesArea(rec);
    // A skipped slot still counts as a position, since i comes from the file and not from the
    // areas kept.
    if (r.AreaNum == 0 && r.Name.empty()) return true;  // empty slot
    if (r.AreaNum == n) {
      hit = std::move(r);
      return false;
    }
    // Failing the number, the record at position n wins over the first
    // named one: BBSes that renumbered areas kept their order.
    if (fallback.AreaNum == 0 && !r.Name.empty()) fallback = r;
    // i starts at 0, so position n is i + 1. The line above copies r instead of moving it because
    // r is still needed here.
    if (static_cast<uint16_t>(i + 1) == n && r.AreaNum != 0) fallback = std::move(r);
    return true;
  });
  if (hit) return *hit;
  // A named record numbered 0 can sit in fallback until a numbered one replaces it; left there at
  // the end, it counts as not found.
  if (fallback.AreaNum == 0)
    return base::Fail("file area " + std::to_string(n) + " not found in FILES.RA");
  return fallback;
}

Group FindGroup(const Installation& in, uint16_t group, bool& found) {
  found = false;
  if (group == 0 || in.FGroupsRA.empty()) return {};
  auto data = sys::ReadFileHead(in.FGroupsRA, limits::kAreaRecords * kGroupSize);
  if (!data) return {};
  Group g;
  eachRecord(*data, kGroupSize, [&](size_t, std::string_view rec) {
    // The number is compared in the raw record, so text is decoded for the matching group alone.
    if (u16(rec, fgroups::AreaNum) != group) return true;
    g = parseGroup(rec);
    return false;
  });
  found = g.AreaNum != 0 || !g.Name.empty();
  return g;
}

namespace {

std::vector<FilesArea> listAreas(const Installation& in, bool withHidden) {
  std::vector<FilesArea> out;
  if (in.FilesRA.empty()) return out;
  auto data = sys::ReadFileHead(in.FilesRA, limits::kAreaRecords * kFilesAreaSize);
  if (!data) return out;
  std::unordered_set<uint16_t> kept;
  eachRecord(*data, kFilesAreaSize, [&](size_t, std::string_view rec) {
    FilesArea a = parseFilesArea(rec);
    if (a.AreaNum == 0 || a.Name.empty()) return true;
    // A hidden record does not take its number from a later visible one.
    if (!withHidden && (a.Attrib & kAreaHidden) != 0) return true;
    // Runs after the tests above, so a skipped record claims no number. With withHidden, a hidden
    // record does claim its number, and a later visible one with the same number is dropped.
    if (!kept.insert(a.AreaNum).second) return true;
    out.push_back(std::move(a));
    return true;
  });
  return out;
}

}  // namespace

std::vector<FilesArea> ListFileAreas(const Installation& in) { return listAreas(in, false); }

std::vector<FilesArea> AllFileAreas(const Installation& in) { return listAreas(in, true); }

}  // namespace elebbs
