// Listed files made by hand, for tests of what reads entries (tags,
// matches, the browser and its screens) that need no file database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/cp437.h"
#include "elebbs/entry.h"

namespace testsupport {

// An entry's fields, as text (UTF-8), and its area.
struct EntryFields {
  std::string ShortName{};
  std::string DisplayName{};
  std::string Description{};
  std::string Password{};
  elebbs::EntryHdr Hdr{};
  bool Tagged = false;
  uint16_t AreaNum = 0;
  std::string AreaName{};
  uint8_t AreaAttr = 0;
  std::string Dir{};
};

// The description is kept as the file database keeps it, in CP437.
inline elebbs::FileEntry MakeEntry(const EntryFields& f) {
  const std::string desc = base::stringToCP437(f.Description);
  elebbs::FileEntry e(f.Hdr, {f.ShortName, f.Password, f.DisplayName, desc}, f.AreaNum,
                      f.AreaAttr);
  e.Tagged = f.Tagged;
  return e;
}

// Adds the entry to list, with its area when it names one.
inline void Add(elebbs::FileList& list, const EntryFields& f) {
  if (!f.AreaName.empty() || !f.Dir.empty()) list.AddArea({f.AreaNum, f.AreaName, f.Dir});
  list.push_back(MakeEntry(f));
}

inline elebbs::FileList MakeList(std::initializer_list<EntryFields> fields) {
  elebbs::FileList list;
  for (const EntryFields& f : fields) Add(list, f);
  return list;
}

}  // namespace testsupport
