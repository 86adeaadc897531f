// Start-up and shutdown: the command line, the drop file, the BBS
// installation, the caller's area and tag list, the caller link, and the
// browser, in that order. run() returns the process's exit code: 0 after
// the browser ran, 1 after a start-up failure, 2 for a malformed command
// line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/stream.h"
#include "door32/door32.h"
#include "elebbs/access.h"
#include "elebbs/session.h"

namespace door {

int run(const std::vector<std::string>& args);

// The drop start-up settles on (door32.sys, or the local stand-in for it)
// and how it came to be.
struct DropChoice {
  door32::Drop drop;
  std::string notFound;    // Find's error text when there is no door32.sys
  std::string unreadable;  // Parse's error text when it could not be read
  bool stop = false;       // no usable door32.sys and no -local: start-up ends here
};
DropChoice chooseDrop(bool local);
// What the caller may list and download: door32.sys's security level, the
// flags and age of the user record the session found; no restriction only
// for the sysop at the console (-local) without a drop file.
elebbs::Access callerAccess(const DropChoice& dc, bool local, const elebbs::Session& s);
// The start-up failure for a caller whose own area is not listed to them.
inline constexpr const char* kNoAccess = "no access to this area";
// door32.sys's user record number, else DOOR.SYS's when that names one.
int32_t userRecord(const door32::Drop& drop);

struct OpenedStream {
  std::unique_ptr<comm::Stream> stream;
  std::function<void()> close;
  // Only the socket carries telnet commands (and doubles 255 on output);
  // the caller on standard input and output and the console do not.
  comm::Telnet telnet = comm::Telnet::No;
};

// The console under -local, else the link the drop names.
door32::Link linkFor(const door32::Drop& drop, bool local);
// The stream over linkFor's link: the console, the caller on standard input
// and output, or the inherited socket. Failures come as the sysop reads
// them ("socket: ...").
Result<OpenedStream> openStream(const door32::Drop& drop, bool local, bool ws);
// "door32.sys: comm type N says the caller is remote, but handle H ...",
// where the platform has no caller on standard input and output.
std::string noSocketMessage(const door32::Drop& drop);
// Shows a start-up failure to the caller, waits for a key, returns 1.
int doorError(const door32::Drop& drop, bool ws, bool local, const std::string& message);

}  // namespace door
