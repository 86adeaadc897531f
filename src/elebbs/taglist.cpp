// The tag list is the one file the door writes, and the BBS reads it back to
// send the caller's downloads, so records keep every byte the door does not
// own: the name field is written back exactly as loaded, and FoundFirst and
// XferTime pass through. Tags are matched to listed files by header record
// number when both sides know it, else by name, where a prefix either way
// counts because the BBS stores 8.3 names and the door lists long ones.
#include "elebbs/taglist.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/limits.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

constexpr size_t kNameOff = 0;
constexpr size_t kNameLen = 13;
constexpr size_t kPasswordOff = 13;
constexpr size_t kPasswordLen = 16;
constexpr size_t kAttribOff = 29;
constexpr size_t kAreaNumOff = 30;
constexpr size_t kRecordNumOff = 32;
constexpr size_t kSizeOff = 34;
constexpr size_t kFileDateOff = 38;
constexpr size_t kCostOff = 42;
constexpr size_t kCDROMOff = 46;
constexpr size_t kFoundFirstOff = 47;
constexpr size_t kXferTimeOff = 48;

// The area attribute bit that marks an area on CD-ROM.
constexpr uint8_t kAreaCDROM = 0x08;

std::string_view trimNUL(std::string_view s) {
  while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
  return s;
}

// NULs and white space in any mix, from both ends.
std::string_view trimNULSpace(std::string_view s) {
  for (;;) {
    std::string_view t = base::TrimSpace(trimNUL(s));
    if (t.size() == s.size()) return t;
    s = t;
  }
}

bool prefixEither(std::string_view a, std::string_view b) {
  return a.starts_with(b) || b.starts_with(a);
}

}  // namespace

std::string TagListPath(const std::string& nodePath) {
  return sys::winpath::Join(nodePath.empty() ? "." : nodePath, "taglist.ra");
}

TagRecord parseTag(std::string_view rec) {
  TagRecord t;
  std::memcpy(t.NameRaw.data(), rec.data() + kNameOff, kNameLen);
  t.Name = pascalString(rec.substr(kNameOff, kNameLen));
  t.Password = pascalString(rec.substr(kPasswordOff, kPasswordLen));
  t.Attrib = static_cast<uint8_t>(rec[kAttribOff]);
  t.AreaNum = u16(rec, kAreaNumOff);
  t.RecordNum = u16(rec, kRecordNumOff);
  t.Size = u32(rec, kSizeOff);
  t.FileDate = u32(rec, kFileDateOff);
  t.Cost = u32(rec, kCostOff);
  t.CDROM = rec[kCDROMOff] != 0;
  t.FoundFirst = rec[kFoundFirstOff] != 0;
  t.XferTime = u16(rec, kXferTimeOff);
  return t;
}

std::string encodeTag(const TagRecord& t) {
  std::string rec(kTagRecordSize, '\0');
  if (t.NameRaw[0] != 0) {
    std::memcpy(rec.data() + kNameOff, t.NameRaw.data(), kNameLen);
  } else {
    putPascal(rec, kNameOff, kNameLen, t.Name);
  }
  putPascal(rec, kPasswordOff, kPasswordLen, t.Password);
  rec[kAttribOff] = static_cast<char>(t.Attrib);
  putU16(rec, kAreaNumOff, t.AreaNum);
  putU16(rec, kRecordNumOff, t.RecordNum);
  putU32(rec, kSizeOff, t.Size);
  putU32(rec, kFileDateOff, t.FileDate);
  putU32(rec, kCostOff, t.Cost);
  rec[kCDROMOff] = t.CDROM ? 1 : 0;
  rec[kFoundFirstOff] = t.FoundFirst ? 1 : 0;
  putU16(rec, kXferTimeOff, t.XferTime);
  return rec;
}

base::Result<std::vector<TagRecord>> LoadTagList(const std::string& nodePath) {
  auto data = sys::ReadFileHead(TagListPath(nodePath), limits::kTagList);
  if (!data) {
    if (base::Is(data.error(), sys::ErrNotExist())) return std::vector<TagRecord>{};
    return base::Fail(data.error());
  }
  std::vector<TagRecord> tags;
  std::string_view all = *data;
  for (size_t off = 0; all.size() - off >= kTagRecordSize; off += kTagRecordSize) {
    std::string_view rec = all.substr(off, kTagRecordSize);
    if (rec[kNameOff] == 0) continue;
    tags.push_back(parseTag(rec));
  }
  return tags;
}

base::Status SaveTagList(const std::string& nodePath, const std::vector<TagRecord>& tags) {
  std::string out;
  out.reserve(tags.size() * kTagRecordSize);
  for (const TagRecord& t : tags) out += encodeTag(t);
  // The BBS may read the list at any moment and a failed write must not
  // lose the tags already there, so the new list replaces the old whole.
  // An empty list still leaves a zero-byte file, as the BBS expects.
  return sys::WriteFileAtomic(TagListPath(nodePath), out);
}

void RemoveStaleTagTemporaries(const std::string& nodePath) {
  const std::string base = sys::winpath::Base(TagListPath(nodePath)) + ".tmp";
  for (const std::string& name : sys::Glob(nodePath, base + "*")) {
    std::string_view pid = std::string_view(name).substr(std::min(name.size(), base.size()));
    if (pid.empty() || !std::ranges::all_of(pid, [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    (void)sys::Remove(sys::winpath::Join(nodePath, name));
  }
}

std::string normalizeName(std::string_view s) { return base::ToUpper(base::TrimSpace(trimNUL(s))); }

std::string tagName(const TagRecord& t) {
  std::string n = normalizeName(t.Name);
  if (!n.empty()) return n;
  return normalizeName(pascalString(std::string_view(t.NameRaw.data(), t.NameRaw.size())));
}

std::string tagFileName(const FileEntry& e) {
  std::string name(trimNULSpace(e.DisplayName()));
  if (name.empty()) name = base::TrimSpace(e.ShortName());
  std::replace(name.begin(), name.end(), '/', '\\');
  size_t slash = name.rfind('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool nameMatches(const TagRecord& t, const FileEntry& e) {
  std::vector<std::string> tagNames;
  for (std::string n : {tagName(t), normalizeName(t.Lfn)}) {
    if (!n.empty()) tagNames.push_back(std::move(n));
  }
  std::vector<std::string> entryNames;
  const std::string fileName = tagFileName(e);
  for (const std::string& raw : {fileName, e.DisplayName(), e.ShortName()}) {
    std::string n = normalizeName(raw);
    if (!n.empty()) entryNames.push_back(std::move(n));
  }
  for (const std::string& x : tagNames) {
    for (const std::string& y : entryNames) {
      if (prefixEither(x, y)) return true;
    }
  }
  return false;
}

bool tagMatches(const TagRecord& t, const FileEntry& e, uint16_t area) {
  uint16_t entry = entryArea(e, area);
  if (t.AreaNum != 0 && entry != 0 && t.AreaNum != entry) return false;
  if (t.RecordNum != 0 && e.Hdr.RecordNum != 0) return t.RecordNum == e.Hdr.RecordNum;
  return nameMatches(t, e);
}

bool IsTagged(const std::vector<TagRecord>& tags, const FileEntry& e, uint16_t area) {
  return std::any_of(tags.begin(), tags.end(),
                     [&](const TagRecord& t) { return tagMatches(t, e, area); });
}

TagRecord TagFromHdr(const FilesHdr& h, uint16_t area, uint8_t areaAttr, const std::string& lfn) {
  TagRecord t;
  t.Name = h.Name;
  t.NameRaw = h.NameRaw;
  if (t.NameRaw[0] == 0 && !h.Name.empty()) {
    putPascal(t.NameRaw.data(), t.NameRaw.size(), h.Name);
  }
  t.Lfn = lfn;
  t.Password = h.Password;
  t.Attrib = h.Attrib;
  t.AreaNum = area;
  t.RecordNum = h.RecordNum;
  t.Size = h.Size;
  t.FileDate = h.FileDate;
  t.Cost = h.Cost;
  t.CDROM = (areaAttr & kAreaCDROM) != 0;
  return t;
}

std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry& e,
                                 const FilesArea& area) {
  std::optional<TagRecord> changed;
  return ToggleTag(std::move(tags), e, area, changed);
}

std::vector<TagRecord> ToggleTag(std::vector<TagRecord> tags, const FileEntry& e,
                                 const FilesArea& area, std::optional<TagRecord>& changed) {
  changed.reset();
  uint16_t areaNum = entryArea(e, area.AreaNum);
  uint8_t areaAttr = e.AreaNum() != 0 ? e.AreaAttr() : area.Attrib;
  auto hit = std::find_if(tags.begin(), tags.end(),
                          [&](const TagRecord& t) { return tagMatches(t, e, areaNum); });
  if (hit != tags.end()) {
    changed = std::move(*hit);
    tags.erase(hit);
    return tags;
  }
  if (tags.size() >= kMaxTags || e.Hdr.NotAvail()) return tags;
  tags.push_back(TagFromHdr(e.Header(), areaNum, areaAttr, tagFileName(e)));
  changed = tags.back();
  return tags;
}

}  // namespace elebbs
