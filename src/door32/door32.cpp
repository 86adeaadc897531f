#include "door32/door32.h"

#include "base/text.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace door32 {

std::string WorkingDir() {
  auto wd = sys::Getwd();
  return wd ? *wd : std::string(".");
}

Result<std::string> Find() {
  std::string dir = WorkingDir();
  for (const char* name : {"door32.sys", "DOOR32.SYS"}) {
    std::string p = winpath::Join(dir, name);
    auto st = sys::Stat(p);
    if (st && !st->isDir) return p;
  }
  return Fail("door32.sys not found in current directory");
}

// Eleven short lines; a file far longer than that is not a drop file, and
// reading all of it (it may be a device) would only cost memory.
constexpr size_t kMaxDropFile = size_t{1} << 20;

Result<Drop> Parse(const std::string& path) {
  bool more = false;
  auto data = sys::ReadFileHead(path, kMaxDropFile, &more);
  if (!data) return Fail(data.error());
  if (more) return Fail(NewError("read " + path + ": file too large"));
  text::Lines split = text::SplitLines(*data);
  if (split.tooLong) return Fail(Wrap("read " + path, text::ErrLineTooLong()));

  auto line = [&](size_t n) -> std::string {
    if (n > split.lines.size()) return {};
    return std::string(text::TrimSpace(split.lines[n - 1]));
  };
  auto num = [&](size_t n) { return text::ParseInt32Clamped(line(n)); };

  Drop d;
  d.Path = path;
  d.NodePath = WorkingDir();
  d.CommType = num(1);
  d.Handle = static_cast<uintptr_t>(text::ParseUint64Clamped(line(2)));
  d.Baud = num(3);
  d.BBSID = line(4);
  d.UserRec = num(5);
  d.RealName = line(6);
  d.HandleName = line(7);
  d.Security = num(8);
  d.TimeLeft = num(9);
  d.Emulation = num(10);
  d.Node = num(11);
  d.Local = d.CommType == 0 || d.Handle == 0;
  return d;
}

}  // namespace door32
