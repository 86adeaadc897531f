#include "elebbs/ini.h"

#include <cstdio>

#include "base/text.h"
#include "elebbs/limits.h"
#include "elebbs/sysfiles.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

// A day is far past any viewer's need; a larger figure is a slip.
constexpr int64_t kMaxViewTime = 86400;

bool parseViewTime(std::string_view v, int64_t& out) {
  return base::ParseInt64(v, out) && out >= 0 && out <= kMaxViewTime;
}

bool isSwitch(std::string_view v) {
  std::string l = base::ToLowerASCII(v);
  for (const char* w : {"on", "off", "yes", "no", "true", "false", "1", "0"}) {
    if (l == w) return true;
  }
  return false;
}

// "key = value" split at the first "=", key trimmed and lower-cased; false
// when the line has no "=" after at least one character.
bool splitSetting(std::string_view line, std::string& key, std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  key = base::ToLower(base::TrimSpace(line.substr(0, eq)));
  value = base::TrimSpace(line.substr(eq + 1));
  return !key.empty();
}

// The first control byte in a value, as "NUL" or "0x1B"; "" when none. A
// tab is white space in a line like any space.
std::string controlByte(std::string_view v) {
  for (char c : v) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) {
      if (b == 0) return "NUL";
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", b);
      return buf;
    }
  }
  return "";
}

// Why a value is refused whole: a control byte would be cut off, or acted
// on, by whatever takes the value (the interpreter, a path, the log).
std::string refused(std::string_view key, std::string_view value) {
  std::string b = controlByte(value);
  if (b.empty()) return "";
  return key == "viewer"
             ? "the viewer command holds a control byte (" + b +
                   "): ignored, the built-in viewer is used"
             : std::string(key) + " holds a control byte (" + b + "): ignored, the default is used";
}

}  // namespace

bool IsSettingKey(std::string_view lowerKey) {
  for (std::string_view k : kSettingKeys) {
    if (k == lowerKey) return true;
  }
  return false;
}

std::string ValueProblem(std::string_view lowerKey, std::string_view value) {
  if (lowerKey == "viewtime") {
    int64_t v = 0;
    if (!parseViewTime(value, v)) {
      return "not a whole number of seconds from 0 to " + std::to_string(kMaxViewTime) + ": " +
             std::to_string(kDefaultViewTime) + " is used";
    }
  } else if (lowerKey == "mouse") {
    if (!isSwitch(value)) return "not on or off (yes/no, true/false, 1/0): off is used";
  } else if (lowerKey == "syspath") {
    if (value.empty()) return "empty: the system directory is looked for as without it";
  }
  return "";
}

Settings ParseINI(std::string_view content) {
  Settings s;
  // Windows editors save UTF-8 with a byte-order mark; left in place it
  // would turn a first comment line into the viewer command.
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  // An over-long line ends the reading; the lines before it still count.
  base::Lines split = base::SplitLines(content);
  bool first = true;
  int n = 0;
  for (const std::string& raw : split.lines) {
    ++n;
    std::string_view line = base::TrimSpace(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::string key;
    std::string_view value;
    const bool setting = splitSetting(line, key, value);
    // Older files start with the viewer command line taken whole, and a
    // command may well hold "=": only a key the door knows makes a first
    // line a setting.
    if (first) {
      first = false;
      if (!setting || !IsSettingKey(key)) {
        if (std::string why = refused("viewer", line); !why.empty()) {
          s.notes.push_back({n, why});
        } else {
          s.viewCmd = std::string(line);
          s.lines["viewer"] = n;
        }
        continue;
      }
    }
    if (!setting) {
      s.notes.push_back({n, "not \"key = value\": ignored"});
      continue;
    }
    if (!IsSettingKey(key)) {
      s.notes.push_back({n, "unknown setting \"" + key + "\": ignored"});
    } else if (std::string refusal = refused(key, value); !refusal.empty()) {
      s.notes.push_back({n, refusal});
      continue;
    } else if (std::string why = ValueProblem(key, value); !why.empty()) {
      s.notes.push_back({n, key + " = " + std::string(value) + ": " + why});
    }
    if (auto it = s.lines.find(key); it != s.lines.end()) {
      s.notes.push_back(
          {n, key + " given again (first on line " + std::to_string(it->second) + "): this wins"});
    }
    s.lines[key] = n;
    if (key == "viewer") {
      s.viewCmd = std::string(value);
    } else {
      s.values[key] = std::string(value);
    }
  }
  return s;
}

std::string FindINI(const std::string& exeDir) {
  for (const std::string& p :
       {sys::winpath::Join(exeDir, "brovex.ini"), std::string("brovex.ini")}) {
    if (fileExists(p)) return p;
  }
  return "";
}

Settings LoadINI(const std::string& exeDir) {
  std::string p = FindINI(exeDir);
  if (p.empty()) return {};
  bool more = false;
  auto data = sys::ReadFileHead(p, limits::kTextFile, &more);
  if (!data) return {};
  // Past the bound the file is as good as cut by an over-long line: the
  // whole lines before it count.
  if (more) {
    size_t nl = data->rfind('\n');
    data->resize(nl == std::string::npos ? 0 : nl + 1);
  }
  return ParseINI(*data);
}

bool MouseOn(const Settings& s) {
  auto it = s.values.find("mouse");
  if (it == s.values.end()) return true;
  std::string l = base::ToLowerASCII(it->second);
  return l == "on" || l == "yes" || l == "true" || l == "1";
}

int ViewTime(const Settings& s) {
  auto it = s.values.find("viewtime");
  if (it == s.values.end()) return kDefaultViewTime;
  int64_t v = 0;
  if (!parseViewTime(it->second, v)) return kDefaultViewTime;
  return static_cast<int>(v);
}

}  // namespace elebbs
