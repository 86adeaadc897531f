// The names of a header record: its 8.3 name, and the long name that the
// text file or the area's directory gives it. Most names are ASCII, which
// CP437 and UTF-8 spell alike: those are used where they lie in the record
// or the text file, and only the others are decoded, into scratch storage
// the reader keeps from one record to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "elebbs/longname.h"

namespace elebbs {

// A name as UTF-8, and whether it is ASCII, which makes its length in
// characters its length in bytes.
struct NameView {
  std::string_view text;
  bool ascii = true;
  size_t Chars() const;
  NameView Trimmed() const;
};

// The record's 8.3 name, untrimmed.
NameView ShortNameOf(std::string_view rec, std::string& scratch);
// The text file's long name for the record, if its pointer points into
// text; no further than a long name can reach.
NameView LongNameOf(std::string_view rec, std::string_view text, std::string& scratch);
// The name an entry is shown and opened under, from its trimmed short
// name, the text file's long name and the area's directory.
NameView DisplayNameOf(NameView shortName, NameView longName, DirLongNames& disk, uint32_t size);

}  // namespace elebbs
