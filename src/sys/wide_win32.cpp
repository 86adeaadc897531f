/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into errors. Both
 * conversions call the system twice, once to measure and once to fill a string of that size.
 * CodeError brings the system's wide message back through Narrow. PathError puts the operation and
 * path in front of either that message or the shared not-found error, as IsNotExist decides.
 */
#include "sys/wide_win32.h"

#include <windows.h>

#include "sys/fs.h"

namespace sys::win {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The length is passed explicitly, so the view needs no terminating zero and n counts none.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

base::Error CodeError(unsigned long code) {
  wchar_t* buf = nullptr;
  // Inserts are ignored because no arguments are passed for a message's %1 placeholders.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf) text = Narrow(std::wstring_view(buf, n));
  // The system allocated buf; it is freed only after Narrow has copied the text.
  if (buf) LocalFree(buf);
  // The system's sentences end in ".\r\n"; inside "context: cause" chains
  // they read better without.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.'))
    text.pop_back();
  if (text.empty()) text = "winapi error #" + std::to_string(code);
  return base::SysError(std::move(text), static_cast<int>(code));
}

bool IsNotExist(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

base::Error PathError(const char* op, const std::string& path, unsigned long code) {
  // Messages reach the sysop, who knows the path by its native spelling.
  std::string ctx = std::string(op) + " " + Native(path);
  // The various absence codes become one error here, without the system's text or number.
  if (IsNotExist(code)) return base::Wrap(ctx, ErrNotExist());
  return base::Wrap(ctx, CodeError(code));
}

}  // namespace sys::win
