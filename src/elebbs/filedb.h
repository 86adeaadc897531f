// The file database of an area: a header file of 194-byte records
// (hdr\fdbN.hdr) and a text file of descriptions and long names addressed
// by offsets in the headers (txt\fdbN.txt), read into entries: an area's
// whole list for the browser, or the matches of a search, area by area.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "elebbs/areas.h"
#include "elebbs/entry.h"
#include "elebbs/fdbnames.h"
#include "elebbs/install.h"

namespace elebbs {

// An area's two database files.
struct FDBFiles {
  std::string hdr, txt;
};
// Where an area's database lies: the standard layout under the file base,
// else the places installations moved by hand keep it; without a hit, the
// standard paths, which do not exist.
FDBFiles FindDatabase(const Installation& in, uint16_t area);

// The caller's area as opened: its record, its group and its files.
struct LoadedArea {
  FilesArea Area;
  elebbs::Group Group;
  FileList Entries;
};
base::Result<LoadedArea> LoadArea(const Installation& in, uint16_t area);
// The listable entries of an area, in header-file order.
base::Result<FileList> ReadEntries(const Installation& in, const FilesArea& area);

class DirLongNames;

// A listable record of an area's database before it is made an entry, for
// a search that can rule most records out from a few of its fields. The
// views stay valid until the next record.
class EntryPeek {
 public:
  // Scratch storage kept from one record to the next.
  struct Scratch {
    std::string shortName, longName;
  };
  EntryPeek(std::string_view record, std::string_view text, DirLongNames& disk, Scratch& scratch,
            std::string_view desc = {})
      : rec_(record), text_(text), desc_(desc), disk_(disk), scratch_(scratch) {}

  uint32_t FileDate() const;
  // The bytes of the text file the entry's description is made of, CRs
  // and all: a view into the text Prefilter::Area was given.
  std::string_view StoredDescription() const { return desc_; }
  uint32_t UploadDate() const;
  // The entry's ShortName and DisplayName, as making it gives them.
  NameView ShortName();
  NameView DisplayName();

 private:
  std::string_view rec_, text_, desc_;
  DirLongNames& disk_;
  Scratch& scratch_;
  NameView short_;
  bool haveShort_ = false;
};

// A search's first look at each record: from a peek it rules out records
// that the search's own test on the entry would refuse, so that they are
// never made entries, and it may vouch for those that the test would
// accept, so that the test is spared.
class Prefilter {
 public:
  enum Verdict { No, Maybe, Yes };
  virtual ~Prefilter() = default;
  // Before an area's records are judged: its whole text file, which their
  // descriptions are views into, for a prefilter that reads it once.
  virtual void Area(std::string_view text) { (void)text; }
  // No only where the search's own test would refuse the entry, Yes only
  // where it would accept it.
  virtual Verdict Judge(EntryPeek& p) = 0;
};

// Storage that a reader of many areas keeps from one area to the next: the
// files, and the one entry every record judged is made in.
struct FDBBuffers {
  std::string records, text;
  FileEntry judged;
};

// For a search: appends to out each listable entry of area, in header-file
// order, that the prefilter (when there is one) vouches for, or does not
// refuse and keep accepts, until out holds more than limit. Entries are
// made only for the records the prefilter does not refuse, and copied into
// out's own store only when kept. Same files, same failures as ReadEntries.
base::Status AppendEntries(const Installation& in, const FilesArea& area, Prefilter* mayMatch,
                           const std::function<bool(const FileEntry&)>& keep, FileList& out,
                           FDBBuffers& buffers, size_t limit = SIZE_MAX);

}  // namespace elebbs
