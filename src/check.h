// The sysop's self-check (-check): start-up's decisions, made the same way
// and on the same files, written out in plain text with the reason for each,
// instead of a caller being taken over. It opens no stream and writes no
// file, so it is safe to run at a shell in a node directory while callers
// are on.
#pragma once

#include <string>

#include "elebbs/ini.h"

namespace door {

struct CheckInput {
  std::string exeDir;        // where brovex.ini is looked for first
  bool local = false;        // -local was given
  bool sysFromFlag = false;  // the system directory was given with -sys
  std::string settingsPath;  // the brovex.ini read, "" when none
  elebbs::Settings settings;
};

struct Startup;

// Appends the report on what start-up resolved to out; returns 0 when the
// door would open the caller's area, 1 when start-up would fail.
int Check(const CheckInput& in, const Startup& st, std::string& out);

}  // namespace door
