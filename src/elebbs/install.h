// The BBS installation as start-up finds it, once: the system directory,
// the file base, FILES.RA and FGROUPS.RA, each with where it came from.
// Every reader of the BBS's data files is handed this value; nothing after
// start-up reads CONFIG.RA or looks for a data file again.
//
// EleBBS's CONFIG.RA and CONFIG.ELE are not parsed field by field (their
// layouts differ between versions); instead every string in them that looks
// like a path is harvested and the candidates are scored by what is on
// disk, so the file base is found wherever the sysop put it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// One place the system directory is looked for, and what offered it.
struct SysPathCandidate {
  std::string path;
  std::string source;  // "explicit", "RA", "RABBS", "ELE", "ELEBBS", "node", "node parent",
                       // "node grandparent", "executable", "working directory"
};

// The system directory and the reasons for it.
struct SysPathChoice {
  std::string path;                     // never empty, in the spelling in which it was found
  bool found = false;                   // a candidate (or its parent) holds CONFIG.RA or FILES.RA
  bool viaParent = false;               // it was the parent of the candidate
  SysPathCandidate from;                // the candidate that gave path; empty source for "."
  std::vector<SysPathCandidate> tried;  // every candidate, in order
};

struct Installation {
  SysPathChoice Sys;
  // The file base directory, ending in "\"; FileBaseFrom names what gave
  // it: "CONFIG.RA", "CONFIG.ELE" (as spelled on disk), or "default" when
  // no configured path held a database.
  std::string FileBase;
  std::string FileBaseFrom;
  bool FileBaseHasHdr = false;  // its hdr directory holds an fdb*.hdr (lower case)
  // Full paths, "" when not found.
  std::string FilesRA, FGroupsRA;

  const std::string& SysPath() const { return Sys.path; }
};

// explicitPath: -sys or the syspath setting; then the environment, the node
// directory and its parents, exeDir and the working directory are tried.
Installation FindInstallation(const std::string& explicitPath, const std::string& nodePath,
                              const std::string& exeDir);

// Trimmed, "/" turned into "\", and one "\" appended unless empty or present.
std::string forceBack(std::string_view path);
// An absolute path: a drive letter and ":", a UNC "\\", or a leading "/".
bool looksLikePath(std::string_view s);

}  // namespace elebbs
