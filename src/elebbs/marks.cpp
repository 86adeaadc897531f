#include "elebbs/marks.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "elebbs/limits.h"
#include "sys/clock.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

constexpr std::string_view kHeading = "brovex marks 1";
// A mark file holds one line per area: a few hundred kilobytes at most.
constexpr size_t kMaxMarkFile = 4 << 20;

bool markFileName(std::string_view name) {
  std::string lower = base::ToLowerASCII(name);
  return lower.starts_with("node") && lower.ends_with(".mrk");
}

// Every node file of the caller's directory, merged. litter, when given,
// gets the temporary files a door of that node left when it was killed
// between naming its new file and renaming it.
Marks loadDir(const std::string& dir, int* files, std::string_view ownTemp = {},
              std::vector<std::string>* litter = nullptr) {
  Marks all;
  std::vector<std::string> names;
  (void)sys::EachDirEntry(dir, [&](std::string_view name, bool isDir) {
    if (isDir) return;
    if (markFileName(name)) names.emplace_back(name);
    if (litter && !ownTemp.empty() && base::ToLowerASCII(name).starts_with(ownTemp)) {
      litter->emplace_back(name);
    }
  });
  for (const std::string& n : names) {
    auto data = sys::ReadFileHead(sys::winpath::Join(dir, n), kMaxMarkFile);
    if (!data) continue;
    if (files) ++*files;
    MergeMarks(all, ParseMarks(*data));
  }
  return all;
}

}  // namespace

std::string MarksRoot(const std::string& sysPath) {
  return sys::winpath::Join(sysPath, std::string(kMarksDirName));
}

std::string CallerMarksDir(const std::string& sysPath, int32_t userRec) {
  return sys::winpath::Join(MarksRoot(sysPath), std::to_string(userRec));
}

std::string FormatMarks(const Marks& m) {
  std::string out(kHeading);
  out += "\r\n";
  for (const auto& [area, at] : m) {
    out += std::to_string(area) + " " + std::to_string(at) + "\r\n";
  }
  return out;
}

Marks ParseMarks(std::string_view text) {
  Marks m;
  for (const std::string& raw : base::SplitLines(text).lines) {
    std::string_view line = base::TrimSpace(raw);
    size_t sp = line.find(' ');
    if (sp == std::string_view::npos) continue;
    int64_t area = 0, at = 0;
    if (!base::ParseInt64(std::string(line.substr(0, sp)), area) ||
        !base::ParseInt64(std::string(base::TrimSpace(line.substr(sp + 1))), at)) {
      continue;
    }
    if (area < 1 || area > 65535 || at < 0) continue;
    MergeMarks(m, {{static_cast<uint16_t>(area), at}});
  }
  return m;
}

Marks LoadMarks(const std::string& sysPath, int32_t userRec) {
  if (userRec < 1) return {};
  return loadDir(CallerMarksDir(sysPath, userRec), nullptr);
}

base::Status SaveMarks(const std::string& sysPath, int32_t userRec, int32_t node,
                       const Marks& add) {
  if (userRec < 1 || add.empty()) return {};
  const std::string dir = CallerMarksDir(sysPath, userRec);
  if (base::Status s = sys::MakeDir(MarksRoot(sysPath)); !s)
    return base::Fail(base::Wrap("save marks", s.error()));
  if (base::Status s = sys::MakeDir(dir); !s)
    return base::Fail(base::Wrap("save marks", s.error()));
  const std::string name = "node" + std::to_string(node) + ".mrk";
  // Read as late as possible: another node of the same caller may have
  // written since this door started. Only one door runs on a node, so a
  // temporary file of this node's is an earlier door's that was killed.
  std::vector<std::string> litter;
  Marks all = loadDir(dir, nullptr, name + ".tmp", &litter);
  for (const std::string& l : litter) (void)sys::Remove(sys::winpath::Join(dir, l));
  // No door can have shown a file uploaded after now: a later mark on disk
  // is damage, and merged as it stands it would come back at every visit.
  const int64_t now = UnixSeconds(sys::Now());
  for (auto& [area, at] : all) at = std::min(at, now);
  MergeMarks(all, add);
  const std::string path = sys::winpath::Join(dir, name);
  if (base::Status s = sys::WriteFileAtomic(path, FormatMarks(all)); !s) {
    return base::Fail(base::Wrap("save marks", s.error()));
  }
  return {};
}

MarksSummary SummariseMarks(const std::string& sysPath, int32_t userRec) {
  MarksSummary m;
  m.dir = userRec >= 1 ? CallerMarksDir(sysPath, userRec) : MarksRoot(sysPath);
  if (userRec < 1) return m;
  m.areas = loadDir(m.dir, &m.files).size();
  return m;
}

}  // namespace elebbs
