// door32.sys, the drop file the BBS writes into the node directory before it
// starts the door: one value per line (comm type, socket handle, baud, BBS
// name, user record, real name, alias, security, minutes left, emulation,
// node). Malformed values never fail the read; they read as 0 or empty.
// Text values are in the BBS's character set, CP437, and are decoded to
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
  // The caller is at the local console: comm type 0 or handle 0.
  bool Local = false;
};

// The path of door32.sys (or DOOR32.SYS) in the working directory.
Result<std::string> Find();
Result<Drop> Parse(const std::string& path);

// The working directory, "." when it cannot be determined.
std::string WorkingDir();

}  // namespace door32
