#include "startup.h"

#include <algorithm>
#include <utility>

#include "comm/link.h"
#include "ui/painter.h"

namespace door {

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
