// Start-up's decisions, worked out once: which drop file and link, which
// system directory and file base, which caller, area and group, and what the
// caller may do there. The door acts on them and -check writes them out, so
// the sysop's check cannot drift from what the door does. Resolving only
// reads files; it opens nothing for the caller and writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "door32/door32.h"
#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/filedb.h"
#include "elebbs/session.h"
#include "elebbs/install.h"

namespace door {

// The drop start-up settles on (door32.sys, or the local stand-in for it)
// and how it came to be.
struct DropChoice {
  door32::Drop drop;
  std::string notFound;    // Find's error text when there is no door32.sys
  std::string unreadable;  // Parse's error text when it could not be read
  bool stop = false;       // no usable door32.sys and no -local: start-up ends here
};

// How far the caller's area got.
enum class AreaOutcome {
  NoArea,      // neither EXITINFO.BBS nor USERS.BBS names one
  LoadFailed,  // FILES.RA or the area's database could not be read
  NotListed,   // loaded, but closed to this caller
  Opens,
};

struct Startup {
  bool local = false;  // -local was given

  // The drop file, or the local stand-in for it. drop.stop: no usable
  // door32.sys and no -local, so the door goes no further; the rest is
  // resolved (as with -local) only when asked to look past it.
  DropChoice drop;

  // The caller link: the console under -local, else what the drop names.
  door32::Link link = door32::Link::Console;
  bool linkFromLocal = false;  // -local chose the console
  // The failure opening the link is known to give before it is tried
  // (comm type says remote, no socket, and no caller on standard input and
  // output); "" otherwise.
  std::string linkFailure;

  // The system directory, the file base and the data files, which every
  // reader is handed from here on.
  elebbs::Installation install;

  int32_t userRec = 0;      // below 1: the caller is looked for by name
  std::string userRecFrom;  // "door32.sys" or "DOOR.SYS"; "" without a number

  elebbs::Session session;  // the caller's area and group, and where each came from
  elebbs::Access access;
  // The rows the first frame is drawn with until the terminal tells its
  // size: the screen length the caller gave the BBS, at least 24.
  int screenRows = 24;

  AreaOutcome outcome = AreaOutcome::NoArea;
  std::string loadError;  // LoadArea's error text, for LoadFailed
  // The caller's area as loaded (LoadFailed and NoArea leave it null).
  std::unique_ptr<elebbs::LoadedArea> area;
  bool mayDownload = false;
  std::string database;  // the header file the area was read from
  // The group shown over the area: the caller's when FGROUPS.RA has it,
  // else the area's own. callerGroupMissing: the caller named a group that
  // FGROUPS.RA does not hold.
  elebbs::Group group;
  bool callerGroupMissing = false;

  // The start-up failure the caller is shown for the area, "" for Opens.
  std::string AreaFailure() const;
};

// sysArg: -sys, else the syspath setting. exeDir: the executable's
// directory, the last place the system directory is looked for. Unless
// pastStop, resolving ends at a drop file that stops the door: the door
// reads nothing more before it exits.
Startup Resolve(bool local, const std::string& sysArg, const std::string& exeDir, bool pastStop);

// "door32.sys: comm type N says the caller is remote, but handle H ...",
// where the platform has no caller on standard input and output.
std::string noSocketMessage(const door32::Drop& drop);

}  // namespace door
