#include "elebbs/filedb.h"

#include <initializer_list>

#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/cp437.h"
#include "elebbs/longname.h"
#include "elebbs/paths.h"
#include "elebbs/sysfiles.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

// fdbN.hdr record; bytes 178..193 are not read.
namespace hdrrec {
constexpr size_t Name = 0, Size = 13, CRC32 = 17, Uploader = 21, UploadDate = 57, FileDate = 61,
                 LastDL = 65, TimesDL = 69, Attrib = 71, Password = 72, Keywords = 88, Cost = 168,
                 LongDescPtr = 170, LfnPtr = 174;
}  // namespace hdrrec

namespace {

std::string trimTrailingBack(std::string_view s) {
  while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return std::string(s);
}

// path with the extension of its last element replaced.
std::string withExt(const std::string& path, std::string_view ext) {
  size_t sep = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return path + std::string(ext);
  return path.substr(0, dot) + std::string(ext);
}

std::string trimmed(std::string_view s) { return std::string(text::TrimSpace(s)); }

// BBS files may be stored in either letter case, and an installation copied
// from DOS keeps HDR\FDB5.HDR in upper case, which a case-sensitive file
// system does not find under the lower-case name: the lower-case spelling
// is tried first, then the upper-case one.
std::string fdbPathUpper(std::string_view dir, std::string_view kind, uint16_t area) {
  std::string k = text::ToUpperASCII(kind);
  return winpath::Join({trimTrailingBack(dir), k, "FDB" + std::to_string(area) + "." + k});
}

// The text file beside a header: lower case when that exists, else upper
// case when that does, else the lower-case path, which then reads as absent.
std::string txtBeside(const std::string& lower, const std::string& upper) {
  return fileExists(lower) || !fileExists(upper) ? lower : upper;
}

std::string displayName(DirLongNames& disk, const FilesHdr& h, std::string_view text) {
  std::string shortName = trimmed(h.Name);
  std::string longName;
  if (h.LfnPtr > 0 && static_cast<size_t>(h.LfnPtr) < text.size())
    longName = readTxtName(text.substr(static_cast<size_t>(h.LfnPtr)));
  // A text long name that adds nothing to the short one may be a stale
  // copy of it; the directory knows better.
  if (!longName.empty() && stringToCP437(longName).size() > stringToCP437(shortName).size())
    return longName;
  std::string onDisk = disk.Find(shortName, h.Size);
  if (!onDisk.empty()) return onDisk;
  if (!longName.empty()) return longName;
  return shortName;
}

}  // namespace

FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum) {
  namespace o = hdrrec;
  FilesHdr h;
  if (rec.size() < kFilesHdrSize) return h;
  auto text = [&](size_t off, size_t cap) { return pascalString(rec.substr(off, cap + 1)); };
  for (size_t k = 0; k < h.NameRaw.size(); ++k) h.NameRaw[k] = rec[o::Name + k];
  h.Name = text(o::Name, 12);
  h.Size = u32(rec, o::Size);
  h.CRC32 = u32(rec, o::CRC32);
  h.Uploader = text(o::Uploader, 35);
  h.UploadDate = u32(rec, o::UploadDate);
  h.FileDate = u32(rec, o::FileDate);
  h.LastDL = u32(rec, o::LastDL);
  h.TimesDL = u16(rec, o::TimesDL);
  h.Attrib = static_cast<uint8_t>(rec[o::Attrib]);
  h.Password = text(o::Password, 15);
  for (size_t k = 0; k < 5; ++k) h.Keywords[k] = text(o::Keywords + 16 * k, 15);
  h.Cost = u16(rec, o::Cost);
  h.LongDescPtr = i32(rec, o::LongDescPtr);
  h.LfnPtr = i32(rec, o::LfnPtr);
  h.RecordNum = recordNum;
  return h;
}

std::string fdbPath(std::string_view dir, std::string_view kind, uint16_t area) {
  std::string k = text::ToLowerASCII(kind);
  return winpath::Join({trimTrailingBack(dir), k, "fdb" + std::to_string(area) + "." + k});
}

std::string readTxtName(std::string_view bytes) {
  if (bytes.empty()) return "";
  std::string s = trimmed(readCString(bytes));
  if (!s.empty()) return s;
  // Some tools store the long name length-prefixed instead.
  size_t len = static_cast<unsigned char>(bytes[0]);
  if (len != 0 && len <= bytes.size() - 1) return trimmed(pascalString(bytes.substr(0, len + 1)));
  return "";
}

std::string diskLongName(const std::string& dir, const std::string& shortName, uint32_t size) {
  return DirLongNames(dir).Find(shortName, size);
}

std::string resolveDisplayName(const std::string& dir, const FilesHdr& h, std::string_view text) {
  DirLongNames disk(dir);
  return displayName(disk, h, text);
}

FDBFiles locateFDB(AreaContext& ctx) {
  const uint16_t n = ctx.Area.AreaNum;
  FDBFiles f{fdbPath(ctx.FileBasePath, "hdr", n),
             txtBeside(fdbPath(ctx.FileBasePath, "txt", n), fdbPathUpper(ctx.FileBasePath, "txt", n))};
  if (fileExists(f.hdr)) return f;
  // Installations moved by hand keep the database beside the system
  // directory, or flat in the file base without hdr\ and txt\.
  std::initializer_list<std::string> dirs = {ctx.FileBasePath,
                                             winpath::Join(ctx.SysPath, "filebase"),
                                             winpath::Join(ctx.SysPath, "FileBase")};
  auto take = [&](const std::string& h, const std::string& t, const std::string& base) {
    if (!fileExists(h)) return false;
    f = {h, t};
    ctx.FileBasePath = forceBack(base);
    return true;
  };
  const std::string num = std::to_string(n);
  for (const std::string& d : dirs) {
    const std::string stdTxt = txtBeside(fdbPath(d, "txt", n), fdbPathUpper(d, "txt", n));
    if (take(fdbPath(d, "hdr", n), stdTxt, d) || take(fdbPathUpper(d, "hdr", n), stdTxt, d))
      return f;
    const std::string flat = winpath::Join(trimTrailingBack(d), "fdb" + num + ".hdr");
    const std::string flatUpper = winpath::Join(trimTrailingBack(d), "FDB" + num + ".HDR");
    const std::string flatTxt = txtBeside(withExt(flat, ".txt"), withExt(flatUpper, ".TXT"));
    if (take(flat, flatTxt, winpath::Parent(flat)) ||
        take(flatUpper, flatTxt, winpath::Parent(flatUpper)))
      return f;
  }
  return f;
}

Result<std::vector<FileEntry>> readFDB(AreaContext& ctx) {
  auto [hdr, txt] = locateFDB(ctx);

  auto records = sys::ReadFile(hdr);
  if (!records) return Fail(Wrap("open FDB header " + sys::Native(hdr), records.error()));
  std::string text;
  if (fileExists(txt)) {
    if (auto t = sys::ReadFile(txt)) text = std::move(*t);
  }

  const std::string dir = forceBack(ctx.Area.FilePath);
  DirLongNames disk(dir);
  std::vector<FileEntry> entries;
  const size_t count = records->size() / kFilesHdrSize;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    FilesHdr h = parseFilesHdr(std::string_view(*records).substr(i * kFilesHdrSize, kFilesHdrSize),
                               static_cast<uint16_t>(i + 1));
    if (h.Comment() || h.Deleted() || h.Unlisted()) continue;
    FileEntry e;
    e.ShortName = h.Name;
    e.AreaNum = ctx.Area.AreaNum;
    e.AreaName = ctx.Area.Name;
    e.AreaAttr = ctx.Area.Attrib;
    e.DisplayName = displayName(disk, h, text);
    e.FullPath = dir + e.DisplayName;
    if (h.LongDescPtr >= 0 && static_cast<size_t>(h.LongDescPtr) < text.size())
      e.Description =
          readCString(std::string_view(text).substr(static_cast<size_t>(h.LongDescPtr)));
    e.Hdr = std::move(h);
    entries.push_back(std::move(e));
  }
  return entries;
}

Result<std::unique_ptr<AreaContext>> LoadArea(const std::string& sysPath,
                                              const std::string& nodePath, uint16_t area) {
  auto ctx = std::make_unique<AreaContext>();
  ctx->SysPath = sysPath;
  ctx->NodePath = nodePath;
  ctx->FileBasePath = ReadFileBasePath(sysPath);
  auto a = readFilesRA(sysPath, area);
  if (!a) return Fail(a.error());
  ctx->Area = std::move(*a);
  ctx->Group = readGroup(sysPath, ctx->Area.Group);
  auto entries = readFDB(*ctx);
  if (!entries) return Fail(entries.error());
  ctx->Entries = std::move(*entries);
  return ctx;
}

uint16_t entryArea(const FileEntry& e, uint16_t current) {
  return e.AreaNum != 0 ? e.AreaNum : current;
}

}  // namespace elebbs
