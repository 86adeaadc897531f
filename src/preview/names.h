// Member names out of libarchive. libarchive hands names over in the
// character set of the current locale, and the door runs in the "C"
// locale, in which no UTF-8 name (a ZIP's flagged names, a 7-Zip's, a
// RAR's) converts: they would come out as no name at all. How to get them
// whole differs per platform.
#pragma once

#include <string>

struct archive_entry;

namespace preview {

// While one lives, this thread reads names as libarchive gives them in a
// UTF-8 locale (POSIX); nothing on Windows, whose names come wide.
class NameLocale {
 public:
  NameLocale();
  ~NameLocale();
  NameLocale(const NameLocale&) = delete;
  NameLocale& operator=(const NameLocale&) = delete;

 private:
  void* previous_ = nullptr;
  void* utf8_ = nullptr;
};

// The member's name as stored, up to its first maxBytes bytes (a name is
// shown on one row, and a pax header may carry a megabyte of one): UTF-8
// where the archive says so; otherwise its bytes as they are (POSIX) or as
// the system's OEM code page reads them (Windows). Empty when libarchive
// has none.
std::string EntryName(archive_entry* e, size_t maxBytes);

}  // namespace preview
