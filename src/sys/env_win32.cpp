// The process environment on Windows, through the wide-character API so
// that paths and names outside the ANSI code page survive.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <stdlib.h>

#include "sys/env.h"
#include "sys/wide_win32.h"

namespace sys {

using win::Narrow;
using win::Widen;

std::string Getenv(const std::string& name) {
  std::wstring wname = Widen(name);
  std::wstring buf(256, L'\0');
  for (;;) {
    SetLastError(0);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(n);  // n counts the terminating zero when the buffer was short
  }
}

base::Status Setenv(const std::string& name, const std::string& value) {
  std::wstring wname = Widen(name), wvalue = Widen(value);
  if (!SetEnvironmentVariableW(wname.c_str(), wvalue.c_str())) {
    return base::Fail(base::Wrap("setenv " + name, win::CodeError(GetLastError())));
  }
  // The C runtime keeps a copy of its own for getenv; keep it in step.
  (void)_wputenv_s(wname.c_str(), wvalue.c_str());
  return {};
}

base::Status Unsetenv(const std::string& name) {
  std::wstring wname = Widen(name);
  if (!SetEnvironmentVariableW(wname.c_str(), nullptr) &&
      GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    return base::Fail(base::Wrap("unsetenv " + name, win::CodeError(GetLastError())));
  }
  (void)_wputenv_s(wname.c_str(), L"");
  return {};
}

std::vector<std::string> Args(int argc, char** argv) {
  int n = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wargv) return {argv, argv + argc};
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(Narrow(wargv[i]));
  LocalFree(wargv);
  return out;
}

base::Result<std::string> Getwd() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return base::Fail(win::CodeError(GetLastError()));
  std::wstring buf(n, L'\0');
  n = GetCurrentDirectoryW(n, buf.data());
  if (n == 0) return base::Fail(win::CodeError(GetLastError()));
  buf.resize(n);
  return Narrow(buf);
}

base::Result<std::string> ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return base::Fail(win::CodeError(GetLastError()));
    // A full buffer means the name was cut short.
    if (n < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramFile(std::string_view name) { return std::string(name) + ".exe"; }

}  // namespace sys
