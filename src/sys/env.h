// Process environment: variables, working directory, the program's own path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sys {

// The variable's value; empty when unset.
std::string Getenv(const std::string& name);
// Sets or removes a variable of this process (and of the children it
// starts). The door itself only reads its environment; tests set it.
base::Status Setenv(const std::string& name, const std::string& value);
base::Status Unsetenv(const std::string& name);
// The program's arguments, the program name first, in UTF-8. On Windows
// they come from the wide command line: argv holds them in the ANSI code
// page, which loses every character outside it.
std::vector<std::string> Args(int argc, char** argv);
// The current working directory in the door's backslash form.
base::Result<std::string> Getwd();
// The absolute path of the running executable in the door's backslash form.
base::Result<std::string> ExecutablePath();
// The file name of the program called name on this platform: name itself
// on POSIX, with ".exe" on Windows.
std::string ProgramFile(std::string_view name);

}  // namespace sys
