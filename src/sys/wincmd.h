// Windows command lines as text: which command interpreter a hand-over
// starts, and the command line a captured viewer run gives cmd.exe. Pure
// text, so both platforms test it.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// The ComSpec value when set; else the system root (C:\Windows when that
// is unset too) followed by \System32\cmd.exe.
std::string CommandInterpreter(std::string_view comSpec, std::string_view systemRoot);

// The process command line that has cmd.exe run commandLine exactly as
// written: cmd.exe /S /C "<commandLine>". With /S the interpreter drops the
// first and the last double quote and keeps everything between, so a
// command that quotes its own program path ("C:\Program Files\...") runs
// as typed. Escaping the command as one argument would not do: cmd.exe
// reads backslashes before a quote literally.
std::string CaptureCommandLine(std::string_view commandLine);

}  // namespace sys
