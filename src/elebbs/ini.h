// brovex.ini, the door's own settings file, kept beside the executable (or
// in the working directory). Lines are "key = value" settings with keys
// ignoring case; blank lines and lines starting with "#" or ";" are
// comments. Older files put the viewer command line, taken whole, on the
// first content line: a first line that is not a setting of a key the door
// knows is still read that way, while "viewer = COMMAND" names it outright.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// The keys the door reads; any other key is reported by -check.
inline constexpr std::string_view kSettingKeys[] = {"viewer", "syspath", "viewtime", "log",
                                                    "mouse"};
bool IsSettingKey(std::string_view lowerKey);

// Something a sysop would want to hear about a line of the file.
struct ININote {
  int line = 0;
  std::string text;
};

struct Settings {
  std::string viewCmd;
  // Keyed by lower-case name; "viewer" is kept in viewCmd instead.
  std::map<std::string, std::string> values;
  // The line (from 1) each value was read from; "viewer" included.
  std::map<std::string, int> lines;
  // Unknown keys, values the door cannot use, settings given twice, lines
  // that are neither comments nor settings.
  std::vector<ININote> notes;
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
inline constexpr int kDefaultViewTime = 60;
int ViewTime(const Settings& s);

// "mouse": whether the door may turn on the terminal's mouse reports; on
// unless the setting says off (or holds no switch at all, which is read as
// off).
bool MouseOn(const Settings& s);

// Why a value cannot be used for its key, or "" when it can (or the key is
// not one the door knows).
std::string ValueProblem(std::string_view lowerKey, std::string_view value);

}  // namespace elebbs
