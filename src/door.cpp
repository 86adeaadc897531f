#include "door.h"

#include <cstdio>
#include <string>

#include "base/flags.h"
#include "check.h"
#include "comm/keyboard.h"
#include "comm/link.h"
#include "elebbs/areas.h"
#include "elebbs/filedb.h"
#include "elebbs/ini.h"
#include "elebbs/session.h"
#include "elebbs/sysfiles.h"
#include "elebbs/taglist.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"
#include "ui/app.h"

namespace door {

namespace {

void errLine(const std::string& s) {
  std::fputs(s.c_str(), stderr);
  std::fflush(stderr);
}

door32::Drop localDrop(const std::string& wd) {
  door32::Drop d;
  d.Local = true;
  d.NodePath = wd;
  d.HandleName = "Local";
  return d;
}

}  // namespace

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
    // A drop file that cannot be read leaves the caller where the sysop
    // sits: the local console.
    c.unreadable = parsed.error().Text();
    c.drop = localDrop(wd);
  }
  return c;
}

int32_t userRecord(const door32::Drop& drop) {
  if (drop.UserRec >= 1) return drop.UserRec;
  int32_t fromDoorSys = elebbs::ParseDoorSysUserRec(drop.NodePath);
  return fromDoorSys > 0 ? fromDoorSys : drop.UserRec;
}

Result<OpenedStream> openStream(const door32::Drop& drop, bool local, bool /*ws*/) {
  if (local || drop.Local) {
    OpenedStream o;
    o.stream = comm::LocalStdio();
    comm::Stream* s = o.stream.get();
    o.close = [s] { (void)s->Close(); };
    return o;
  }
  auto s = comm::FromDoorHandle(drop.Handle);
  if (!s) return Fail(s.error());
  comm::HideConsole();
  OpenedStream o;
  o.stream = std::move(*s);
  // The socket belongs to the BBS, which takes the caller back: never close it.
  o.close = [] {};
  return o;
}

int doorError(const door32::Drop& drop, bool ws, bool local, const std::string& message) {
  auto o = openStream(drop, local, ws);
  if (!o) {
    errLine(message + "\n");
    return 1;
  }
  (void)o->stream->Write("\r\n" + message + "\r\nPress a key to return...\r\n");
  // Any event ends the wait: a key, an error, or the caller hanging up.
  comm::Keyboard kbd = comm::NewKeyboard(o->stream.get());
  (void)kbd.Next(sys::Duration::zero());
  o->close();
  return 1;
}

int run(const std::vector<std::string>& args) {
  // 1. The executable's directory: settings live beside it.
  std::string exeDir = ".";
  if (auto exe = sys::ExecutablePath()) exeDir = winpath::Parent(*exe);

  // 2. The command line.
  flags::Set fs("brovex");
  fs.Bool("local", false, "use local console instead of inherited socket");
  fs.Bool("ws", false, "treat inherited socket as WebSocket frames (accepted, no effect)");
  fs.String("sys", "", "EleBBS system path (default: %RA%)");
  fs.Bool("check", false,
          "print what the door would do here and why, open nothing for the caller, write "
          "nothing; exit 0 when the caller's area loads, 1 when not");
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  flags::ParseResult pr = fs.Parse(rest);
  if (pr.outcome == flags::Outcome::Help) {
    errLine(fs.Usage());
    return 0;
  }
  if (pr.outcome == flags::Outcome::Error) {
    errLine(pr.error + "\n" + fs.Usage());
    return 2;
  }
  bool local = fs.GetBool("local");
  bool ws = fs.GetBool("ws");
  bool check = fs.GetBool("check");
  std::string sysArg = fs.GetString("sys");

  // 3. Door settings.
  elebbs::Settings settings = elebbs::LoadINI(exeDir);
  if (sysArg.empty()) {
    auto it = settings.values.find("syspath");
    if (it != settings.values.end()) sysArg = it->second;
  }

  if (check) {
    CheckInput in{.exeDir = exeDir,
                  .local = local,
                  .sysArg = sysArg,
                  .sysFromFlag = !fs.GetString("sys").empty(),
                  .settingsPath = elebbs::FindINI(exeDir),
                  .settings = settings};
    std::string report;
    int code = Check(in, report);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return code;
  }

  // 4.-6. The drop file, or the local stand-in for it.
  DropChoice dc = chooseDrop(local);
  if (dc.stop) {
    errLine("door32.sys: " + dc.notFound + "\n");
    return 1;
  }
  door32::Drop drop = dc.drop;

  // 7. The EleBBS system directory.
  std::string sysPath = elebbs::FindSysPath(sysArg, drop.NodePath, exeDir);

  // 8. The caller's user record number.
  int32_t userRec = userRecord(drop);

  // 9.-10. The caller's current file area.
  elebbs::Session session =
      elebbs::ResolveSession(drop.NodePath, sysPath, drop.RealName, drop.HandleName, userRec);
  if (session.Area == 0) {
    std::string msg = "could not read current file area from EXITINFO.BBS or USERS.BBS";
    if (local) {
      errLine(msg + "\n");
      errLine("sys=" + sys::Native(sysPath) + " node=" + sys::Native(drop.NodePath) + "\n");
      return 1;
    }
    return doorError(drop, ws, false, msg);
  }

  // 11. Load it.
  auto ctx = elebbs::LoadArea(sysPath, drop.NodePath, session.Area);
  if (!ctx) {
    std::string msg = "file area " + std::to_string(session.Area) + ": " + ctx.error().Text();
    if (local) {
      errLine(msg + "\n");
      errLine("sys=" + sys::Native(sysPath) + " node=" + sys::Native(drop.NodePath) +
              " area-src=" + session.AreaSrc +
              " group-src=" + session.GroupSrc + " group=" + std::to_string(session.Group) +
              "\n");
      return 1;
    }
    return doorError(drop, ws, false, msg);
  }

  // 12. The caller's group wins over the area's own when it is known.
  if (session.Group != 0) {
    bool groupFound = false;
    elebbs::Group g = elebbs::LookupGroup(sysPath, session.Group, groupFound);
    if (groupFound) (*ctx)->Group = g;
  }

  // 13. The node's tag list; a damaged one is not a reason to refuse the caller.
  auto tags = elebbs::LoadTagList(drop.NodePath);

  // 14. The caller link.
  auto opened = openStream(drop, local, ws);
  if (!opened) {
    errLine("socket: " + opened.error().Text() + "\n");
    return 1;
  }

  // 15.-16. The browser.
  comm::Keyboard kbd = comm::NewKeyboard(opened->stream.get());
  ui::App app;
  app.out = opened->stream.get();
  app.kbd = &kbd;
  app.ctx = ctx->get();
  if (tags) app.tags = std::move(*tags);
  app.viewCmd = settings.viewCmd;
  app.nodePath = drop.NodePath;
  app.node = drop.Node;
  app.handle = drop.Handle;
  app.security = drop.Security;
  app.timeLeft = drop.TimeLeft;
  (void)ui::Run(app);
  opened->close();
  return 0;
}

}  // namespace door
