// Between the door's UTF-8 text and the wide-character Windows API, and the
// one place a Windows error code becomes an Error. Used by every *_win32.cpp.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace sys::win {

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view wide);
// The system's message for a GetLastError or WSAGetLastError code, keeping
// the code; "winapi error #N" when the system has no text for it.
base::Error CodeError(unsigned long code);
// Whether a GetLastError code means the file or a directory on its path
// does not exist.
bool IsNotExist(unsigned long code);
// "<op> <path>: <reason>"; absence wraps ErrNotExist() so callers can tell
// it apart.
base::Error PathError(const char* op, const std::string& path, unsigned long code);

}  // namespace sys::win
