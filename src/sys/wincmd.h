// Windows command lines as text: which command interpreter a hand-over
// starts, and how arguments are joined into one command line so that the
// system's splitting (CommandLineToArgvW, the C runtime) gives them back.
// Pure text, so both platforms test it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sys {

// The ComSpec value when set; else the system root (C:\Windows when that
// is unset too) followed by \System32\cmd.exe.
std::string CommandInterpreter(std::string_view comSpec, std::string_view systemRoot);

// One argument as the common convention quotes it: enclosed in double
// quotes when it holds a space or a tab (or is empty); a double quote
// inside gets a backslash; backslashes just before a double quote, or
// before the closing quote, are doubled. Other backslashes stay as they are.
std::string QuoteArg(std::string_view arg);
// The quoted arguments joined by single spaces.
std::string JoinArgs(std::initializer_list<std::string_view> args);

}  // namespace sys
