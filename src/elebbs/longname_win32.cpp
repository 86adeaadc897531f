// On Windows each lookup is one wildcard search "<dir>\<short>*". The file
// system matches the pattern against every file's long name and its 8.3
// alias, so a header that stores the alias (LONGFI~1.ZIP) finds the file
// under its long name: something no listing of long names could do.
#include <windows.h>

#include "base/text.h"
#include "elebbs/longname.h"
#include "sys/wide_win32.h"

namespace elebbs {

namespace {

// The search stops handing out entries after this many.
constexpr int kMaxCounted = 33;

}  // namespace

struct DirLongNames::Impl {
  std::string dir;
  std::string found;  // the last answer, which Find's view shows
};

DirLongNames::DirLongNames(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  std::string d(base::TrimSpace(dir));
  while (!d.empty() && (d.back() == '\\' || d.back() == '/')) d.pop_back();
  impl_->dir = std::move(d);
}

DirLongNames::~DirLongNames() = default;

std::string_view DirLongNames::Find(std::string_view shortName, uint32_t size) {
  std::string_view s = base::TrimSpace(shortName);
  if (s.empty() || impl_->dir.empty()) return "";
  std::wstring pattern = sys::win::Widen(impl_->dir + "\\" + std::string(s) + "*");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return "";

  std::wstring choice, only;
  int counted = 0;
  do {
    std::wstring_view name(fd.cFileName);
    if (name == L"." || name == L".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      continue;
    }
    ++counted;
    if (counted == 1) only = name;
    // The header holds a 32-bit size: compare the low half.
    if (size != 0 && fd.nFileSizeLow == size) choice = name;
  } while (counted < kMaxCounted && FindNextFileW(h, &fd));
  FindClose(h);

  if (!choice.empty()) {
    impl_->found = sys::win::Narrow(choice);
  } else if (counted == 1) {
    impl_->found = sys::win::Narrow(only);
  } else {
    return "";
  }
  return impl_->found;
}

}  // namespace elebbs
