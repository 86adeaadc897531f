// Appending to a file that other processes append to at the same time: the
// sysop's log, which every node of a BBS may share. Each call opens the file
// in append mode, writes its bytes in one system call and closes it again,
// so lines from different nodes land whole, one after another, and a log
// the sysop moves aside is simply started afresh by the next line.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace sys {

// Creates path when it does not exist (permissions rw for everyone, less
// the umask) and adds line at its end with the platform's line end (LF, or
// CR LF on Windows, where the sysop reads it with Windows tools).
base::Status AppendLine(const std::string& path, std::string_view line);

}  // namespace sys
