// The small predicates every BBS file lookup uses. BBS files may be stored
// in either letter case, so lookups pass both spellings, the lower-case one
// first.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace elebbs {

// An existing entry that is not a directory (links followed).
bool fileExists(const std::string& path);
bool dirExists(const std::string& path);
// The joined path of the first name in dir for which fileExists holds, or "".
std::string FindFile(const std::string& dir, std::initializer_list<std::string_view> names);

}  // namespace elebbs
