// Where the callers' marks live: a directory of the door's own in the
// system directory, one directory per caller named by their user record
// number, and in it one file per node the caller has used:
//
//   <system directory>\brovex.mrk\<user record>\node<N>.mrk
//
// A mark file is text, one line per area: "<area> <seconds since 1970>",
// after a first line "brovex marks 1". The caller's marks are the latest of
// every file in their directory.
//
// One file per node makes the same caller on two nodes at once safe
// without locks: each door writes only its own node's file, and always the
// merge of everything on disk with what it adds, so no file ever moves
// back and no door can undo another's marks. Each file is written whole
// beside its name and renamed over it, so a door killed while writing
// leaves the old marks whole.
//
// No door marks past the time of its visit, so a mark later than now is
// damage (a clock that was wrong, an edited file): the visit reads it as
// now, and the next save writes it back so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "elebbs/newfiles.h"

namespace elebbs {

inline constexpr std::string_view kMarksDirName = "brovex.mrk";

// <sysPath>\brovex.mrk
std::string MarksRoot(const std::string& sysPath);
// The caller's directory.
std::string CallerMarksDir(const std::string& sysPath, int32_t userRec);

std::string FormatMarks(const Marks& m);
// The lines that read as marks; anything else in the file is passed over.
Marks ParseMarks(std::string_view text);

// The caller's marks as every node's file has them; none when there are
// none (or no user record number to find them by).
Marks LoadMarks(const std::string& sysPath, int32_t userRec);
// Merges add with what is on disk and writes the node's file. Nothing is
// written for a caller without a user record number or when add is empty.
base::Status SaveMarks(const std::string& sysPath, int32_t userRec, int32_t node, const Marks& add);

// For the sysop's check: the number of node files and areas marked.
struct MarksSummary {
  std::string dir;
  int files = 0;
  size_t areas = 0;
};
MarksSummary SummariseMarks(const std::string& sysPath, int32_t userRec);

}  // namespace elebbs
