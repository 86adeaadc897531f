#include "elebbs/ini.h"

#include "base/text.h"
#include "elebbs/limits.h"
#include "elebbs/sysfiles.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

Settings ParseINI(std::string_view content) {
  Settings s;
  // Windows editors save UTF-8 with a byte-order mark; left in place it
  // would turn a first comment line into the viewer command.
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  // An over-long line ends the reading; the lines before it still count.
  text::Lines split = text::SplitLines(content);
  bool haveCmd = false;
  for (const std::string& raw : split.lines) {
    std::string_view line = text::TrimSpace(raw);
    if (!haveCmd) {
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      s.viewCmd = std::string(line);
      haveCmd = true;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string key = text::ToLower(text::TrimSpace(line.substr(0, eq)));
    s.values[key] = std::string(text::TrimSpace(line.substr(eq + 1)));
  }
  return s;
}

std::string FindINI(const std::string& exeDir) {
  for (const std::string& p : {winpath::Join(exeDir, "brovex.ini"), std::string("brovex.ini")}) {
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

int ViewTime(const Settings& s) {
  constexpr int kDefault = 60;
  auto it = s.values.find("viewtime");
  if (it == s.values.end()) return kDefault;
  int64_t v = 0;
  // A day is far past any viewer's need; a larger figure is a slip.
  if (!text::ParseInt64(it->second, v) || v < 0 || v > 86400) return kDefault;
  return static_cast<int>(v);
}

}  // namespace elebbs
