/*
 * Formats the events of a caller's visit as single lines and appends them to the sysop's log. The
 * event methods build their text from plain, quoted and area, then hand it to write, which adds
 * the time and node and does nothing when the log is off. The end is logged in two steps: Ending
 * or NoInput stores a reason, and End later turns it into the one closing line, so the reason has
 * to be noted before End runs.
 */
#include "elebbs/doorlog.h"

#include <cstdio>

#include "sys/append.h"
#include "sys/localtime.h"
#include "sys/signals.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

// Names come from the file base and the drop file, which other programs
// wrote; a control byte in one must not split or garble a line.
std::string plain(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // The cast matters where char is signed: bytes from 128 up would be negative there and turn
    // into question marks.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return out;
}

std::string quoted(std::string_view s) { return "\"" + plain(s) + "\""; }

std::string area(uint16_t num, std::string_view name) {
  std::string a = "area " + std::to_string(num);
  if (!name.empty()) a += " " + quoted(name);
  return a;
}

std::string stamp(sys::Time t) {
  sys::CivilTime c = sys::Local(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return buf;
}

// A volume name alone is enough, with or without a separator after it; a leading separator also
// counts.
bool absolute(std::string_view p) {
  return !sys::winpath::VolumeName(p).empty() || (!p.empty() && sys::winpath::IsSep(p[0]));
}

}  // namespace

// A stop is tested first, and sys::StopWasHangUp then tells a hang-up from another signal.
EndReason ReasonForNoInput(const base::Error& readError) {
  if (base::Is(readError, base::ErrStopped())) {
    return sys::StopWasHangUp() ? EndReason::HangUp : EndReason::Signal;
  }
  if (base::Is(readError, base::ErrDeadline())) return EndReason::IdleLimit;
  if (base::Is(readError, base::ErrEOF())) return EndReason::HangUp;
  return EndReason::Error;
}

std::string LinkText(bool local, uintptr_t handle) {
  if (local || handle == 0) return "local console";
  // door32.sys's -1, the Linux host's way of saying the caller is on the
  // door's own standard input and output.
  if (handle == UINTPTR_MAX) return "standard input/output";
  return "socket " + std::to_string(static_cast<uint64_t>(handle));
}

DoorLog::DoorLog(std::string_view path, const std::string& nodePath, int32_t node,
                 std::function<sys::Time()> now)
    : node_(node), now_(std::move(now)) {
  // An empty path_ is what On() reads as off, so it must not be joined to nodePath.
  if (path.empty()) return;
  path_ = absolute(path) ? std::string(path) : sys::winpath::Join(nodePath, path);
}

void DoorLog::write(std::string_view event) {
  if (!On()) return;
  // Calling an empty std::function would throw, so without a clock of its own the log uses
  // sys::Now.
  std::string line = stamp(now_ ? now_() : sys::Now()) + " node " + std::to_string(node_) + " " +
                     std::string(event);
  // A line that cannot be written is dropped: the log never stops the door.
  (void)sys::AppendLine(path_, line);
}

void DoorLog::Start(std::string_view caller, uint16_t areaNum, std::string_view areaName,
                    std::string_view link) {
  write("start: caller " + plain(caller) + ", " + area(areaNum, areaName) + ", link " +
        plain(link));
}

void DoorLog::Tag(bool tagged, std::string_view file, uint16_t areaNum, std::string_view areaName) {
  write(std::string(tagged ? "tag: " : "untag: ") + plain(file) + ", " + area(areaNum, areaName));
}

void DoorLog::TagsCleared(size_t count) {
  write("tags cleared: " + std::to_string(count) + (count == 1 ? " file" : " files"));
}

void DoorLog::Search(std::string_view kind, std::string_view text, std::string_view scope,
                     size_t count) {
  write("search: " + plain(kind) + " " + quoted(text) + ", scope " + plain(scope) + ", " +
        std::to_string(count) + " found");
}

// "Key zip / All" splits into kind "Key", text "zip" and scope "All", and is logged as keyword
// "zip", scope All. A title without a space is all kind, with empty text and scope.
void DoorLog::Search(std::string_view title, size_t count) {
  std::string_view kind = title.substr(0, title.find(' '));
  std::string_view rest = kind.size() < title.size() ? title.substr(kind.size() + 1) : "";
  std::string_view scope;
  // The last separator counts, so a search text may hold one itself: "Key a / b / All" gives text
  // "a / b" and scope "All".
  if (size_t slash = rest.rfind(" / "); slash != std::string_view::npos) {
    scope = rest.substr(slash + 3);
    rest = rest.substr(0, slash);
  }
  // A kind not named here is logged as it stands.
  std::string_view name = kind == "Key"    ? "keyword"
                          : kind == "Wild" ? "file name"
                          : kind == "New"  ? "new files"
                                           : kind;
  Search(name, rest, scope, count);
}

void DoorLog::Area(uint16_t areaNum, std::string_view areaName) {
  write("open: " + area(areaNum, areaName));
}

void DoorLog::View(std::string_view command, const base::Error* err) {
  write("view: " + plain(command) + ", " + (err ? plain(err->Text()) : "exit status 0"));
}

void DoorLog::Ending(EndReason reason, std::string_view message) {
  // Leaves an off log unchanged, which matters for the object NoLog shares among its users.
  if (!On()) return;
  reason_ = reason;
  // Copied because the view may not outlive this call, while End reads the message later.
  message_ = std::string(message);
}

void DoorLog::NoInput(const base::Error& readError) {
  EndReason r = ReasonForNoInput(readError);
  // Idle limit and hang-up carry no message, as End prints none for them.
  Ending(r, r == EndReason::Error    ? readError.Text()
            : r == EndReason::Signal ? std::string(sys::StopSignalName())
                                     : std::string());
}

// An error from the browser outranks any stored reason. ended_ is set before writing, so a dropped
// end line is not tried again.
void DoorLog::End(const base::Status& browser) {
  if (!On() || ended_) return;
  ended_ = true;
  if (!browser) {
    write("end: error: " + plain(browser.error().Text()));
    return;
  }
  // reason_ starts as Quit, so a visit that noted nothing ends as "end: quit".
  switch (reason_) {
    case EndReason::Quit:
      write("end: quit");
      break;
    case EndReason::IdleLimit:
      write("end: idle limit");
      break;
    case EndReason::TimeLimit:
      write("end: time limit");
      break;
    case EndReason::HangUp:
      write("end: hang-up");
      break;
    case EndReason::Signal:
      write("end: signal " + plain(message_));
      break;
    case EndReason::Error:
      write("end: error: " + plain(message_));
      break;
  }
}

// Goes through End, so it adds no second line once an end has been logged.
void DoorLog::Failed(std::string_view message) {
  Ending(EndReason::Error, message);
  End();
}

DoorLog OpenDoorLog(const Settings& settings, const std::string& nodePath, int32_t node) {
  auto it = settings.values.find("log");
  return DoorLog(it == settings.values.end() ? "" : it->second, nodePath, node);
}

// Never null, so callers can log without a test; the object is static and must not be deleted.
DoorLog* NoLog() {
  static DoorLog off;
  return &off;
}

}  // namespace elebbs
