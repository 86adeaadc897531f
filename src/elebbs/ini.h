// brovex.ini, the door's own settings file, kept beside the executable (or
// in the working directory). Its first content line is the viewer command
// line, taken whole; later key=value lines are settings keyed by lower-case
// name. Only "syspath" is read by the door.
#pragma once

#include <map>
#include <string>

namespace elebbs {

struct Settings {
  std::string viewCmd;
  std::map<std::string, std::string> values;
};

// Never fails: a missing or unreadable file gives empty settings.
Settings LoadINI(const std::string& exeDir);
// The settings file LoadINI reads: beside the executable, else in the
// working directory; "" when there is none.
std::string FindINI(const std::string& exeDir);
// The same rules applied to file content already read.
Settings ParseINI(std::string_view content);

// "viewtime": the seconds a captured viewer may run, 0 for no limit; 60
// when the setting is missing or not a number from 0 to 86400.
int ViewTime(const Settings& s);

}  // namespace elebbs
