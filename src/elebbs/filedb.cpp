#include "elebbs/filedb.h"

#include <algorithm>
#include <initializer_list>

#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/fdbhdr.h"
#include "elebbs/fdbnames.h"
#include "elebbs/limits.h"
#include "elebbs/longname.h"
#include "elebbs/sysfiles.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

// dir\hdr\fdbN.hdr and the like. BBS files may be stored in either letter
// case, and an installation copied from DOS keeps HDR\FDB5.HDR in upper
// case, which a case-sensitive file system does not find under the
// lower-case name: the lower-case spelling is tried first, then this one.
std::string fdbPath(std::string_view dir, std::string_view kind, uint16_t area, bool upper) {
  std::string k = upper ? base::ToUpperASCII(kind) : base::ToLowerASCII(kind);
  std::string file = (upper ? "FDB" : "fdb") + std::to_string(area) + "." + k;
  return sys::winpath::Join({dir, k, file});
}

// path with the extension of its last element replaced.
std::string withExt(const std::string& path, std::string_view ext) {
  size_t sep = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return path + std::string(ext);
  return path.substr(0, dot) + std::string(ext);
}

// The text file beside a header: lower case when that exists, else upper
// case when that does, else the lower-case path, which then reads as absent.
std::string txtBeside(const std::string& lower, const std::string& upper) {
  return fileExists(lower) || !fileExists(upper) ? lower : upper;
}

base::Status openFailed(const std::string& hdr, const base::Status& read) {
  return base::Fail(base::Wrap("open FDB header " + sys::Native(hdr), read.error()));
}

// One area's database, read into the buffers it is given, and what making
// its records into entries needs: the area's directory listed at most once
// for the long names, and scratch storage kept from one entry to the next.
class fdbReader {
 public:
  fdbReader(const FilesArea& area, std::string& records, std::string& text)
      : area_(area), disk_(forceBack(area.FilePath)), records_(records), text_(text) {}

  // Finds and reads the two files.
  base::Status open(const Installation& in);
  // With headLimit set, open reads no more than that many bytes of the
  // header file and readMore the rest, a part at a time.
  size_t headLimit = kHeaderBytes;
  // The part of the header file from record first on (as large as the
  // first part); false at its end.
  bool readMore(size_t first) {
    const size_t from = first * kFilesHdrSize;
    if (from >= kHeaderBytes || head_ == nullptr) return false;
    return head_->Read(records_, std::min(headLimit, kHeaderBytes - from)) &&
           records_.size() >= kFilesHdrSize;
  }
  // The text file, where it has moved since open read it.
  void textMoved(std::string_view now) { textView_ = now; }
  std::string_view text() const { return textView_; }

  size_t count() const { return records_.size() / kFilesHdrSize; }
  std::string_view record(size_t i) const {
    return std::string_view(records_).substr(i * kFilesHdrSize, kFilesHdrSize);
  }
  EntryPeek peek(size_t i, std::string_view desc) {
    return EntryPeek(record(i), textView_, disk_, peekScratch_, desc);
  }
  // The texts of record i with the description desc.
  EntryText texts(std::string_view rec, std::string_view desc) {
    const NameView shortName = ShortNameOf(rec, shortName_);
    assignPascal(password_, rec.substr(hdrrec::Password, 16));
    const std::string_view name =
        DisplayNameOf(shortName.Trimmed(), LongNameOf(rec, textView_, longName_), disk_,
                      u32(rec, hdrrec::Size))
            .text;
    return {shortName.text, password_, name, desc};
  }

  // The stored bytes of a listable record's description. Descriptions run
  // to the next zero byte, and a damaged text file may have none: each is
  // cut at a bound, and all of one database share another, so that many
  // headers pointing into one endless run cannot multiply it. Each
  // listable record's description is counted against the shared bound in
  // header order, made an entry or not, so every reader cuts it alike.
  std::string_view description(std::string_view rec) {
    const int32_t desc = i32(rec, hdrrec::LongDescPtr);
    if (desc < 0 || static_cast<size_t>(desc) >= textView_.size()) return {};
    std::string_view raw =
        textView_.substr(static_cast<size_t>(desc), std::min(limits::kDescription, descBudget_));
    raw = raw.substr(0, raw.find('\0'));
    descBudget_ -= raw.size();
    return raw;
  }

 private:
  static constexpr size_t kHeaderBytes = limits::kHdrRecords * kFilesHdrSize;

  // Read whole, or its first part through a handle kept open for the rest.
  base::Status readHeader(const std::string& path) {
    if (headLimit >= kHeaderBytes) return sys::ReadFileInto(path, records_, kHeaderBytes);
    auto opened = sys::OpenRead(path);
    if (!opened) {
      records_.clear();
      return base::Fail(opened.error());
    }
    head_ = std::move(*opened);
    return head_->Read(records_, headLimit);
  }
  base::Status readText(const std::string& path) {
    base::Status s = sys::ReadFileInto(path, text_, limits::kTxtFile);
    textView_ = text_;
    return s;
  }

  const FilesArea& area_;
  DirLongNames disk_;
  std::unique_ptr<sys::ReadHandle> head_;
  std::string& records_;
  std::string& text_;
  std::string_view textView_;
  std::string shortName_, longName_, password_;
  EntryPeek::Scratch peekScratch_;
  size_t descBudget_ = limits::kDescriptionBudget;
};

base::Status fdbReader::open(const Installation& in) {
  const uint16_t n = area_.AreaNum;
  // Read first and ask later: a search opens hundreds of databases, nearly
  // all where the file base says, and a look before each read would cost
  // as much as the read.
  const std::string hdr = fdbPath(in.FileBase, "hdr", n, false);
  base::Status read = readHeader(hdr);
  if (!read && !fileExists(hdr)) {
    FDBFiles f = FindDatabase(in, n);
    read = readHeader(f.hdr);
    if (!read) return openFailed(f.hdr, read);
    // A text file that is missing or cannot be read (and reads as empty)
    // leaves the entries without descriptions and text long names.
    (void)readText(f.txt);
    return {};
  }
  if (!read) return openFailed(hdr, read);
  // The text file as txtBeside picks it, asking the disk only when the
  // lower-case one cannot be read.
  const std::string txt = fdbPath(in.FileBase, "txt", n, false);
  if (readText(txt)) return {};
  const std::string other = txtBeside(txt, fdbPath(in.FileBase, "txt", n, true));
  if (other != txt) (void)readText(other);
  return {};
}

ListedArea listed(const FilesArea& a) { return {a.AreaNum, a.Name, forceBack(a.FilePath)}; }

}  // namespace

uint32_t EntryPeek::FileDate() const { return u32(rec_, hdrrec::FileDate); }
uint32_t EntryPeek::UploadDate() const { return u32(rec_, hdrrec::UploadDate); }

NameView EntryPeek::ShortName() {
  if (!haveShort_) {
    short_ = ShortNameOf(rec_, scratch_.shortName);
    haveShort_ = true;
  }
  return short_;
}

NameView EntryPeek::DisplayName() {
  return DisplayNameOf(ShortName().Trimmed(), LongNameOf(rec_, text_, scratch_.longName), disk_,
                       u32(rec_, hdrrec::Size));
}

FDBFiles FindDatabase(const Installation& in, uint16_t area) {
  const std::string& base = in.FileBase;
  FDBFiles f{fdbPath(base, "hdr", area, false),
             txtBeside(fdbPath(base, "txt", area, false), fdbPath(base, "txt", area, true))};
  if (fileExists(f.hdr)) return f;
  // Installations moved by hand keep the database beside the system
  // directory, or flat in the file base without hdr\ and txt\.
  const std::string& sys = in.SysPath();
  const std::string num = std::to_string(area);
  for (const std::string& d :
       {base, sys::winpath::Join(sys, "filebase"), sys::winpath::Join(sys, "FileBase")}) {
    const std::string stdTxt =
        txtBeside(fdbPath(d, "txt", area, false), fdbPath(d, "txt", area, true));
    for (bool upper : {false, true}) {
      if (std::string h = fdbPath(d, "hdr", area, upper); fileExists(h)) return {h, stdTxt};
    }
    const std::string flat = sys::winpath::Join(d, "fdb" + num + ".hdr");
    const std::string flatUpper = sys::winpath::Join(d, "FDB" + num + ".HDR");
    const std::string flatTxt = txtBeside(withExt(flat, ".txt"), withExt(flatUpper, ".TXT"));
    for (const std::string& h : {flat, flatUpper}) {
      if (fileExists(h)) return {h, flatTxt};
    }
  }
  return f;
}

base::Result<FileList> ReadEntries(const Installation& in, const FilesArea& area) {
  // The header file is needed once, record after record: it is read a
  // part at a time into one buffer rather than held whole. The text file
  // is kept whole by the list, and descriptions view it.
  constexpr size_t kPart = 256;  // records
  std::string records, text;
  fdbReader r(area, records, text);
  r.headLimit = kPart * kFilesHdrSize;
  if (base::Status s = r.open(in); !s) return base::Fail(s.error());
  FileList list;
  list.AddArea(listed(area));
  r.textMoved(list.AdoptFile(std::move(text)));
  for (size_t first = 0;;) {
    for (size_t i = 0; i < r.count(); ++i) {
      const std::string_view rec = r.record(i);
      if (!Listable(rec)) continue;
      const EntryHdr h = parseEntryHdr(rec, static_cast<uint16_t>(first + i + 1));
      list.Add(h, r.texts(rec, r.description(rec)), area.AreaNum, area.Attrib);
    }
    if (r.count() < kPart) break;
    first += kPart;
    if (!r.readMore(first)) break;
  }
  return list;
}

base::Status AppendEntries(const Installation& in, const FilesArea& area, Prefilter* mayMatch,
                           const std::function<bool(const FileEntry&)>& keep, FileList& out,
                           FDBBuffers& buffers, size_t limit) {
  fdbReader r(area, buffers.records, buffers.text);
  if (base::Status s = r.open(in); !s) return s;
  if (mayMatch != nullptr) mayMatch->Area(r.text());
  // Records the prefilter refuses are never made entries; those the test
  // must judge are made in one entry kept from area to area, and copied
  // into the list only when kept.
  FileEntry& judged = buffers.judged;
  bool any = false;
  for (size_t i = 0; i < r.count() && out.size() <= limit; ++i) {
    const std::string_view rec = r.record(i);
    if (!Listable(rec)) continue;
    const std::string_view desc = r.description(rec);
    Prefilter::Verdict v = Prefilter::Maybe;
    if (mayMatch != nullptr) {
      EntryPeek p = r.peek(i, desc);
      v = mayMatch->Judge(p);
      if (v == Prefilter::No) continue;
    }
    const EntryHdr h = parseEntryHdr(rec, static_cast<uint16_t>(i + 1));
    if (v == Prefilter::Yes) {
      out.Add(h, r.texts(rec, desc), area.AreaNum, area.Attrib);
    } else {
      judged.Assign(h, r.texts(rec, desc), area.AreaNum, area.Attrib);
      if (!keep(judged)) continue;
      out.Add(judged);
    }
    any = true;
  }
  if (any) out.AddArea(listed(area));
  return {};
}

base::Result<LoadedArea> LoadArea(const Installation& in, uint16_t area) {
  LoadedArea loaded;
  auto a = FindArea(in, area);
  if (!a) return base::Fail(a.error());
  loaded.Area = std::move(*a);
  bool found = false;
  loaded.Group = FindGroup(in, loaded.Area.Group, found);
  auto entries = ReadEntries(in, loaded.Area);
  if (!entries) return base::Fail(entries.error());
  loaded.Entries = std::move(*entries);
  return loaded;
}

}  // namespace elebbs
