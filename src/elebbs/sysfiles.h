// Finding the EleBBS system directory, the one that holds CONFIG.RA and
// FILES.RA, and the small predicates every BBS file lookup uses. BBS files
// may be stored in either letter case, so lookups pass both spellings, the
// lower-case one first.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// An existing entry that is not a directory (links followed).
bool fileExists(const std::string& path);
bool dirExists(const std::string& path);
// The joined path of the first name in dir for which fileExists holds, or "".
std::string FindFile(const std::string& dir, std::initializer_list<std::string_view> names);
// dir holds config.ra/CONFIG.RA or files.ra/FILES.RA.
bool hasRAConfig(const std::string& dir);
// The system directory, never empty, in the spelling in which it was found.
std::string FindSysPath(const std::string& explicitPath, const std::string& nodePath,
                        const std::string& exeDir);

// One place the system directory is looked for, and what offered it.
struct SysPathCandidate {
  std::string path;
  std::string source;  // "explicit", "RA", "RABBS", "ELE", "ELEBBS", "node", "node parent",
                       // "node grandparent", "executable", "working directory"
};
// FindSysPath's answer with the reasons for it, for a sysop's self-check.
struct SysPathChoice {
  std::string path;  // what FindSysPath returns
  bool found = false;      // a candidate (or its parent) holds CONFIG.RA or FILES.RA
  bool viaParent = false;  // it was the parent of the candidate
  SysPathCandidate from;   // the candidate that gave path; empty source for "."
  std::vector<SysPathCandidate> tried;  // every candidate, in order
};
SysPathChoice LocateSysPath(const std::string& explicitPath, const std::string& nodePath,
                            const std::string& exeDir);

}  // namespace elebbs
