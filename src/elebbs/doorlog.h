// The sysop's log ("log = PATH" in brovex.ini): one line per event of a
// caller's visit, so the sysop can see afterwards what callers did and why
// a door ended. Every line starts with the date, the time and the node, so
// the nodes of a BBS can share one file:
//
//   2026-12-15 14:02:11 node 2 start: caller Jane Caller, area 1 "MS-DOS Utilities", link socket 7
//   2026-12-15 14:02:15 node 2 tag: PKZ204G.EXE, area 1 "MS-DOS Utilities"
//   2026-12-15 14:02:31 node 2 search: keyword "zip", scope All, 12 found
//   2026-12-15 14:02:35 node 2 search: new files "since 12-05-26", scope All, 4 found
//   2026-12-15 14:02:38 node 2 open: area 7 "Games"
//   2026-12-15 14:02:40 node 2 view: unzip -l "/srv/files/a.zip", exit status 0
//   2026-12-15 14:03:02 node 2 end: quit
//
// Writing the log never stops the door and never reaches the caller: a line
// that cannot be written is dropped. Each line is written by one append
// (sys/append.h), so lines of different nodes never interleave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "elebbs/ini.h"
#include "sys/clock.h"

namespace elebbs {

// Signal: told to stop from outside (SIGTERM, SIGINT); the message names it.
enum class EndReason { Quit, IdleLimit, TimeLimit, HangUp, Signal, Error };

// The reason a failed read of the caller's keys ends the door: its deadline
// passing is the idle limit, the end of the stream a hang-up, a stop signal
// a hang-up (SIGHUP) or that signal, anything else an error.
EndReason ReasonForNoInput(const base::Error& readError);

// How the door reaches its caller, as the log names it.
std::string LinkText(bool local, uintptr_t handle);

class DoorLog {
 public:
  // A log that writes nothing.
  DoorLog() = default;
  // Writes to path (a relative one is taken from nodePath); an empty path
  // writes nothing. now is the clock the lines are stamped with.
  DoorLog(std::string_view path, const std::string& nodePath, int32_t node,
          std::function<sys::Time()> now = sys::Now);

  bool On() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

  void Start(std::string_view caller, uint16_t areaNum, std::string_view areaName,
             std::string_view link);
  void Tag(bool tagged, std::string_view file, uint16_t areaNum, std::string_view areaName);
  // The caller cleared the whole tag list of count files.
  void TagsCleared(size_t count);
  void Search(std::string_view kind, std::string_view text, std::string_view scope, size_t count);
  // A search by the title the browser gives its listing ("Key zip / All"):
  // the first word is the kind, the part after the last " / " the scope.
  void Search(std::string_view title, size_t count);
  // The caller opened another area from the area list.
  void Area(uint16_t areaNum, std::string_view areaName);
  // err is the viewer's failure (its exit status, or why it did not start);
  // nullptr when it ran and exited 0.
  void View(std::string_view command, const base::Error* err);

  // Remembers why the door is about to end, for End(); the latest wins. A
  // read of the caller's keys that fails notes its reason here.
  void Ending(EndReason reason, std::string_view message = {});
  void NoInput(const base::Error& readError);
  // The end line: the browser's error when it returned one, else the
  // reason noted last, else quit. Written once; later calls do nothing.
  void End(const base::Status& browser = {});
  // The end line of a start-up failure, with its message.
  void Failed(std::string_view message);

 private:
  void write(std::string_view event);

  std::string path_;
  int32_t node_ = 0;
  std::function<sys::Time()> now_;
  EndReason reason_ = EndReason::Quit;
  std::string message_;
  bool ended_ = false;
};

// The log brovex.ini's "log" setting names, off when there is none.
DoorLog OpenDoorLog(const Settings& settings, const std::string& nodePath, int32_t node);

// The log that writes nothing, shared by whoever has no log of its own.
DoorLog* NoLog();

}  // namespace elebbs
