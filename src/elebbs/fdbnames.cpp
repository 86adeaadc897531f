#include "elebbs/fdbnames.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/fdbhdr.h"
#include "elebbs/limits.h"

namespace elebbs {

namespace {

// s without surrounding white space, in place.
void trimInPlace(std::string& s) {
  std::string_view t = base::TrimSpace(s);
  if (t.size() == s.size()) return;
  size_t from = static_cast<size_t>(t.data() - s.data());
  s.erase(from + t.size());
  s.erase(0, from);
}

// A long name as the text file holds it, into out, reusing its storage:
// zero-terminated and trimmed, or length-prefixed where that gives nothing.
void txtNameInto(std::string& out, std::string_view bytes) {
  out.clear();
  if (bytes.empty()) return;
  assignCString(out, bytes);
  trimInPlace(out);
  if (!out.empty()) return;
  // Some tools store the long name length-prefixed instead.
  size_t len = static_cast<unsigned char>(bytes[0]);
  if (len != 0 && len <= bytes.size() - 1) {
    assignPascal(out, bytes.substr(0, len + 1));
    trimInPlace(out);
  }
}

}  // namespace

size_t NameView::Chars() const { return ascii ? text.size() : base::cp437Len(text); }

NameView NameView::Trimmed() const { return {base::TrimSpace(text), ascii}; }

NameView ShortNameOf(std::string_view rec, std::string& scratch) {
  std::string_view field = rec.substr(hdrrec::Name, 13);
  size_t n = std::min<size_t>(static_cast<unsigned char>(field[0]), 12);
  std::string_view bytes = field.substr(1, n);
  if (base::IsASCII(bytes)) return {bytes, true};
  assignPascal(scratch, field);
  return {scratch, false};
}

NameView LongNameOf(std::string_view rec, std::string_view text, std::string& scratch) {
  const int32_t lfnPtr = i32(rec, hdrrec::LfnPtr);
  if (lfnPtr <= 0 || static_cast<size_t>(lfnPtr) >= text.size()) return {};
  std::string_view bytes = text.substr(static_cast<size_t>(lfnPtr), limits::kLongName);
  StoredText stored = scanStored(bytes);
  if (stored.ascii && !stored.cr) {
    std::string_view t = base::TrimSpace(stored.text);
    if (!t.empty()) return {t, true};
  }
  txtNameInto(scratch, bytes);
  return {scratch, false};
}

NameView DisplayNameOf(NameView shortName, NameView longName, DirLongNames& disk, uint32_t size) {
  // A text long name that adds nothing to the short one may be a stale
  // copy of it; the directory knows better.
  if (!longName.text.empty() && longName.Chars() > shortName.Chars()) return longName;
  std::string_view onDisk = disk.Find(shortName.text, size);
  if (!onDisk.empty()) return {onDisk, base::IsASCII(onDisk)};
  if (!longName.text.empty()) return longName;
  return shortName;
}

}  // namespace elebbs
