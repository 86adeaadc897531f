// The archive part of the built-in viewer, over libarchive.
#pragma once

#include <string>

#include "preview/preview.h"

namespace preview {

struct ArchiveListing {
  // false when libarchive knows no archive kind in the bytes; text then
  // holds why.
  bool recognised = false;
  std::string text;
};

// Lists the members of the archive in src: the text of a FILE_ID.DIZ
// inside first, then a line per member (size, date, name) up to
// limits.maxMembers, a count of the rest and a total line; when the
// archive is damaged or time runs out, what was read and why it stopped.
ArchiveListing ListArchive(Source& src, const Limits& limits);

}  // namespace preview
