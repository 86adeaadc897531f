// FILE_APPEND_DATA without FILE_WRITE_DATA makes every write go to the end
// of the file as one step, the Windows counterpart of O_APPEND; the file is
// shared for writing so other nodes can hold it open at the same moment.
#include <windows.h>

#include <algorithm>

#include "sys/append.h"
#include "sys/wide_win32.h"

namespace sys {

base::Status AppendLine(const std::string& path, std::string_view line) {
  std::string data(line);
  data += "\r\n";
  HANDLE h = CreateFileW(win::Widen(path).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return base::Fail(win::PathError("open", path, GetLastError()));
  base::Status s;
  size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD n = 0;
    BOOL ok = ::WriteFile(h, data.data() + done, chunk, &n, nullptr);
    if (!ok || n == 0) {
      s = base::Fail(win::PathError("write", path, ok ? ERROR_WRITE_FAULT : GetLastError()));
      break;
    }
    done += n;
  }
  if (!CloseHandle(h) && s) s = base::Fail(win::PathError("close", path, GetLastError()));
  return s;
}

}  // namespace sys
