#include <archive_entry.h>
#include <windows.h>

#include "preview/names.h"

namespace preview {

NameLocale::NameLocale() = default;
NameLocale::~NameLocale() = default;

std::string EntryName(archive_entry* e) {
  // libarchive on Windows keeps names wide: UTF-8 names as they are, the
  // others read in the OEM code page, CP437 on the systems BBSes run on.
  const wchar_t* w = archive_entry_pathname_w(e);
  if (w == nullptr) {
    const char* p = archive_entry_pathname(e);
    return p != nullptr ? p : "";
  }
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace preview
