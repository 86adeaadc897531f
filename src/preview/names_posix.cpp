#include <archive_entry.h>
#include <locale.h>

#include <cstring>

#include "preview/names.h"

namespace preview {

NameLocale::NameLocale() {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return;
  utf8_ = utf8;
  previous_ = uselocale(utf8);
}

NameLocale::~NameLocale() {
  if (utf8_ == nullptr) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(utf8_));
}

std::string EntryName(archive_entry* e, size_t maxBytes) {
  // In a UTF-8 locale the names the archive marks as UTF-8 come as such,
  // and the others as their bytes: DOS packers' CP437, for the caller's
  // side to read.
  const char* p = archive_entry_pathname(e);
  if (p == nullptr) p = archive_entry_pathname_utf8(e);
  return p != nullptr ? std::string(p, ::strnlen(p, maxBytes)) : "";
}

}  // namespace preview
