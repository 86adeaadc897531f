// The installation's data directories. EleBBS's CONFIG.RA and CONFIG.ELE
// are not parsed field by field (their layouts differ between versions);
// instead every string in them that looks like a path is harvested and the
// candidates are scored by what is on disk, so the file base is found
// wherever the sysop put it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace elebbs {

// Trimmed, "/" turned into "\", and one "\" appended unless empty or present.
std::string forceBack(std::string_view path);
// An absolute path: a drive letter and ":", a UNC "\\", or a leading "/".
bool looksLikePath(std::string_view s);
// Every byte printable ASCII (32..126).
bool printablePath(std::string_view bytes);
// dir holds a name matching "fdb*.hdr" (lower case, byte for byte).
bool hasFDBHdr(const std::string& dir);
int scoreFileBase(const std::string& dir);
// The path-like strings of a configuration file, in the order found.
std::vector<std::string> extractPaths(std::string_view content);
// The file base directory and the system directory, both in forceBack form.
std::pair<std::string, std::string> ResolvePaths(const std::string& sysPath);
std::string ReadFileBasePath(const std::string& sysPath);
// The full path of the first of names found in the installation's data
// directories (the file base first), or "".
std::string findRAFile(const std::string& sysPath, std::initializer_list<std::string_view> names);

}  // namespace elebbs
