// Process environment: variables, working directory, the program's own path.
#pragma once

#include <string>

#include "base/error.h"

namespace sys {

// The variable's value; empty when unset.
std::string Getenv(const std::string& name);
// The current working directory in the door's backslash form.
Result<std::string> Getwd();
// The absolute path of the running executable in the door's backslash form.
Result<std::string> ExecutablePath();

}  // namespace sys
