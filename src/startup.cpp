#include "startup.h"

#include <algorithm>
#include <utility>

#include "comm/link.h"
#include "sys/clock.h"
#include "sys/localtime.h"
#include "sys/winpath.h"
#include "ui/painter.h"

namespace door {

namespace {

// The start-up failure for a caller whose own area is not listed to them.
constexpr const char* kNoAccess = "no access to this area";

door32::Drop localDrop(const std::string& wd) {
  door32::Drop d;
  d.Local = true;
  d.NodePath = wd;
  d.HandleName = "Local";
  return d;
}

DropChoice chooseDrop(bool local) {
  DropChoice c;
  std::string wd = door32::WorkingDir();
  auto found = door32::Find();
  if (!found) {
    c.notFound = found.error().Text();
    c.stop = !local;
    c.drop = localDrop(wd);
  } else if (auto parsed = door32::Parse(*found)) {
    c.drop = *parsed;
    c.drop.NodePath = wd;
    if (local) c.drop.Local = true;
  } else {
    // A drop file that cannot be read says nothing about where the caller
    // is; guessing the local console would leave a remote caller looking
    // at nothing. Only -local carries on, as without a drop file.
    c.unreadable = parsed.error().Text();
    c.stop = !local;
    c.drop = localDrop(wd);
  }
  return c;
}

// What the caller may list and download: door32.sys's security level, the
// flags and age of the user record the session found; no restriction only
// for the sysop at the console (-local) without a drop file.
elebbs::Access callerAccess(const DropChoice& dc, bool local, const elebbs::Session& s) {
  elebbs::Access a;
  // Only the sysop at the console with no drop file stands for no caller.
  a.Unrestricted = local && (!dc.notFound.empty() || !dc.unreadable.empty());
  a.Security = dc.drop.Security;
  a.Flags = s.Flags;
  sys::CivilTime today = sys::Local(sys::Now());
  a.Age = elebbs::AgeOn(s.BirthDate, today.year, today.month, today.day);
  return a;
}

// door32.sys's user record number, else DOOR.SYS's when that names one.
int32_t userRecord(const door32::Drop& drop) {
  if (drop.UserRec >= 1) return drop.UserRec;
  int32_t fromDoorSys = elebbs::ParseDoorSysUserRec(drop.NodePath);
  return fromDoorSys > 0 ? fromDoorSys : drop.UserRec;
}

// The console under -local, else the link the drop names.
door32::Link linkFor(const door32::Drop& drop, bool local) {
  return local ? door32::Link::Console : door32::LinkOf(drop);
}

}  // namespace

std::string noSocketMessage(const door32::Drop& drop) {
  return "door32.sys: comm type " + std::to_string(drop.CommType) +
         " says the caller is remote, but handle " +
         (drop.HandleText.empty() ? std::string("(none)") : drop.HandleText) +
         " on line 2 names no socket: the BBS must pass the caller's socket handle";
}

std::string Startup::AreaFailure() const {
  switch (outcome) {
    case AreaOutcome::NoArea:
      return "could not read current file area from EXITINFO.BBS or USERS.BBS";
    case AreaOutcome::LoadFailed:
      return "file area " + std::to_string(session.Area) + ": " + loadError;
    case AreaOutcome::NotListed:
      return "file area " + std::to_string(area->Area.AreaNum) + ": " + kNoAccess;
    case AreaOutcome::Opens:
      break;
  }
  return "";
}

Startup Resolve(bool local, const std::string& sysArg, const std::string& exeDir, bool pastStop) {
  Startup s;
  s.local = local;
  s.drop = chooseDrop(local);
  const door32::Drop& d = s.drop.drop;

  s.linkFromLocal = local;
  s.link = linkFor(d, local);
  if (s.link == door32::Link::Stdio && !comm::HasCallerStdio()) s.linkFailure = noSocketMessage(d);
  if (s.drop.stop && !pastStop) return s;

  s.install = elebbs::FindInstallation(sysArg, d.NodePath, exeDir);
  const elebbs::Installation& in = s.install;

  s.userRec = userRecord(d);
  if (s.userRec >= 1) s.userRecFrom = s.userRec == d.UserRec ? "door32.sys" : "DOOR.SYS";

  s.session = elebbs::ResolveSession(d.NodePath, in, d.RealName, d.HandleName, s.userRec);
  s.access = callerAccess(s.drop, local, s.session);
  s.screenRows = std::clamp<int>(s.session.ScreenLength, ui::kMinRows, ui::kMaxRows);
  if (s.session.Area == 0) {
    s.outcome = AreaOutcome::NoArea;
    return s;
  }

  auto loaded = elebbs::LoadArea(in, s.session.Area);
  if (!loaded) {
    s.outcome = AreaOutcome::LoadFailed;
    s.loadError = loaded.error().Text();
    return s;
  }
  s.area = std::make_unique<elebbs::LoadedArea>(std::move(*loaded));
  const elebbs::FilesArea& a = s.area->Area;
  s.outcome = elebbs::MayList(a, s.access) ? AreaOutcome::Opens : AreaOutcome::NotListed;
  s.mayDownload = elebbs::MayDownload(a, s.access);

  s.database = elebbs::FindDatabase(in, a.AreaNum).hdr;

  // The caller's group wins over the area's own when it is known.
  s.group = s.area->Group;
  if (s.session.Group != 0) {
    bool found = false;
    elebbs::Group g = elebbs::FindGroup(in, s.session.Group, found);
    if (found) {
      s.group = std::move(g);
    } else {
      s.callerGroupMissing = true;
    }
  }
  return s;
}

}  // namespace door
