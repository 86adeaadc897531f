#include <archive_entry.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "preview/names.h"

namespace preview {

NameLocale::NameLocale() = default;
NameLocale::~NameLocale() = default;

std::string EntryName(archive_entry* e, size_t maxBytes) {
  // libarchive on Windows keeps names wide: UTF-8 names as they are, the
  // others read in the OEM code page, CP437 on the systems BBSes run on.
  const wchar_t* w = archive_entry_pathname_w(e);
  if (w == nullptr) {
    const char* p = archive_entry_pathname(e);
    return p != nullptr ? std::string(p, strnlen(p, maxBytes)) : "";
  }
  // No more characters than bytes are kept, so no more are converted.
  const int len = static_cast<int>(wcsnlen(w, maxBytes));
  if (len == 0) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, len, out.data(), n, nullptr, nullptr);
  if (out.size() > maxBytes) out.resize(maxBytes);
  return out;
}

}  // namespace preview
