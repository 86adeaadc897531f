// Glob matching on names, byte for byte: "*" matches any run of bytes, "?"
// one byte, "[...]" one byte of a set or range ("[!...]" or "[^...]"
// negates). Every other byte must be equal, so letter case matters.
#pragma once

#include <string_view>

namespace sys {

bool GlobMatch(std::string_view pattern, std::string_view name);

}  // namespace sys
