// Who may see and who may take the files of an area: the host's own rules,
// applied by the door because the host never checks area access again
// when it sends the tagged files. An area is listed to a caller whose
// security reaches its ListSecurity, whose flags hold every ListFlags flag
// and none of ListNotFlags, and whose age reaches its minimum age; a file
// may be tagged (downloaded) only from an area whose Security, Flags and
// NotFlags the caller meets.
//
// Flags are four sets, A to D, of eight: flag n (1-8) of a set is bit n-1
// of that set's byte, in the user record and in FILES.RA alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "elebbs/areas.h"

namespace elebbs {

struct Access {
  // From door32.sys. 0 or less is the lowest level there is, not "no
  // restriction".
  int32_t Security = 0;
  // From the caller's user record; none when no record could be read.
  FlagSets Flags{};
  // Whole years; -1 when the record's birth date does not read as a date.
  int Age = -1;
  // The sysop at the console without a drop file: no rule applies.
  bool Unrestricted = false;

  Access() = default;
  // A caller of this security level with no flags and no known age (tools
  // and tests that care for the level alone). Explicit: a bare number
  // passed where a caller is wanted is more likely an area or a count.
  explicit Access(int32_t security) : Security(security) {}
};

// Every flag of need is set in have, and no flag of forbid.
bool FlagsAllow(const FlagSets& have, const FlagSets& need, const FlagSets& forbid);
// The area shows in the area list and in group and all-groups searches.
bool MayList(const FilesArea& a, const Access& caller);
// A file of the area may be tagged.
bool MayDownload(const FilesArea& a, const Access& caller);

// The age in whole years, on the given local date, of someone born on the
// date a user record holds ("MM-DD-YY"; "/" or "." also separate). The
// century is the one that makes the age 0 to 99. -1 when the text is not
// such a date, or lies after the given date.
int AgeOn(std::string_view birthDate, int year, int month, int day);

}  // namespace elebbs
