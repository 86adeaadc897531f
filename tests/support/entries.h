// Listed files made by hand, for tests of what reads entries (tags,
// matches) that need no file database. Each entry's names live in one list
// kept until the program ends, so entries may be copied and kept freely.
#pragma once

#include "elebbs/filedb.h"

namespace testsupport {

inline elebbs::FileEntry MakeEntry(const elebbs::EntryFields& f) {
  static elebbs::FileList kept;
  kept.push_back(f);
  return kept.back();
}

}  // namespace testsupport
