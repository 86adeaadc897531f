#include "door.h"

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/link.h"
#include "comm/stream.h"
#include "door32/door32.h"
#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/doorlog.h"
#include "elebbs/filedb.h"
#include "elebbs/ini.h"
#include "elebbs/marks.h"
#include "elebbs/newfiles.h"
#include "elebbs/session.h"
#include "elebbs/sysfiles.h"
#include "elebbs/taglist.h"
#include "startup.h"
#include "sys/fs.h"
#include "sys/signals.h"
#include "ui/app.h"
#include "ui/screens.h"
#include "ui/visit.h"

namespace door {

namespace {

void errLine(const std::string& s) { comm::SysopText(s); }

struct OpenedStream {
  std::unique_ptr<comm::Stream> stream;
  std::function<void()> close;
  // Only the socket carries telnet commands (and doubles 255 on output);
  // the caller on standard input and output and the console do not.
  comm::Telnet telnet = comm::Telnet::No;
};

// The stream over the link start-up chose: the console, the caller on
// standard input and output, or the inherited socket. Failures come as the
// sysop reads them ("socket: ...").
base::Result<OpenedStream> openStream(const door32::Drop& drop, door32::Link link) {
  if (link != door32::Link::Socket) {
    OpenedStream o;
    if (link == door32::Link::Console) {
      o.stream = comm::LocalStdio();
    } else {
      auto s = comm::CallerStdio();
      if (!s) return base::Fail(noSocketMessage(drop));
      o.stream = std::move(*s);
    }
    comm::Stream* s = o.stream.get();
    o.close = [s] { (void)s->Close(); };
    return o;
  }
  auto s = comm::FromDoorHandle(drop.Handle);
  if (!s) return base::Fail(base::Wrap("socket", s.error()));
  comm::HideConsole();
  OpenedStream o;
  o.stream = std::move(*s);
  // The socket belongs to the BBS, which takes the caller back: never close it.
  o.close = [] {};
  o.telnet = comm::Telnet::Yes;
  return o;
}

// Shows a start-up failure to the caller, waits for a key, returns 1.
int doorError(const door32::Drop& drop, door32::Link link, const std::string& message) {
  auto o = openStream(drop, link);
  if (!o) {
    errLine(message + "\n");
    return 1;
  }
  (void)o->stream->Write("\r\n" + message + "\r\nPress a key to return...\r\n");
  // Any event ends the wait: a key, an error, or the caller hanging up.
  char any = 0;
  (void)o->stream->Read(&any, 1);
  o->close();
  return 1;
}

}  // namespace

int run(Startup& st, const elebbs::Settings& settings, bool startNew) {
  const bool local = st.local;
  const door32::Drop& drop = st.drop.drop;
  elebbs::DoorLog log = elebbs::OpenDoorLog(settings, drop.NodePath, drop.Node);
  if (st.drop.stop) {
    std::string why = st.drop.notFound.empty() ? st.drop.unreadable : st.drop.notFound;
    log.Failed("door32.sys: " + why);
    errLine("door32.sys: " + sys::Native(why) + "\n");
    return 1;
  }
  const std::string& sysPath = st.install.SysPath();
  const elebbs::Session& session = st.session;
  if (st.outcome != AreaOutcome::Opens) {
    std::string msg = st.AreaFailure();
    // The sysop log has always left out an area closed to the caller.
    if (st.outcome != AreaOutcome::NotListed) log.Failed(msg);
    if (!local) {
      // The caller hears what failed, not where: the BBS's directories are
      // the sysop's business, and the log has them.
      return doorError(drop, st.link,
                       st.outcome == AreaOutcome::LoadFailed
                           ? "file area " + std::to_string(session.Area) + " could not be opened"
                           : msg);
    }
    errLine(msg + "\n");
    if (st.outcome == AreaOutcome::NoArea) {
      errLine("sys=" + sys::Native(sysPath) + " node=" + sys::Native(drop.NodePath) + "\n");
    } else if (st.outcome == AreaOutcome::LoadFailed) {
      errLine("sys=" + sys::Native(sysPath) + " node=" + sys::Native(drop.NodePath) +
              " area-src=" + session.AreaSrc + " group-src=" + session.GroupSrc +
              " group=" + std::to_string(session.Group) + "\n");
    }
    return 1;
  }
  std::unique_ptr<elebbs::LoadedArea> area = std::move(st.area);
  if (!st.mayDownload) {
    for (auto& e : area->Entries) e.NoDownload = true;
  }
  area->Group = st.group;

  // 13. The node's tag list; a damaged one is not a reason to refuse the caller.
  elebbs::RemoveStaleTagTemporaries(drop.NodePath);
  auto tags = elebbs::LoadTagList(drop.NodePath);

  // 14. The caller link.
  auto opened = openStream(drop, st.link);
  if (!opened) {
    log.Failed(opened.error().Text());
    errLine(opened.error().Text() + "\n");
    return 1;
  }

  // Told to stop from now on, the door ends a running viewer, gives the
  // console its mode back and the caller a visible cursor before it exits.
  door32::Link link = st.link;
  bool onSocket = link == door32::Link::Socket;
  const bool console = link == door32::Link::Console;
  // A caller's terminal is asked its size, and may get the mouse; the
  // console's size is read from the console.
  const bool mouse = !console && elebbs::MouseOn(settings);
  sys::CatchStopSignals(
      onSocket ? drop.Handle : 0,
      mouse ? "\x1b[?1000l\x1b[?1006l\x1b[0m\x1b[?25h\r\n" : "\x1b[0m\x1b[?25h\r\n",
      comm::RestoreConsole);

  // 15.-16. The browser.
  log.Start(drop.RealName.empty() ? drop.HandleName : drop.RealName, area->Area.AreaNum,
            area->Area.Name,
            elebbs::LinkText(link == door32::Link::Console, onSocket ? drop.Handle : UINTPTR_MAX));
  comm::Keyboard kbd(opened->telnet);
  ui::Visit visit({
      .install = &st.install,
      .area = area.get(),
      .tags = tags ? std::move(*tags) : std::vector<elebbs::TagRecord>{},
      .nodePath = drop.NodePath,
      .viewCmd = settings.viewCmd,
      .viewTime = elebbs::ViewTime(settings),
      .node = drop.Node,
      .handle = drop.Handle,
      .access = st.access,
      .log = &log,
      .baud = drop.Baud,
      .news = elebbs::NewFiles(elebbs::MakeLastCall(session.LastDate, session.LastDateSrc),
                               elebbs::LoadMarks(sysPath, st.userRec), sys::Now()),
      .startNew = startNew,
  });
  ui::App app({
      .out = opened->stream.get(),
      .kbd = &kbd,
      .log = &log,
      .timeLeft = drop.TimeLeft,
      .emulation = drop.Emulation,
      .rows = st.screenRows,
      .sizeFrom = console ? ui::SizeFrom::Console : ui::SizeFrom::Terminal,
      .mouseAllowed = mouse,
  });
  base::Status ran = ui::Browse(app, visit);
  // However the visit ended (quit, hang-up, a limit, a stop signal), what
  // the caller was shown stays shown. A mark that cannot be saved costs the
  // caller a file shown twice, never the door.
  (void)elebbs::SaveMarks(sysPath, st.userRec, drop.Node, visit.MovedMarks());
  log.End(ran);
  opened->close();
  // Told to stop, the door exits as the signal would have ended it; after
  // a hang-up, as after any caller who left.
  return sys::StopExitCode();
}

}  // namespace door
