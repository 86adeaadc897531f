// door32.sys, the drop file the BBS writes into the node directory before it
// starts the door: one value per line (comm type, socket handle, baud, BBS
// name, user record, real name, alias, security, minutes left, emulation,
// node). Editors leave a byte-order mark or lone CR line ends behind; both
// are read as the BBS meant them. A first line that is not a number means
// the file is not a drop file at all, and fails the read; other malformed
// values read as 0 or empty. Text values are in the BBS's character set, CP437, and are decoded to
// UTF-8 like every BBS record (a line already in UTF-8 is kept).
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace door32 {

struct Drop {
  std::string Path;
  std::string NodePath;
  int32_t CommType = 0;
  uintptr_t Handle = 0;
  int32_t Baud = 0;
  std::string BBSID;
  int32_t UserRec = 0;
  std::string RealName;
  std::string HandleName;
  int32_t Security = 0;
  int32_t TimeLeft = 0;
  int32_t Emulation = 0;
  int32_t Node = 0;
  // Line 2 as written (trimmed), to name the handle in messages.
  std::string HandleText;
  // The caller is at the local console: comm type 0 (or -local).
  bool Local = false;
};

// Where the caller is, as the drop file says.
enum class Link {
  Console,  // the sysop at the local console: comm type 0, or -local
  Socket,   // a remote caller on the inherited socket that line 2 names
  // A remote caller with a handle of 0 or less (or none): the host runs
  // under a telnet daemon and the caller is on the door's own standard
  // input and output, as the Linux host leaves it.
  Stdio,
};
Link LinkOf(const Drop& d);

// The path of door32.sys (or DOOR32.SYS) in the working directory.
base::Result<std::string> Find();
base::Result<Drop> Parse(const std::string& path);

// The working directory, "." when it cannot be determined.
std::string WorkingDir();

}  // namespace door32
